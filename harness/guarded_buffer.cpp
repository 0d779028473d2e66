#include "harness/guarded_buffer.h"

#include <algorithm>
#include <array>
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
  const std::size_t rowEnd = 4 * static_cast<std::size_t>(width_);
  const std::size_t stride = static_cast<std::size_t>(rowBytes_ < 0 ? -rowBytes_ : rowBytes_);
  if (!zone(std::size_t{0}, guardBytes_)) {
    return false;
  }
  if (stride > rowEnd) {
    // Each row's padding pixels.
    for (int32_t y = 0; y < height_; ++y) {
      if (!zone(guardBytes_ + stride * y + rowEnd, stride - rowEnd)) {
        return false;
      }
    }
  }
  return zone(storage_.size() - guardBytes_, guardBytes_);
}

GuardedBuffer::GuardedBuffer(int32_t width, int32_t height, bool bottomUp, int32_t padPixels)
    : width_(width), height_(height) {
  if (width < 0 || height < 0 || padPixels < 0) {
    throw std::invalid_argument("a buffer cannot have a negative size");
  }
  const std::size_t stride = 4 * (static_cast<std::size_t>(width) + padPixels);
  // At least a row on each side: a row index one off either end lands in a guard.
  guardBytes_ = stride + 64;
  const std::size_t rows = stride * height;
  // Zeroed in one pass, pixels and guards alike; the guards are written over next. Every page
  // is touched here, not later inside whatever the effect does first with the buffer.
  storage_.assign(guardBytes_ + rows + guardBytes_, 0);
  const std::size_t last = height > 0 ? static_cast<std::size_t>(height) - 1 : 0;
  rowZero_ = guardBytes_ + (bottomUp ? last * stride : 0);
  rowBytes_ = static_cast<int32_t>(bottomUp ? -static_cast<std::ptrdiff_t>(stride) : stride);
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
  std::vector<Pixel8> pixels(static_cast<std::size_t>(width_) * height_);
  if (pixels.empty()) {
    return pixels;  // rows of no pixels: nothing to copy, and no pixel to take the address of
  }
  for (int32_t y = 0; y < height_; ++y) {
    std::memcpy(&pixels[static_cast<std::size_t>(y) * width_], row(y), 4 * std::size_t(width_));
  }
  return pixels;
}

bool GuardedBuffer::hasShape(int32_t width, int32_t height, bool bottomUp,
                             int32_t padPixels) const {
  const int64_t stride = 4 * (int64_t{width} + padPixels);
  return width == width_ && height == height_ && rowBytes_ == (bottomUp ? -stride : stride);
}

void GuardedBuffer::zeroPixels() {
  for (int32_t y = 0; y < height_; ++y) {
    std::memset(row(y), 0, 4 * std::size_t(width_));
  }
}

void GuardedBuffer::setPixels(const std::vector<Pixel8>& pixels) {
  if (pixels.size() != static_cast<std::size_t>(width_) * height_) {
    throw std::invalid_argument("pixel count does not match the buffer");
  }
  if (pixels.empty()) {
    return;  // rows of no pixels: nothing to copy, and no pixel to take the address of
  }
  for (int32_t y = 0; y < height_; ++y) {
    std::memcpy(row(y), &pixels[static_cast<std::size_t>(y) * width_], 4 * std::size_t(width_));
  }
}

}  // namespace harness
