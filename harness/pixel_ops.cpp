#include "harness/pixel_ops.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

#include "harness/exact_quotient.h"

namespace harness {
namespace {

uint8_t* RowOf(const PixelBuffer& buffer, int32_t y) {
  return buffer.data + static_cast<std::ptrdiff_t>(y) * buffer.rowBytes;
}

uint32_t Rnd(uint32_t n, uint32_t d) {
  return (2 * n + d) / (2 * d);
}

uint8_t CompositeChannel(uint32_t cs, uint32_t as, uint32_t cd, uint32_t ad, uint32_t a) {
  const uint32_t value = Rnd(cs * as * 255 + cd * ad * (255 - as), 255 * a);
  return static_cast<uint8_t>(std::min<uint32_t>(value, 255));
}

}  // namespace

void ClearPixels(const PixelBuffer& buffer) {
  if (buffer.width <= 0) {
    return;  // rows of no pixels
  }
  for (int32_t y = 0; y < buffer.height; ++y) {
    std::memset(RowOf(buffer, y), 0, 4 * static_cast<std::size_t>(buffer.width));
  }
}

void CopyPixels(const PixelBuffer& source, const PixelBuffer& destination) {
  const int32_t width = std::min(source.width, destination.width);
  const int32_t height = std::min(source.height, destination.height);
  if (width <= 0) {
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    std::memmove(RowOf(destination, y), RowOf(source, y), 4 * static_cast<std::size_t>(width));
  }
}

Pixel8 CompositePixel(Pixel8 source, Pixel8 destination) {
  if (source.alpha == 0) {
    return destination;
  }
  const uint32_t as = source.alpha;
  const uint32_t ad = destination.alpha;
  const uint32_t a = as + Rnd(ad * (255 - as), 255);
  return Pixel8{static_cast<uint8_t>(a), CompositeChannel(source.red, as, destination.red, ad, a),
                CompositeChannel(source.green, as, destination.green, ad, a),
                CompositeChannel(source.blue, as, destination.blue, ad, a)};
}

namespace {

// CompositePixel on the pixel at index x of two rows. A clear source leaves the destination
// and an opaque one gives itself (a = 255, each colour rnd(cs 255 255, 255 255) = cs).
void CompositeAt(const uint8_t* from, uint8_t* to, int32_t x) {
  Pixel8 s;
  std::memcpy(&s, from + 4 * x, 4);
  if (s.alpha == 0) {
    return;
  }
  if (s.alpha == 255) {
    std::memcpy(to + 4 * x, &s, 4);
    return;
  }
  Pixel8 d;
  std::memcpy(&d, to + 4 * x, 4);
  const Pixel8 result = CompositePixel(s, d);
  std::memcpy(to + 4 * x, &result, 4);
}

// Four pixels' alpha bytes as a mask: bit i set when pixel i's alpha equals `value`. Pixel8
// keeps alpha in its first byte.
int AlphaMask(__m128i pixels, __m128i alphaValue) {
  const __m128i alpha = _mm_and_si128(pixels, _mm_set1_epi32(0xff));
  return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, alphaValue)));
}

// Lanes 0 and 1, and lanes 2 and 3, of four 32-bit integers as doubles.
__m128d LowPair(__m128i v) {
  return _mm_cvtepi32_pd(v);
}
__m128d HighPair(__m128i v) {
  return _mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
}

// CompositePixel on four pixels at once, each a 32-bit lane, with the same integers.
// rnd(ad (255 - as), 255) is (x + 127) div 255 for x = ad (255 - as) <= 65025, and y div 255
// is (y + (y >> 8) + 1) >> 8 for every y < 65535. Each colour's numerator N and denominator D
// are whole numbers below 2^27 and 2^17, exact in a double, and their quotient is below 2^8:
// QuotientForTruncation gives N div D from one reciprocal per pixel for all three colours.
__m128i CompositeFour(__m128i source, __m128i destination) {
  const __m128i byte = _mm_set1_epi32(0xff);
  const __m128i as = _mm_and_si128(source, byte);
  const __m128i ad = _mm_and_si128(destination, byte);
  // Every factor is below 2^16 with a zero upper half, so 16-bit products are exact.
  const __m128i x = _mm_mullo_epi16(ad, _mm_sub_epi32(byte, as));
  const __m128i y = _mm_add_epi32(x, _mm_set1_epi32(127));
  const __m128i q =
      _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(y, _mm_srli_epi32(y, 8)), _mm_set1_epi32(1)), 8);
  const __m128i a = _mm_add_epi32(as, q);
  // a is 0 only where as is 0, whose lanes keep the destination below; 1 there avoids 0 / 0.
  const __m128i divisorAlpha = _mm_max_epi16(a, _mm_set1_epi32(1));
  const __m128i sourceWeight = _mm_sub_epi32(_mm_slli_epi32(as, 8), as);  // as x 255
  const __m128d weightLow[2] = {LowPair(sourceWeight), LowPair(x)};
  const __m128d weightHigh[2] = {HighPair(sourceWeight), HighPair(x)};
  const __m128i half = _mm_sub_epi32(_mm_slli_epi32(divisorAlpha, 8), divisorAlpha);  // 255 a
  const __m128d halfLow = LowPair(half);
  const __m128d halfHigh = HighPair(half);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d reciprocalLow = _mm_div_pd(one, _mm_add_pd(halfLow, halfLow));  // 1 / 510 a
  const __m128d reciprocalHigh = _mm_div_pd(one, _mm_add_pd(halfHigh, halfHigh));
  __m128i result = a;
  for (int shift = 8; shift <= 24; shift += 8) {
    const __m128i cs = _mm_and_si128(_mm_srli_epi32(source, shift), byte);
    const __m128i cd = _mm_and_si128(_mm_srli_epi32(destination, shift), byte);
    // rnd(n, 255 a) = (2n + 255 a) div 510 a, n = cs as 255 + cd ad (255 - as).
    __m128d low =
        _mm_add_pd(_mm_mul_pd(LowPair(cs), weightLow[0]), _mm_mul_pd(LowPair(cd), weightLow[1]));
    __m128d high = _mm_add_pd(_mm_mul_pd(HighPair(cs), weightHigh[0]),
                              _mm_mul_pd(HighPair(cd), weightHigh[1]));
    low = QuotientForTruncation(_mm_add_pd(_mm_add_pd(low, low), halfLow), reciprocalLow);
    high = QuotientForTruncation(_mm_add_pd(_mm_add_pd(high, high), halfHigh), reciprocalHigh);
    const __m128i channel = _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    // At most 255; the quotients are positive and below 2^15, so 16-bit minima serve.
    result = _mm_or_si128(result, _mm_slli_epi32(_mm_min_epi16(channel, byte), shift));
  }
  const __m128i clear = _mm_cmpeq_epi32(as, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(clear, destination), _mm_andnot_si128(clear, result));
}

void CompositeRow(const uint8_t* from, uint8_t* to, int32_t count) {
  const __m128i transparent = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(0xff);
  int32_t x = 0;
  // Four at a time; all clear or all opaque needs no arithmetic.
  for (; x + 4 <= count; x += 4) {
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * x));
    if (AlphaMask(source, transparent) == 0xf) {
      continue;
    }
    __m128i* target = reinterpret_cast<__m128i*>(to + 4 * x);
    if (AlphaMask(source, opaque) == 0xf) {
      _mm_storeu_si128(target, source);
      continue;
    }
    _mm_storeu_si128(target, CompositeFour(source, _mm_loadu_si128(target)));
  }
  for (; x < count; ++x) {
    CompositeAt(from, to, x);
  }
}

}  // namespace

void CompositePixels(const PixelBuffer& source, const PixelBuffer& destination, HostRect rect) {
  const int32_t top = std::max<int32_t>(rect.top, 0);
  const int32_t left = std::max<int32_t>(rect.left, 0);
  const int32_t bottom = std::min({int32_t{rect.bottom}, source.height, destination.height});
  const int32_t right = std::min({int32_t{rect.right}, source.width, destination.width});
  if (right <= left) {
    return;
  }
  for (int32_t y = top; y < bottom; ++y) {
    CompositeRow(RowOf(source, y) + 4 * left, RowOf(destination, y) + 4 * left, right - left);
  }
}

}  // namespace harness
