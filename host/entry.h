// The module's entry point. The module exports it under the name the host looks for, main;
// the C++ function has a name of its own so that the compiler treats it as an ordinary function
// (MinGW inserts a call to its run-time start-up at the top of any function named main), and so
// that a program linking the core in statically keeps its own main.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "mathutil/export.h"

VORLANE_EXPORT int32_t VorlaneMain(int32_t command, HostInData* in, HostOutData* out,
                                   ParamSlot** params, PixelBuffer* output, void* extra);
