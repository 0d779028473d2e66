// Sine and cosine rounded to the nearest double, in exact integer fixed point.
//
// x = m × 2^e is reduced with the bits of 2/π that matter for its exponent (Payne-Hanek):
// x × 2/π = 4j + q + f, f in [-1/2, 1/2], so x = 2πj + q × π/2 + r with r = f × π/2. The
// sine or cosine of r comes from its Taylor series. Every step is exact integer arithmetic
// except truncations of at most one unit in the last word, which bound the result to within E
// units. The estimate is returned only when both ends of that interval round to the same
// double, which is then the nearest one; otherwise the work is repeated with more words
// (Ziv's method), so correctness needs no list of hard cases. A double-double (106 bits)
// rounded once cannot be proved right for the hardest cases, and integers behave the same
// on every compiler and C library.
#include "harness/trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "harness/trig_fixed.h"

namespace harness {
namespace {

using trig_fixed::Fixed;

// 2/π = sum of kTwoOverPi[i] × 2^(-32 (i + 1)). Enough words for the largest exponent at the
// highest precision (see Reduce).
constexpr uint32_t kTwoOverPi[] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
    0xa9e39161, 0x5ee61b08, 0x6599855f, 0x14a06840, 0x8dffd880, 0x4d732731, 0x06061556, 0xca73a8c9,
    0x60e27bc0, 0x8c6b47c4,
};

// π/2 = 1 + sum of kHalfPiFraction[i] × 2^(-32 (i + 1)).
constexpr uint32_t kHalfPiFraction[] = {
    0x921fb544, 0x42d18469, 0x898cc517, 0x01b839a2, 0x52049c11, 0x14cf98e8, 0x04177d4c, 0x76273644,
    0xa29410f3, 0x1c6809bb, 0xdf2a3367, 0x9a748636, 0x605614db, 0xe4be286e, 0x9fc26ada, 0xdaa3848b,
};

constexpr int kMaxLimbs = 16;
constexpr int kMaxExponent = 971;  // the largest finite double is below 2^53 × 2^971

template <int L>
Fixed<L> One() {
  Fixed<L> one;
  one.w[L] = 1;
  return one;
}

// π/2 truncated: less than one unit below.
template <int L>
Fixed<L> HalfPi() {
  Fixed<L> half_pi = One<L>();
  for (int j = 1; j <= L; ++j)
    half_pi.w[L - j] = kHalfPiFraction[j - 1];
  return half_pi;
}

// The argument x = m × 2^e as a quarter turn q (0 to 3) and an offset r, |r| <= π/4 plus a
// few units: x = 2πj + q × π/2 + (negative ? -r : r). r is within 4 units of the exact
// offset.
template <int L>
struct Reduced {
  int quarter = 0;
  bool negative = false;
  Fixed<L> r;
};

template <int L>
Reduced<L> Reduce(uint64_t m, int e) {
  // Words of 2/π before `skip` add multiples of 4 to x × 2/π (every word i < skip is scaled
  // by 2^(e - 32 (i + 1)) >= 4) and are left out. The n words kept end far enough down that
  // the rest adds less than m × 2^(e - 32 (skip + n)) < 2^(86 - 32 n), below 2^-42 units.
  constexpr int n = L + 4;
  const int skip = e >= 34 ? (e - 2) / 32 : 0;
  static_assert((kMaxExponent - 2) / 32 + kMaxLimbs + 4 <=
                    static_cast<int>(sizeof kTwoOverPi / sizeof kTwoOverPi[0]),
                "2/pi has too few words for the largest argument");

  // product = m × window, both little-endian integers; x × 2/π = product × 2^-point + 4k.
  uint32_t product[n + 2] = {};
  const uint32_t m_words[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  for (int i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < n; ++j) {
      const uint64_t t =
          uint64_t{m_words[i]} * kTwoOverPi[skip + n - 1 - j] + product[i + j] + carry;
      product[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    product[i + n] = static_cast<uint32_t>(carry);
  }
  const int point = 32 * n - (e - 32 * skip);

  Reduced<L> reduced;
  reduced.quarter = static_cast<int>(trig_fixed::BitsAt(product, n + 2, point) & 3);
  Fixed<L> f;  // truncated: less than one unit (plus the tail above) below the exact fraction
  for (int j = 1; j <= L; ++j)
    f.w[L - j] = trig_fixed::BitsAt(product, n + 2, point - 32 * j);
  if ((f.w[L - 1] & 0x80000000u) != 0) {  // f >= 1/2: measure from the next quarter turn
    reduced.quarter = (reduced.quarter + 1) & 3;
    reduced.negative = true;
    f = trig_fixed::Subtract(One<L>(), f);
  }
  // Error: 1.6 units from f times π/2, 0.5 from π/2 times f, 1 from the product.
  reduced.r = trig_fixed::Multiply(f, HalfPi<L>());
  return reduced;
}

// sin r (cosine false) or cos r for 0 <= r <= π/4 plus a few units, by the Taylor series.
// Each computed term is within 3 units of the exact term of r: its error e_k obeys
// e_k <= 0.31 e_(k-1) + 2, as r^2 < 0.62 and every divisor is at least 2. Summation is exact
// and the partial sums of this alternating series stay positive. The series ends at the
// first term that truncates to zero; the exact rest is smaller than that term, so below 3
// units. Adds to *terms the number of terms after the first.
template <int L>
Fixed<L> Series(const Fixed<L>& r, bool cosine, int* terms) {
  const Fixed<L> r2 = trig_fixed::Multiply(r, r);
  Fixed<L> term = cosine ? One<L>() : r;  // r^k / k!
  Fixed<L> sum = term;
  uint32_t k = cosine ? 0 : 1;
  for (bool subtract = true;; subtract = !subtract) {
    term = trig_fixed::Divide(trig_fixed::Multiply(term, r2), (k + 1) * (k + 2));
    k += 2;
    if (trig_fixed::IsZero(term))
      break;
    sum = subtract ? trig_fixed::Subtract(sum, term) : trig_fixed::Add(sum, term);
    ++*terms;
  }
  return sum;
}

// The double nearest v, ties to even; 0 for 0.
template <int L>
double RoundToDouble(const Fixed<L>& v) {
  const uint32_t* w = v.w.data();
  constexpr int n = L + 1;
  int top = n - 1;
  while (top >= 0 && w[top] == 0)
    --top;
  if (top < 0)
    return 0.0;
  int msb = 32 * top + 31;
  while ((w[top] >> (msb - 32 * top)) == 0)
    --msb;
  const int low = msb - 52;  // lowest of the 53 bits kept
  uint64_t mantissa = (uint64_t{trig_fixed::BitsAt(w, n, low + 32) & 0x1fffffu} << 32) |
                      trig_fixed::BitsAt(w, n, low);
  const bool half = (trig_fixed::BitsAt(w, n, low - 1) & 1) != 0;
  const bool beyond_half = trig_fixed::AnyBitBelow(w, n, low - 1);
  if (half && (beyond_half || (mantissa & 1) != 0))
    ++mantissa;  // may reach 2^53: exact
  const double high_part = static_cast<double>(static_cast<uint32_t>(mantissa >> 32)) * 0x1p32;
  const double low_part = static_cast<double>(static_cast<uint32_t>(mantissa));
  return std::ldexp(high_part + low_part, low - 32 * L);
}

template <int L>
bool TryAtPrecision(double x, bool cosine, double* result) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool x_negative = (bits >> 63) != 0;
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased_exponent != 0) {
    m |= uint64_t{1} << 52;
    e = biased_exponent - 1075;
  }

  const Reduced<L> reduced = Reduce<L>(m, e);
  // cos(x) = sin(x + π/2); then sin(q × π/2 + r) is sin r, cos r, -sin r, -cos r for q = 0..3.
  const int quarter = (reduced.quarter + (cosine ? 1 : 0)) & 3;
  const bool use_cosine = (quarter & 1) != 0;
  bool negative = quarter >= 2;
  if (!use_cosine && reduced.negative)
    negative = !negative;  // sine is odd
  if (!cosine && x_negative)
    negative = !negative;

  int terms = 0;
  const Fixed<L> value = Series(reduced.r, use_cosine, &terms);
  // Error bound in units: 4 from the offset (sine and cosine change no faster than their
  // argument), 3 per term after the first, 3 for the series' rest, 1 spare.
  Fixed<L> bound;
  bound.w[0] = static_cast<uint32_t>(3 * terms + 8);
  const Fixed<L> above = trig_fixed::Add(value, bound);
  const Fixed<L> below =
      trig_fixed::Less(value, bound) ? Fixed<L>{} : trig_fixed::Subtract(value, bound);
  const double nearest = RoundToDouble(value);
  *result = negative ? -nearest : nearest;
  return RoundToDouble(below) == RoundToDouble(above);
}

double Evaluate(double x, bool cosine) {
  if (!std::isfinite(x))
    return x - x;  // NaN
  // Below these sizes the nearest double is known: |sin x - x| < |x|^3 / 6 and
  // 1 - cos x < x^2 / 2 stay under half the spacing of doubles next to x and next to 1.
  if (!cosine && std::fabs(x) < 0x1p-26)
    return x;
  if (cosine && std::fabs(x) < 0x1p-27)
    return 1.0;
  double result = 0;
  // Two words decide most arguments a frame asks for (93% of the tessellation's sines and
  // cosines), at a fraction of the cost of four.
  for (int limbs : {2, 4, 8, kMaxLimbs}) {
    if (trig_detail::TryCorrectSinCos(x, cosine, limbs, &result))
      return result;
  }
  // Not reached by any known double; the estimate is then within 2^-500 of the true value.
  return result;
}

}  // namespace

namespace trig_detail {
bool TryCorrectSinCos(double x, bool cosine, int limbs, double* result) {
  switch (limbs) {
    case 2:
      return TryAtPrecision<2>(x, cosine, result);
    case 4:
      return TryAtPrecision<4>(x, cosine, result);
    case 8:
      return TryAtPrecision<8>(x, cosine, result);
    case kMaxLimbs:
      return TryAtPrecision<kMaxLimbs>(x, cosine, result);
    default:
      return false;
  }
}
}  // namespace trig_detail

double CorrectSin(double x) {
  return Evaluate(x, false);
}
double CorrectCos(double x) {
  return Evaluate(x, true);
}

}  // namespace harness
