// Whether this build is the module's ABI. The host loads a 32-bit module whose records hold
// 32-bit pointers: the record layouts are asserted on every build with such pointers (i686
// Linux and Windows, wasm32). A 64-bit build of the same code, driven only by a host of its own
// (the stand-in host, the frei0r plugin), keeps the fields' order but not their offsets.
#pragma once

#include <cstdint>

#if UINTPTR_MAX == 0xffffffffu
#define VORLANE_MODULE_ABI 1
#else
#define VORLANE_MODULE_ABI 0
#endif
