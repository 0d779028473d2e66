// Seeded draws for randomised tests that come out the same on every build: the engine is
// fully specified by the standard, and no standard distribution (whose results may differ
// between libraries) is used.
#pragma once

#include <cstdint>
#include <random>

#include "host/records.h"

namespace test_support {

class Draw {
 public:
  explicit Draw(uint32_t seed) : engine_(seed) {}
  // A whole number in [low, high].
  int64_t in(int64_t low, int64_t high) {
    const uint64_t span = static_cast<uint64_t>(high - low) + 1;
    const uint64_t wide = (uint64_t{engine_()} << 32) | engine_();
    return low + static_cast<int64_t>(wide % span);
  }
  bool oneIn(int n) { return in(0, n - 1) == 0; }
  // A raw 16.16 value in [low, high].
  Fixed16 fixed(double low, double high) {
    return static_cast<Fixed16>(
        in(static_cast<int64_t>(low * 65536), static_cast<int64_t>(high * 65536)));
  }
  Pixel8 colour() {
    return Pixel8{static_cast<uint8_t>(in(0, 255)), static_cast<uint8_t>(in(0, 255)),
                  static_cast<uint8_t>(in(0, 255)), static_cast<uint8_t>(in(0, 255))};
  }
  // One of the values of a list.
  template <typename T, std::size_t n>
  const T& pick(const T (&values)[n]) {
    return values[in(0, static_cast<int64_t>(n) - 1)];
  }

 private:
  std::mt19937 engine_;
};

}  // namespace test_support
