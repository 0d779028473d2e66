// What the drawing of one ring learns and reuses across its segments: answers that depend only
// on values fixed for the whole ring, kept on the stack of the ring's drawing.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/services.h"
#include "render/shading.h"
#include "render/walk_profile.h"

// The host's square root by its argument's bits. The service is a function of its argument, so
// asking it again for an argument already asked tells nothing new: segments that follow each
// other share an end, and the ring's four quarters mirror each other, so many end distances
// are asked again (most of a thin ring's; a wider band asks more roots between two mirrored
// segments than the memo holds, and keeps only the shared ends' repeats).
// Direct-mapped: a miss or a collision asks the host and keeps the newer answer.
struct RootMemo {
  static constexpr uint32_t kSlots = 1024;
  double argument[kSlots];  // -1 marks an empty slot, since no argument is negative
  double root[kSlots];
};

struct RingMemo {
  MixPalette palette;
  RootMemo roots;
};

// Forgets everything: for a ring drawn with this profile, which outlives the memo's use.
inline void StartRingMemo(RingMemo& memo, const WalkProfile& profile) {
  StartPalette(memo.palette, profile.inside, profile.outside, profile.contrastMix);
  // Every ring starts with this: a few stores a pass, not one.
#pragma GCC unroll 8
  for (double& slot : memo.roots.argument) {
    slot = -1;
  }
}

// sqrt(x) as the host answers it. Only an argument >= 0 or a NaN is ever asked. Slots compare
// arguments as doubles, which for these is comparing their bits: the one pair of distinct
// doubles that compare equal, 0 and -0, cannot both be asked (a sum of squares is never -0),
// and a NaN equals nothing, so the host is asked for it every time.
inline double MemoSquareRoot(RootMemo& memo, MathFn sqrt, double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  // The low word holds the fraction's last bits, which differ between nearby arguments.
  const uint32_t slot = (static_cast<uint32_t>(bits) * 0x9e3779b1u) >> 22;  // kSlots is 2^10
  if (!(memo.argument[slot] == x)) {
    memo.argument[slot] = x;
    memo.root[slot] = sqrt(x);
  }
  return memo.root[slot];
}
