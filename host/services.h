// The host's services as the effect calls them: function pointers in HostInData and in the
// HostUtilityTable it points to. Every service uses the C calling convention; an error code is
// 0 for success and any other value is passed up unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi.h"

struct EffectRefTag;
struct StringSetTag;
struct ParamSlot;
struct PixelBuffer;
struct HostRect;
struct BlendRecord;

using EffectRef = EffectRefTag*;
using StringSet = StringSetTag*;
using HostHandle = void**;

// HostInData services.
using AddParamFn = int32_t (*)(EffectRef ref, int32_t index, const ParamSlot* slot);
using CheckAbortFn = int32_t (*)(EffectRef ref);
using RegisterStringsFn = int32_t (*)(const void* table, int32_t flags, const char* name,
                                      int32_t count, StringSet* set);
using GetStringFn = const char* (*)(StringSet set, int32_t index);
using DisposeStringsFn = int32_t (*)(StringSet set);

// HostUtilityTable services. Arguments the effect always passes as null or a constant are
// named for their position only.
using CopyBufferFn = int32_t (*)(EffectRef ref, const PixelBuffer* source, PixelBuffer* destination,
                                 const void* null1, const void* null2);
using FillBufferFn = int32_t (*)(EffectRef ref, const void* null1, const void* null2,
                                 PixelBuffer* buffer);
using NewBufferFn = int32_t (*)(EffectRef ref, int32_t width, int32_t height, int32_t flags,
                                PixelBuffer* record);
using DisposeBufferFn = int32_t (*)(EffectRef ref, PixelBuffer* record);
using CompositeBufferFn = int32_t (*)(EffectRef ref, int32_t quality, int32_t mode1, int32_t mode0,
                                      const HostRect* rect, const PixelBuffer* source,
                                      const BlendRecord* blend, const void* null1, int32_t zero1,
                                      int32_t zero2, PixelBuffer* destination);
using NewHandleFn = HostHandle (*)(int32_t byteSize);
using DisposeHandleFn = int32_t (*)(HostHandle handle);
// Acquire: (ref, kind 2 or 3, const uint8_t** table). Release: (ref, kind 6 or 7) only.
using LookupTableFn = int32_t (*)(EffectRef ref, int32_t kind, ...);
using MathFn = double (*)(double);
using SprintfFn = int (*)(char* destination, const char* format, ...);
using StrcpyFn = char* (*)(char* destination, const char* source);

// Lookup kinds: acquire the multiply table, acquire the second table, and release each.
enum LookupKind : int32_t {
  LookupMultiplyTable = 2,
  LookupSecondTable = 3,
  ReleaseMultiplyTable = 6,
  ReleaseSecondTable = 7,
};

// 256 x 256 bytes: entry a * 256 + b is a * b / 255 as a whole number.
constexpr std::size_t kMultiplyTableBytes = 65536;

struct HostUtilityTable {
  uint8_t host00[0x20];
  CopyBufferFn copyBuffer;
  FillBufferFn fillBuffer;
  uint8_t host28[0x38 - 0x28];
  NewBufferFn newBuffer;
  uint8_t host3c[0x40 - 0x3c];
  DisposeBufferFn disposeBuffer;
  uint8_t host44[0x4c - 0x44];
  CompositeBufferFn compositeBuffer;
  uint8_t host50[0x54 - 0x50];
  NewHandleFn newHandle;
  uint8_t host58[0x60 - 0x58];
  DisposeHandleFn disposeHandle;
  uint8_t host64[0x68 - 0x64];
  LookupTableFn lookupTable;
  uint8_t host6c[0x74 - 0x6c];
  MathFn ceil;
  MathFn cos;
  uint8_t host7c[0x9c - 0x7c];
  MathFn sin;
  MathFn sqrt;
  uint8_t hostA4[0xa8 - 0xa4];
  SprintfFn sprintf;
  StrcpyFn strcpy;
};

#if VORLANE_MODULE_ABI
static_assert(offsetof(HostUtilityTable, copyBuffer) == 0x20 &&
              offsetof(HostUtilityTable, fillBuffer) == 0x24 &&
              offsetof(HostUtilityTable, newBuffer) == 0x38 &&
              offsetof(HostUtilityTable, disposeBuffer) == 0x40 &&
              offsetof(HostUtilityTable, compositeBuffer) == 0x4c &&
              offsetof(HostUtilityTable, newHandle) == 0x54 &&
              offsetof(HostUtilityTable, disposeHandle) == 0x60 &&
              offsetof(HostUtilityTable, lookupTable) == 0x68 &&
              offsetof(HostUtilityTable, ceil) == 0x74 && offsetof(HostUtilityTable, cos) == 0x78 &&
              offsetof(HostUtilityTable, sin) == 0x9c && offsetof(HostUtilityTable, sqrt) == 0xa0 &&
              offsetof(HostUtilityTable, sprintf) == 0xa8 &&
              offsetof(HostUtilityTable, strcpy) == 0xac && sizeof(HostUtilityTable) == 0xb0);
#endif
