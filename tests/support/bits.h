// A double's bit pattern and back, for tests that must tell -0 from 0 and compare NaNs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace test_support {

inline uint64_t BitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double DoubleFromBits(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The bit pattern in hex, then the value: equal strings mean equal doubles.
inline std::string HexOf(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "0x%08x%08x (%.17g)", static_cast<unsigned>(BitsOf(x) >> 32),
                static_cast<unsigned>(BitsOf(x)), x);
  return text;
}

}  // namespace test_support
