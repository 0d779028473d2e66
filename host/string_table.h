// The texts the effect registers with the host at global set-up: the about text, the
// parameter names and the checkbox's label.
#pragma once

#include <cstdint>

// Ten text addresses, then an end mark with all bits set, as wide as an address: the host reads
// entries as addresses up to the mark.
struct StringTable {
  const char* texts[10];
  uintptr_t endMark;
};
static_assert(sizeof(StringTable) == 11 * sizeof(void*));

enum StringIndex : int32_t {
  StringAbout = 0,
  StringCenter = 1,
  StringWidth = 2,
  StringHeight = 3,
  StringThickness = 4,
  StringSoftness = 5,
  StringInsideColor = 6,
  StringOutsideColor = 7,
  StringCompositeLabel = 8,
  StringCompositeName = 9,
};

extern const StringTable kStringTable;
