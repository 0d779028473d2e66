// What the drawing of one ring learns and reuses across its segments: answers that depend only
// on values fixed for the whole ring, kept on the stack of the ring's drawing.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/services.h"
#include "render/shading.h"

// The host's square root by its argument's bits. The service is a function of its argument, so
// asking it again for an argument already asked tells nothing new; the ring's four quarters
// mirror each other, and most end distances of a frame repeat one of a mirrored segment.
// Direct-mapped: a miss or a collision asks the host and keeps the newer answer.
struct RootMemo {
  static constexpr uint32_t kSlots = 1024;
  uint64_t argument[kSlots];  // bits; -1.0 marks an empty slot, since no argument is negative
  double root[kSlots];
};

struct RingMemo {
  MixPalette palette;
  RootMemo roots;
};

// Forgets everything: for a ring drawn with these colours.
inline void StartRingMemo(RingMemo& memo, Pixel8 inside, Pixel8 outside) {
  StartPalette(memo.palette, inside, outside);
  constexpr uint64_t kEmpty = 0xbff0000000000000u;  // -1.0
  for (uint64_t& slot : memo.roots.argument) {
    slot = kEmpty;
  }
}

// sqrt(x) as the host answers it. Only an argument >= 0 or a NaN (whose bits never match an
// empty slot) is ever asked.
inline double MemoSquareRoot(RootMemo& memo, MathFn sqrt, double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // The low word holds the fraction's last bits, which differ between nearby arguments.
  const uint32_t slot = (static_cast<uint32_t>(bits) * 0x9e3779b1u) >> 22;  // kSlots is 2^10
  if (memo.argument[slot] != bits) {
    memo.argument[slot] = bits;
    memo.root[slot] = sqrt(x);
  }
  return memo.root[slot];
}
