// Pixel storage for one host buffer, between guard zones of a known byte pattern, so that a
// write outside the buffer shows when the guards are checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/records.h"

namespace harness {

// The byte a guard holds at offset i of its zone: it differs from byte to byte, so a stray
// write of any value, four bytes wide, cannot leave a zone looking intact.
uint8_t GuardByte(std::size_t i);

// How a buffer's rows lie in memory.
struct RowLayout {
  bool bottomUp = false;     // row 0 last in memory: negative rowBytes
  int32_t paddingBytes = 0;  // guarded bytes after each row's pixels: any count, any alignment
};

class GuardedBuffer {
 public:
  // Zeroed pixels. Any width and height are allowed: one of them 0 or below makes a buffer of
  // no pixels (its data points into a guard), whose rows still take |rowBytes| each. bottomUp
  // stores row 0 last in memory (negative rowBytes); padding after each row is guarded, so a
  // write just past a row's end shows too.
  GuardedBuffer(int32_t width, int32_t height, RowLayout layout);
  GuardedBuffer(int32_t width, int32_t height, bool bottomUp, int32_t padPixels = 0)
      : GuardedBuffer(width, height, RowLayout{bottomUp, 4 * padPixels}) {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint8_t* data() { return storage_.data() + rowZero_; }
  const uint8_t* data() const { return storage_.data() + rowZero_; }
  int32_t rowBytes() const { return rowBytes_; }

  // The record as the host hands it out: host bytes filled, extent the whole buffer.
  PixelBuffer record() const;
  bool guardsIntact() const;

  // Pixels row by row, top row first.
  std::vector<Pixel8> pixels() const;
  // Whether the buffer is what the constructor makes of these arguments, and every pixel back
  // to 0 (guards as they are): a buffer ready to be handed out again.
  bool hasShape(int32_t width, int32_t height, RowLayout layout) const;
  void zeroPixels();
  void setPixels(const std::vector<Pixel8>& pixels);  // as many as width x height
  // Pixels in the buffer: width x height, or 0 when either is 0 or below.
  std::size_t pixelCount() const { return static_cast<std::size_t>(columns_) * rows_; }

 private:
  uint8_t* row(int32_t y) { return data() + static_cast<std::ptrdiff_t>(y) * rowBytes_; }
  const uint8_t* row(int32_t y) const {
    return data() + static_cast<std::ptrdiff_t>(y) * rowBytes_;
  }
  // Calls zone(offset, length) for every guard zone of the storage, in order.
  template <typename Zone>
  bool eachGuard(Zone&& zone) const;

  int32_t width_;
  int32_t height_;
  int32_t columns_;  // width_, or 0 when it is below 0
  int32_t rows_;     // height_, likewise
  int32_t rowBytes_;
  std::size_t guardBytes_;  // before and after the rows
  std::size_t rowZero_;     // offset of row 0 in storage_
  std::vector<uint8_t> storage_;
};

}  // namespace harness
