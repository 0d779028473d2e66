#include "host/string_table.h"

namespace {

// Three paragraphs, each pair parted by two carriage returns. The host formats it with the
// major and minor version for the two %ld. The trailing spaces are part of the text the host
// shows.
constexpr char kAboutText[] =
    "Vorlane, v%ld.%ld\r\r"
    "Copyright 2026 the Vorlane developers. All rights reserved.\r\r"
    "Draws a thick ellipse"
    "                                              ";

}  // namespace

// Indexed by StringIndex; the host keeps its own copy of these texts once they are registered.
const StringTable kStringTable = {
    {
        kAboutText,
        "Center",
        "Width",
        "Height",
        "Thickness",
        "Softness",
        "Inside Color",
        "Outside Color",
        "Composite On Original",
        "",
    },
    UINTPTR_MAX,
};
