// frei0r's header, which declares its functions without C++ guards: they are C functions.
#pragma once

extern "C" {
#include <frei0r.h>
}
