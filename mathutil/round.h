// Rounding of doubles to 32-bit integers: the one rule every pixel computation converts by.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "mathutil/export.h"

// floor(x + 0.5) as a 32-bit integer, with halves going up. A result beyond the 32-bit range
// saturates to the nearer limit; a value that is not a number gives 0.
VORLANE_EXPORT int32_t M_RoundDouble(double x);

namespace rounding_detail {
constexpr double kTwoTo31 = 2147483648.0;
// Defined only for -2^31 - 1 < x < 2^31.
inline int32_t TruncateInRange(double x) {
  return static_cast<int32_t>(x);
}
}  // namespace rounding_detail

// x truncated toward zero, saturating to the 32-bit limits; 0 for a value that is not a number.
inline int32_t TruncateDouble(double x) {
  using namespace rounding_detail;
  if (x != x) {
    return 0;
  }
  if (x >= kTwoTo31) {
    return INT32_MAX;
  }
  if (x <= -kTwoTo31 - 1.0) {
    return INT32_MIN;
  }
  return TruncateInRange(x);
}

// The body of M_RoundDouble, inlined into the render path.
//
// Branchless version of the rule: x > 0 truncates x + 0.5; otherwise, when x + 0.5 is whole,
// x truncated, else x - 0.5 truncated; saturating, and 0 for a value that is not a number.
// Both branches come to the floor of the rounded sum t = x + 0.5, saturated, with one
// exception: x = -0.5 + 2^-54, where t = 2^-54 is not whole and x - 0.5 = -1 + 2^-54 rounds
// to -1 (a tie, to even), which truncates to -1 where the floor of t is 0. For x > 0, t > 0
// truncates to its floor. For x <= 0 in range, a whole t is exact and is the truncation of x;
// otherwise x - 0.5 lies within the same unit interval as t - 1, and its truncation toward
// zero is the floor of t. round_rule_test compares this with the rule over the whole range
// of doubles and its boundaries.
inline int32_t RoundDouble(double x) {
  using namespace rounding_detail;
  const double t = x + 0.5;
  // Clamped by minsd and maxsd to where truncation is defined, which saturates; minsd answers
  // its second operand for a NaN, which comes out as the upper limit and is masked to 0 below.
  const __m128d clamped =
      _mm_max_sd(_mm_min_sd(_mm_set_sd(t), _mm_set_sd(kTwoTo31 - 1.0)), _mm_set_sd(-kTwoTo31));
  const int32_t truncated = _mm_cvttsd_si32(clamped);
  // Truncation takes a negative fraction up: one step back gives the floor.
  const int32_t floor = truncated - _mm_comigt_sd(_mm_cvtsi32_sd(clamped, truncated), clamped);
  constexpr double kLoneTie = -0.49999999999999994;  // -0.5 + 2^-54
  return (floor & -static_cast<int32_t>(t == t)) - static_cast<int32_t>(x == kLoneTie);
}

// RoundDouble for |x| < 2^30, where nothing saturates and nothing is a NaN: the same floor of
// x + 0.5, less the same one step at the lone tie, without the clamps and the mask.
inline int32_t RoundModest(double x) {
  using namespace rounding_detail;
  const double t = x + 0.5;
  const int32_t truncated = _mm_cvttsd_si32(_mm_set_sd(t));
  const int32_t floor =
      truncated - _mm_comigt_sd(_mm_cvtsi32_sd(_mm_set_sd(t), truncated), _mm_set_sd(t));
  constexpr double kLoneTie = -0.49999999999999994;  // -0.5 + 2^-54
  // comieq answers 1 for a NaN too, which never comes here; for a number it is ==.
  return floor - _mm_comieq_sd(_mm_set_sd(x), _mm_set_sd(kLoneTie));
}

// RoundDouble for -0.25 < x <= 2^30, the range of the shading's alpha and mix values, in two
// instructions. x > 0 truncates x + 0.5 under both. For x <= 0, x + 0.5 lies in (0.25, 0.5] and
// truncates to 0, as does x - 0.5, in [-0.75, -0.5], under the rule; the one double where the
// rule and the floor differ, -0.5 + 2^-54, lies below the range. A NaN gives INT32_MIN, whose
// low byte is the 0 that RoundDouble gives.
inline int32_t RoundShadeValue(double x) {
  return _mm_cvttsd_si32(_mm_set_sd(x + 0.5));
}
