// How the fuzz target reads one input: the raw values a host could put in its records for a
// short life of the effect (set-up, parameter set-up, renders, about, other commands,
// tear-down), the faults the stand-in host answers with, and the host's choices where it has
// them. Bytes are read in this order, little endian; an input shorter than kFrameInputBytes
// reads as if padded with zeros, a longer one's extra bytes are ignored.
//
//   offset  width  value
//    0      4 x 6  Center x, Center y, Width, Height, Thickness, Softness (Fixed16, raw)
//   24      4 x 2  Inside Color, Outside Color (Pixel8 as one word, alpha the low byte)
//   32      4      the checkbox's word
//   36      8 x 3  scaleX, scaleY, pixelAspect (int32 num, uint32 den)
//   60      4      quality
//   64      2 x 4  output extent: top, left, bottom, right (int16)
//   72      4 x 4  output width, output height, input width, input height (int32; see
//                  FoldSizes: any value at or below 0, positive ones folded into memory)
//   88      3 x 3  rows of the output, the input layer and NewBuffer's buffers: a byte (bit 0
//                  bottom-up), then 16 bits of padding bytes after each row
//   97      1      bit 0 the extent is the whole output; bit 1 a legal thickness above
//                  kDearestFuzzedThickness is kept (kept only when it fits the budget, see
//                  render_budget.h); bit 2 a refused table acquisition hands out its table;
//                  bit 3 a refused RegisterStrings stores its set; bit 4 no global set-up
//   98      1 x 3  the script: what follows the first render, each a Step (value % 8; 6 and
//                  7 are Nothing)
//  101      4      the command number an Other step sends
//  105      7 x 4  four faults: which service (FaultService, value % kFaultServiceCount),
//                  which of its calls (16 bits, 1-based), the error code (0 is made 1: a
//                  success without the work is a lie)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "harness/stand_in_host.h"

namespace fuzz {

constexpr std::size_t kFrameInputBytes = 133;

// Services a fault can answer for. Table acquisitions and releases are counted apart: the nth
// acquisition (kinds 2 and 3) or the nth release (kinds 6 and 7).
enum class FaultService : uint8_t {
  None,
  CheckAbort,
  TableAcquisition,
  TableRelease,
  CopyBuffer,
  FillBuffer,
  NewBuffer,
  CompositeBuffer,
  DisposeBuffer,
  RegisterStrings,
  NewHandle,
  AddParam,
  DisposeStrings,
  DisposeHandle,
};
constexpr int kFaultServiceCount = 14;
constexpr int kFaults = 4;

struct Fault {
  FaultService service = FaultService::None;
  int nth = 0;
  int32_t code = 0;
};

// What the host sends after global set-up, parameter set-up and a first render.
enum class Step : uint8_t { Nothing, Render, About, ParamSetUp, Other, RenderAgain };
constexpr int kScriptSteps = 3;

struct FrameInput {
  harness::FrameSetup setup;
  bool keepDearThickness = false;
  bool globalSetUp = true;
  bool storeTableOnRefusal = false;
  bool storeSetOnFailure = false;
  std::array<Step, kScriptSteps> script{};
  int32_t otherCommand = 0;
  std::array<Fault, kFaults> faults{};
};

FrameInput ReadFrameInput(const uint8_t* data, std::size_t size);

// Sizes a host may send, within the memory a run can have: every value at or below 0 as it is
// (a buffer of no pixels), a positive one above kMaxFuzzedSide folded into 1 to kMaxFuzzedSide,
// and a height cut so that width x height stays within kMaxFuzzedPixels. Sides reach past
// 32767 and 65535, where 16-bit rectangles wrap.
constexpr int32_t kMaxFuzzedSide = 1 << 17;
constexpr int64_t kMaxFuzzedPixels = int64_t{1} << 17;
void FoldSizes(int32_t* width, int32_t* height);

// Padding cut so that a buffer's rows take at most kMaxFuzzedBufferBytes in all.
constexpr int64_t kMaxFuzzedBufferBytes = int64_t{1} << 22;
int32_t FoldPadding(int32_t width, int32_t height, int32_t paddingBytes);

}  // namespace fuzz
