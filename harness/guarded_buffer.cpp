#include "harness/guarded_buffer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "harness/host_bytes.h"

namespace harness {

namespace {

// The guard pattern repeats every 256 bytes; two periods hold any run of up to 256 bytes of
// it, whatever offset it starts at.
constexpr std::size_t kPeriod = 256;

const std::array<uint8_t, 2 * kPeriod>& Pattern() {
  static const std::array<uint8_t, 2 * kPeriod> pattern = [] {
    std::array<uint8_t, 2 * kPeriod> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = GuardByte(i);
    }
    return bytes;
  }();
  return pattern;
}

void WriteGuard(uint8_t* storage, std::size_t offset, std::size_t length) {
  const uint8_t* pattern = Pattern().data();
  for (std::size_t done = 0; done < length;) {
    const std::size_t run = std::min(kPeriod, length - done);
    std::memcpy(storage + offset + done, pattern + (offset + done) % kPeriod, run);
    done += run;
  }
}

bool GuardHolds(const uint8_t* storage, std::size_t offset, std::size_t length) {
  const uint8_t* pattern = Pattern().data();
  for (std::size_t done = 0; done < length;) {
    const std::size_t run = std::min(kPeriod, length - done);
    if (std::memcmp(storage + offset + done, pattern + (offset + done) % kPeriod, run) != 0) {
      return false;
    }
    done += run;
  }
  return true;
}

}  // namespace

uint8_t GuardByte(std::size_t i) {
  return static_cast<uint8_t>(0x5b + 0x35 * i);
}

template <typename Zone>
bool GuardedBuffer::eachGuard(Zone&& zone) const {
  const std::size_t rowEnd = 4 * static_cast<std::size_t>(columns_);
  const std::size_t stride = static_cast<std::size_t>(rowBytes_ < 0 ? -rowBytes_ : rowBytes_);
  if (!zone(std::size_t{0}, guardBytes_)) {
    return false;
  }
  if (stride > rowEnd) {
    // Each row's padding pixels.
    for (int32_t y = 0; y < rows_; ++y) {
      if (!zone(guardBytes_ + stride * y + rowEnd, stride - rowEnd)) {
        return false;
      }
    }
  }
  return zone(storage_.size() - guardBytes_, guardBytes_);
}

namespace {

// Bytes from one row to the next: the pixels (none for a width of 0 or below) and the padding.
int64_t StrideOf(int32_t width, int32_t paddingBytes) {
  return 4 * int64_t{std::max(width, 0)} + paddingBytes;
}

}  // namespace

GuardedBuffer::GuardedBuffer(int32_t width, int32_t height, RowLayout layout)
    : width_(width), height_(height), columns_(std::max(width, 0)), rows_(std::max(height, 0)) {
  const int64_t stride64 = StrideOf(width, layout.paddingBytes);
  if (layout.paddingBytes < 0 || stride64 > INT32_MAX) {
    throw std::invalid_argument("a buffer's rows need 0 to 2^31 - 1 bytes each");
  }
  const auto stride = static_cast<std::size_t>(stride64);
  // At least a row on each side: a row index one off either end lands in a guard.
  guardBytes_ = stride + 64;
  const std::size_t rows = stride * static_cast<std::size_t>(rows_);
  // Zeroed in one pass, pixels and guards alike; the guards are written over next. Every page
  // is touched here, not later inside whatever the effect does first with the buffer.
  storage_.assign(guardBytes_ + rows + guardBytes_, 0);
  const std::size_t last = rows_ > 0 ? static_cast<std::size_t>(rows_) - 1 : 0;
  rowZero_ = guardBytes_ + (layout.bottomUp ? last * stride : 0);
  rowBytes_ = static_cast<int32_t>(layout.bottomUp ? -static_cast<std::ptrdiff_t>(stride) : stride);
  uint8_t* storage = storage_.data();
  eachGuard([storage](std::size_t offset, std::size_t length) {
    WriteGuard(storage, offset, length);
    return true;
  });
}

PixelBuffer GuardedBuffer::record() const {
  PixelBuffer record;
  FillHostBytes(&record, sizeof(record));
  record.data = const_cast<uint8_t*>(data());
  record.rowBytes = rowBytes_;
  record.width = width_;
  record.height = height_;
  record.extent = HostRect{0, 0, static_cast<int16_t>(height_), static_cast<int16_t>(width_)};
  return record;
}

bool GuardedBuffer::guardsIntact() const {
  const uint8_t* storage = storage_.data();
  return eachGuard([storage](std::size_t offset, std::size_t length) {
    return GuardHolds(storage, offset, length);
  });
}

std::vector<Pixel8> GuardedBuffer::pixels() const {
  std::vector<Pixel8> pixels(pixelCount());
  if (pixels.empty()) {
    return pixels;  // rows of no pixels: nothing to copy, and no pixel to take the address of
  }
  for (int32_t y = 0; y < rows_; ++y) {
    std::memcpy(&pixels[static_cast<std::size_t>(y) * columns_], row(y), 4 * std::size_t(columns_));
  }
  return pixels;
}

bool GuardedBuffer::hasShape(int32_t width, int32_t height, RowLayout layout) const {
  const int64_t stride = StrideOf(width, layout.paddingBytes);
  return width == width_ && height == height_ && rowBytes_ == (layout.bottomUp ? -stride : stride);
}

void GuardedBuffer::zeroPixels() {
  for (int32_t y = 0; y < rows_; ++y) {
    std::memset(row(y), 0, 4 * std::size_t(columns_));
  }
}

void GuardedBuffer::setPixels(const std::vector<Pixel8>& pixels) {
  if (pixels.size() != pixelCount()) {
    throw std::invalid_argument("pixel count does not match the buffer");
  }
  if (pixels.empty()) {
    return;  // rows of no pixels: nothing to copy, and no pixel to take the address of
  }
  for (int32_t y = 0; y < rows_; ++y) {
    std::memcpy(row(y), &pixels[static_cast<std::size_t>(y) * columns_], 4 * std::size_t(columns_));
  }
}

}  // namespace harness
