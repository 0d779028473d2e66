// Whole-number division by a reciprocal, two lanes at a time: the composite's colours divide
// by a per-pixel denominator, and one reciprocal serves all three.
#pragma once

#include <emmintrin.h>

namespace harness {

// N div D, ready to truncate, for whole N < 2^27 and D < 2^17 with N div D < 2^8, given
// reciprocal = fl(1 / D). N x reciprocal, rounded, lies within 2^-43 of N / D; 2^-30 lifts a
// whole quotient clear of that error, and a fraction, at least 1 / D >= 2^-17 below the next
// whole number, stays below it.
inline __m128d QuotientForTruncation(__m128d numerator, __m128d reciprocal) {
  return _mm_add_pd(_mm_mul_pd(numerator, reciprocal), _mm_set1_pd(0x1p-30));
}

}  // namespace harness
