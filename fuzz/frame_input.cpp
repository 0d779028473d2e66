/*
 * Turns a byte string of any length into a FrameInput. ReadFrameInput pulls each field through one
 * ByteReader, whose position is the only record of the layout, so moving, adding or dropping a
 * read shifts every later field. Sides are folded before padding is cut, because FoldPadding's
 * limit depends on the folded sides.
 */
#include "fuzz/frame_input.h"

#include <algorithm>
#include <cstring>

namespace fuzz {
namespace {

// Reads little-endian fields in order, zeros past the end of the input.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The position advances past the end too; a wider field cut short keeps its low bytes and gets
  // zeros above them.
  uint32_t u8() { return at_ < size_ ? data_[at_++] : (++at_, 0u); }
  uint32_t u16() {
    // Read in its own statement because C++ leaves the operands of | unordered; bytes 34 12 must
    // give 0x1234.
    const uint32_t low = u8();
    return low | (u8() << 8);
  }
  uint32_t u32() {
    const uint32_t low = u16();
    return low | (u16() << 16);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int16_t i16() { return static_cast<int16_t>(u16()); }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Copies the word's bytes as they lie in memory, so the channel order follows the machine's byte
// order.
Pixel8 PixelOf(uint32_t word) {
  Pixel8 pixel;
  std::memcpy(&pixel, &word, sizeof(pixel));
  return pixel;
}

HostRatio RatioOf(ByteReader& in) {
  HostRatio ratio;
  ratio.num = in.i32();
  ratio.den = in.u32();
  return ratio;
}

harness::RowLayout RowsOf(ByteReader& in) {
  harness::RowLayout rows;
  rows.bottomUp = (in.u8() & 1) != 0;
  rows.paddingBytes = static_cast<int32_t>(in.u16());
  return rows;
}

}  // namespace

void FoldSizes(int32_t* width, int32_t* height) {
  for (int32_t* side : {width, height}) {
    // Taking 1 off before the remainder keeps the result above 0: 131073 becomes 1, 262144 becomes
    // 131072.
    if (*side > kMaxFuzzedSide) {
      *side = 1 + (*side - 1) % kMaxFuzzedSide;
    }
  }
  // The product needs 64 bits: two sides of 131072 overflow 32. Width 1000 and height 1000 leave a
  // height of 131.
  if (*width > 0 && *height > 0 && int64_t{*width} * *height > kMaxFuzzedPixels) {
    *height = static_cast<int32_t>(std::max<int64_t>(1, kMaxFuzzedPixels / *width));
  }
}

int32_t FoldPadding(int32_t width, int32_t height, int32_t paddingBytes) {
  const int64_t rows = std::max(height, 0);
  const int64_t pixelBytes = 4 * int64_t{std::max(width, 0)};
  if (rows == 0 || (pixelBytes + paddingBytes) * rows <= kMaxFuzzedBufferBytes) {
    return paddingBytes;
  }
  // For 1000 x 131 pixels, a row may take 4194304 / 131 = 32017 bytes; less 4000 of pixels, 28017
  // remain for padding.
  return static_cast<int32_t>(std::max<int64_t>(0, kMaxFuzzedBufferBytes / rows - pixelBytes));
}

FrameInput ReadFrameInput(const uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  FrameInput frame;
  harness::FrameSetup& s = frame.setup;
  harness::FrameParams& p = s.params;
  p.centerX = in.i32();
  p.centerY = in.i32();
  p.width = in.i32();
  p.height = in.i32();
  p.thickness = in.i32();
  p.softness = in.i32();
  p.inside = PixelOf(in.u32());
  p.outside = PixelOf(in.u32());
  p.composite = in.i32();
  s.scaleX = RatioOf(in);
  s.scaleY = RatioOf(in);
  s.pixelAspect = RatioOf(in);
  s.quality = in.i32();
  s.extent.top = in.i16();
  s.extent.left = in.i16();
  s.extent.bottom = in.i16();
  s.extent.right = in.i16();
  s.outputWidth = in.i32();
  s.outputHeight = in.i32();
  s.inputWidth = in.i32();
  s.inputHeight = in.i32();
  FoldSizes(&s.outputWidth, &s.outputHeight);
  FoldSizes(&s.inputWidth, &s.inputHeight);
  s.outputRows = RowsOf(in);
  s.inputRows = RowsOf(in);
  s.newBufferRows = RowsOf(in);
  s.outputRows->paddingBytes =
      FoldPadding(s.outputWidth, s.outputHeight, s.outputRows->paddingBytes);
  s.inputRows->paddingBytes = FoldPadding(s.inputWidth, s.inputHeight, s.inputRows->paddingBytes);
  // NewBuffer's buffers take the input layer's size.
  s.newBufferRows->paddingBytes =
      FoldPadding(s.inputWidth, s.inputHeight, s.newBufferRows->paddingBytes);
  const uint32_t options = in.u8();
  s.wholeExtent = (options & 1) != 0;
  frame.keepDearThickness = (options & 2) != 0;
  frame.storeTableOnRefusal = (options & 4) != 0;
  frame.storeSetOnFailure = (options & 8) != 0;
  // Inverted, unlike the other bits, so that a zero-padded short input still gets its global
  // set-up.
  frame.globalSetUp = (options & 16) == 0;
  for (Step& step : frame.script) {
    const uint32_t value = in.u8() % 8;
    step = value <= static_cast<uint32_t>(Step::RenderAgain) ? static_cast<Step>(value)
                                                             : Step::Nothing;
  }
  frame.otherCommand = in.i32();
  for (Fault& fault : frame.faults) {
    // A new FaultService must also raise kFaultServiceCount or it is never picked, and that
    // changes which service existing inputs name.
    fault.service = static_cast<FaultService>(in.u8() % kFaultServiceCount);
    fault.nth = static_cast<int>(in.u16());
    const int32_t code = in.i32();
    fault.code = code != 0 ? code : 1;
  }
  return frame;
}

}  // namespace fuzz
