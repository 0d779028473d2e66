// A thick band's spans in bulk: a run of span pixels that all lie beside the segment, or all past
// one end, taken by what its pixels' visibility does along it, so that only pixels that can change
// a byte are visited one by one.
//
// Why it is exact. Along a run beside the segment a pixel's distance is d = |e| x q with |e| =
// step x centreOffset + k; along a run past an end its squared distance is a fixed part plus
// (scale x (r - Q.N))^2, scale being the aspect where N is x and 1 where it is y. Every operation
// in either is monotonic in IEEE arithmetic, so d grows with k, and the square shrinks while r
// nears Q.N and grows once it has passed it. A distance below the profile's visible bound surely
// shades to a non-zero alpha, and one at or past its invisible bound surely to 0 (their margins,
// walk_profile.cpp, are far wider than any rounding and than the host's square root's error). So
// each part of a run along which the distance moves one way is, in k order, a range of surely
// visible pixels, a shell between the bounds (rarely more than a pixel or two), then a range of
// surely invisible ones, or the same the other way round. The surely invisible pixels change
// nothing but where the span ends: at the first of them at or past the span's guard. The surely
// visible ones make the column hit and are merged where they lie in the buffer, without their
// guard tests. The shell's pixels are visited as the rules visit them.
#pragma once

#include <emmintrin.h>

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/shading.h"
#include "render/walk_span.h"

namespace walk_engine {

// The row of a span's pixel k.
inline int32_t RowAt(const Span& s, double k) {
  return s.centre + s.sign * static_cast<int32_t>(k);
}

// The first of a span's pixels from k = ka on (in the buffer), and the bytes from one to the next.
template <class O>
uint8_t* FirstOfPixels(const Walk& w, const Column& c, const Span& s, double ka) {
  return reinterpret_cast<uint8_t*>(PixelAt<O>(w, c, RowAt(s, ka)));
}

template <class O>
std::ptrdiff_t PixelStride(const Walk& w, const Span& s) {
  return s.sign * (O::kMajorIsX ? std::ptrdiff_t{w.rowBytes} : 4);
}

// What a sure run's pixel k is judged by: its perpendicular distance beside the segment, its end
// square past an end (kKind PastA or PastB).
template <class O, FootKind kKind>
[[gnu::always_inline]] inline double RunKey(const Walk& w, const Column& c, const Span& s,
                                            double k) {
  if (kKind == FootKind::Beside) {
    return PerpendicularDistance<O>(w, s.centreOffset + s.step * k);
  }
  return ColumnSquare<O, kKind == FootKind::PastA>(w, c, RowAt(s, k));
}

// The least whole k from lo to hi at which holds(k), hi + 1 where it holds at none, for a test
// that once true stays true as k grows. guess, where it is thought to turn, only speeds it up.
template <class Test>
[[gnu::always_inline]] inline double FirstWhere(Test holds, double lo, double hi, double guess) {
  double k = !(guess >= lo) ? lo : guess <= hi + 1 ? ModestCeilingRow(guess) : hi + 1;
  while (k > lo && holds(k - 1)) {
    k -= 1;
  }
  while (k <= hi && !holds(k)) {
    k += 1;
  }
  return k;
}

// Where a run's key crosses a bound, as u: the key lies below bound where |u| < the reach, u
// being |e| beside the segment and step x (r - Q.N) past an end. An estimate, for guesses.
template <class O, FootKind kKind>
double ReachOf(const Walk& w, const Column& c, double bound) {
  if (kKind == FootKind::Beside) {
    return bound / PerpendicularScale<O>(w.g, w.band.aspect);
  }
  const double rest = bound - (kKind == FootKind::PastA ? c.squareA : c.squareB);
  if (!(rest > 0)) {
    return -1;  // no pixel of the column lies below it
  }
  const double root = _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(rest)));
  return O::kMajorIsX ? root : root * w.band.invAspect;
}

// Merges the surely visible pixels ka to kb of a sure run, every one in the buffer.
template <class O, FootKind kKind>
void MergeVisible(const Walk& w, const Column& c, const Span& s, double ka, double kb) {
  assert(ka <= kb && InBuffer<O>(c, RowAt(s, ka)) && InBuffer<O>(c, RowAt(s, kb)));
  uint8_t* bytes = FirstOfPixels<O>(w, c, s, ka);
  const std::ptrdiff_t stride = PixelStride<O>(w, s);
  const uint8_t* const lastBytes = bytes + static_cast<std::ptrdiff_t>(kb - ka) * stride;
  // Beside the segment the pixel's k, from which its e is formed afresh as the rules form it (a
  // sum carried from pixel to pixel would round differently); past an end its row, a whole
  // number, which steps exactly.
  double at = kKind == FootKind::Beside ? ka : RowAt(s, ka);
  const double along = kKind == FootKind::Beside ? 1 : s.step;
  for (;; bytes += stride, at += along) {
    Pixel8* pixel = reinterpret_cast<Pixel8*>(bytes);
    const uint8_t stored = pixel->alpha;
    double d;
    if (kKind == FootKind::Beside) {
      d = PerpendicularDistance<O>(w, s.centreOffset + s.step * at);
    } else {
      const double square = RowSquare<O, kKind == FootKind::PastA>(w, c, at);
      if (KeptBySquare(w, square, stored)) {
        if (bytes == lastBytes) {
          return;
        }
        continue;
      }
      // Straight from the host: a bulk run's end squares are many and seldom asked again, so the
      // memo's look-up would cost each more than its few hits save.
      d = std::fabs(w.sqrt(square));
    }
    MergeVisiblePixel(w, pixel, stored, d);
    if (bytes == lastBytes) {
      return;
    }
  }
}

// The least of sixteen stored alphas, byte 0 of each pixel: from first on, stride bytes apart.
// Pixels side by side (stride +-4) are read as four vectors of four, others by the 16-bit word at
// each pixel's start (its alpha and red); either way only bytes of the sixteen pixels are read.
inline uint8_t LeastOfSixteen(const uint8_t* first, std::ptrdiff_t stride) {
  __m128i least;
  if (stride == 4 || stride == -4) {
    const uint8_t* lowest = stride > 0 ? first : first + 15 * stride;
    const auto at = [&](int i) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowest + 16 * i));
    };
    least = _mm_min_epu8(_mm_min_epu8(at(0), at(1)), _mm_min_epu8(at(2), at(3)));
    least = _mm_or_si128(least, _mm_set1_epi32(static_cast<int32_t>(0xffffff00u)));
  } else {
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    const auto word = [&](int i) {
      uint16_t w;
      std::memcpy(&w, first + i * stride, sizeof w);
      return w;
    };
    low = _mm_insert_epi16(low, word(0), 0);
    low = _mm_insert_epi16(low, word(1), 1);
    low = _mm_insert_epi16(low, word(2), 2);
    low = _mm_insert_epi16(low, word(3), 3);
    low = _mm_insert_epi16(low, word(4), 4);
    low = _mm_insert_epi16(low, word(5), 5);
    low = _mm_insert_epi16(low, word(6), 6);
    low = _mm_insert_epi16(low, word(7), 7);
    high = _mm_insert_epi16(high, word(8), 0);
    high = _mm_insert_epi16(high, word(9), 1);
    high = _mm_insert_epi16(high, word(10), 2);
    high = _mm_insert_epi16(high, word(11), 3);
    high = _mm_insert_epi16(high, word(12), 4);
    high = _mm_insert_epi16(high, word(13), 5);
    high = _mm_insert_epi16(high, word(14), 6);
    high = _mm_insert_epi16(high, word(15), 7);
    least = _mm_or_si128(_mm_min_epu8(low, high), _mm_set1_epi16(static_cast<int16_t>(0xff00)));
  }
  least = _mm_min_epu8(least, _mm_srli_si128(least, 8));
  least = _mm_min_epu8(least, _mm_srli_si128(least, 4));
  least = _mm_min_epu8(least, _mm_srli_si128(least, 2));
  least = _mm_min_epu8(least, _mm_srli_si128(least, 1));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(least));
}

// Where most of a band's pixels are kept: pieces of a run's visible pixels that the stored pixels
// keep are passed over after a look at their stored alphas alone. Longer pieces are kept less
// often, shorter ones looked at more often; 48 to 64 cost least (bench/README.md).
constexpr int32_t kPiecePixels = 64;
static_assert(kPiecePixels % 16 == 0, "a piece's stored alphas are read sixteen at a time");

// The least of a whole piece's stored alphas, sixteen at a time: one body for every orientation.
[[gnu::noinline]] inline uint8_t LeastOfPiece(const uint8_t* first, std::ptrdiff_t stride) {
  uint8_t least = 255;
  for (int32_t i = 0; i < kPiecePixels; i += 16) {
    const uint8_t alpha = LeastOfSixteen(first + i * stride, stride);
    least = alpha < least ? alpha : least;
  }
  return least;
}

// The least stored alpha of a run's pixels ka to kb, all in the buffer.
template <class O>
uint8_t LeastStored(const Walk& w, const Column& c, const Span& s, double ka, double kb) {
  const uint8_t* const first = FirstOfPixels<O>(w, c, s, ka);
  const std::ptrdiff_t stride = PixelStride<O>(w, s);
  const int32_t count = static_cast<int32_t>(kb - ka) + 1;
  if (count == kPiecePixels) {
    return LeastOfPiece(first, stride);
  }
  uint8_t least = 255;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t alpha = first[i * stride];  // byte 0 of a pixel
    least = alpha < least ? alpha : least;
  }
  return least;
}

// MergeVisible, passing over each piece of kPiecePixels whose least stored alpha keeps every pixel
// of it: a stored alpha above the alpha of the piece's pixel nearest the segment (beside it) or the
// end (past it), which no other pixel of the piece exceeds since their distance moves one way
// along the piece; past an end, the end square of that pixel lies beyond the least alpha's keep
// square (KeptBySquare). nearFirst: that pixel is a piece's first, else its last.
template <class O, FootKind kKind>
[[gnu::noinline]] void MergeVisibleInPieces(const Walk& w, const Column& c, const Span& s,
                                            double ka, double kb, bool nearFirst) {
  for (double k = ka; k <= kb; k += kPiecePixels) {
    const double last = k + (kPiecePixels - 1) < kb ? k + (kPiecePixels - 1) : kb;
    const uint8_t least = LeastStored<O>(w, c, s, k, last);
    const double near = nearFirst ? k : last;
    const double key = RunKey<O, kKind>(w, c, s, near);
    const bool kept = kKind == FootKind::Beside ? StoredKeeps(least, RampAlpha(key, w.ramp))
                                                : KeptBySquare(w, key, least);
    if (!kept) {
      MergeVisible<O, kKind>(w, c, s, k, last);
    }
  }
}

// A span's pixels in bulk while k stays at most end, within the span's bounds (SpanRun), all of
// kind kKind: Beside, PastA or PastB. Returns whether the span ended.
template <class O, FootKind kKind>
[[gnu::noinline]] bool BulkRun(const Walk& w, const Column& c, const Span& s, SpanBounds bounds,
                               double end, SpanState& state) {
  const double unhitLimit = end < bounds.lastInRange ? end : bounds.lastInRange;
  const double lo = state.k + 1;
  if (!(lo <= unhitLimit)) {
    return lo <= end;  // no pixel left before a bound
  }
  if (state.hit && !(lo <= bounds.lastInBuffer)) {
    return true;  // hit, and the rest lies past the buffer's far side
  }
  assert(unhitLimit < kNearOriginBound);  // a walk near the origin: its k are modest
  const double hi = ModestFloorRow(unhitLimit);
  const double row = s.centre;
  const double firstInBuffer = s.sign > 0 ? static_cast<double>(c.decreasingOut) - row
                                          : row - (static_cast<double>(c.increasingOut) - 1);
  const double lastInBuffer = bounds.lastInBuffer;

  const auto key = [&](double k) { return RunKey<O, kKind>(w, c, s, k); };
  const double visibleBound = kKind == FootKind::Beside ? w.visibleDistance : w.visibleSquare;
  const double invisibleBound = kKind == FootKind::Beside ? w.invisibleDistance : w.invisibleSquare;
  // Each returns whether the span ended in its pixels.
  const auto invisible = [&](double x, double y) {
    if (x > y || !PastGuard(s, y)) {
      return false;
    }
    state.k = PastGuard(s, x) ? x : s.guardK;  // the first of them at or past the guard
    state.r = RowAt(s, state.k);
    return true;
  };
  const auto shell = [&](double x, double y) {
    if (x > y) {
      return false;
    }
    state.k = x - 1;
    state.r = RowAt(s, state.k);
    const double hitLimit = lastInBuffer < y ? lastInBuffer : y;
    if (RunPixelsInline<O, kKind>(w, c, s, FootKind::Unsure, y, hitLimit, state) ==
        RunStop::Ended) {
      return true;
    }
    return state.k < y;  // stopped at the buffer's far side once hit
  };
  // nearFirst: the pixels' distance grows along them, else it shrinks.
  const auto visible = [&](double x, double y, bool nearFirst) {
    if (x > y) {
      return false;
    }
    // Surely visible at both ends, and so between them (the distance moves one way).
    assert(key(x) < visibleBound && key(y) < visibleBound);
    state.hit = true;
    const double ka = x > firstInBuffer ? x : firstInBuffer;
    const double kb = y < lastInBuffer ? y : lastInBuffer;
    if (ka <= kb) {
      if (w.keptInPieces) {
        MergeVisibleInPieces<O, kKind>(w, c, s, ka, kb, nearFirst);
      } else {
        MergeVisible<O, kKind>(w, c, s, ka, kb);
      }
    }
    if (lastInBuffer < y) {  // hit: the rest, past the buffer's far side, changes nothing
      state.k = y;
      state.r = RowAt(s, y);
      return true;
    }
    return false;
  };
  const double visibleReach = ReachOf<O, kKind>(w, c, visibleBound);
  const double invisibleReach = ReachOf<O, kKind>(w, c, invisibleBound);
  // u = u0 + k: |e| beside the segment, step x (r - Q.N) past an end.
  const double endN =
      kKind == FootKind::PastA ? MinorOf<O>(w.g.ax, w.g.ay) : MinorOf<O>(w.g.bx, w.g.by);
  const double u0 = kKind == FootKind::Beside ? s.step * s.centreOffset : s.step * (row - endN);

  // Past an end, the pixels from lo to split - 1 near the end's N, and the rest move away from it.
  double split = lo;
  if (kKind != FootKind::Beside) {
    split = FirstWhere([&](double k) { return s.step * (RowAt(s, k) - endN) >= 0; }, lo, hi, -u0);
    const double a = FirstWhere([&](double k) { return !(key(k) >= invisibleBound); }, lo,
                                split - 1, -invisibleReach - u0);
    const double b = FirstWhere([&](double k) { return key(k) < visibleBound; }, a, split - 1,
                                -visibleReach - u0);
    if (invisible(lo, a - 1) || shell(a, b - 1) || visible(b, split - 1, false)) {
      return true;
    }
  }
  const double a =
      FirstWhere([&](double k) { return !(key(k) < visibleBound); }, split, hi, visibleReach - u0);
  const double b =
      FirstWhere([&](double k) { return key(k) >= invisibleBound; }, a, hi, invisibleReach - u0);
  if (visible(split, a - 1, true) || shell(a, b - 1) || invisible(b, hi)) {
    return true;
  }
  state.k = hi;
  state.r = RowAt(s, hi);
  return hi + 1 <= end;  // at a bound, not the run's end: ended
}

}  // namespace walk_engine
