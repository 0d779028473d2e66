// The module's entry point, built into a program that has a main of its own (libFuzzer's, the
// replay program's) under this name: the same source as the module's main.
#pragma once

#include <cstdint>

#include "host/records.h"

extern "C" int32_t VorlaneModuleMain(int32_t command, HostInData* in, HostOutData* out,
                                     ParamSlot** params, PixelBuffer* output, void* extra);
