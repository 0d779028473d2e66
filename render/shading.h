// The band's cross-section: a distance from the segment becomes an alpha and a mix between the
// inside and outside colours, and the result is merged so that the most opaque value wins.
// The walk shades and merges through the parts of them defined here inline: the alpha first
// (RampAlpha), and the mix and merge only for a pixel the stored one does not keep.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "host/records.h"
#include "mathutil/round.h"
#include "render/shade_counter.h"

// The cross-section for one thickness and softness, computed once per walk so that the
// per-pixel work has no division and no branch on the thickness.
struct RingProfile {
  double mixScale;     // distance to mix fraction: 2 / T, 0 when T is 0
  double innerRadius;  // below it alpha is maxAlpha
  double outerRadius;  // at and beyond it alpha is 0
  double fallSlope;    // fraction of maxAlpha lost per unit of distance in between
  uint8_t maxAlpha;    // alpha of the core
  double mixContrast;  // at most 1: pulls the mix index toward 127 for thin rings
};

// thickness >= 0 in pixels (aspect-corrected units), 0 <= softness <= 1.
RingProfile MakeRingProfile(double thickness, double softness);

struct PixelShade {
  uint8_t alpha;  // 0: not drawn
  uint8_t mix;    // 0 the inside colour, 255 the outside colour
};

// The profile's alpha rule with what it tests worked out: a walk keeps one for all its pixels.
struct AlphaRamp {
  // Below it a distance >= 0 lies in the core: innerRadius, or for a zero inner radius the
  // smallest positive double, so that d == 0 || d < innerRadius is one comparison.
  double coreBelow;
  double innerRadius;
  double outerRadius;
  double fallSlope;
  double maxAlpha;  // as a double
  uint8_t maxAlphaByte;
};

inline AlphaRamp MakeAlphaRamp(const RingProfile& profile) {
  AlphaRamp ramp;
  ramp.coreBelow =
      profile.innerRadius > 0 ? profile.innerRadius : std::numeric_limits<double>::denorm_min();
  ramp.innerRadius = profile.innerRadius;
  ramp.outerRadius = profile.outerRadius;
  ramp.fallSlope = profile.fallSlope;
  ramp.maxAlpha = static_cast<double>(profile.maxAlpha);
  ramp.maxAlphaByte = profile.maxAlpha;
  return ramp;
}

// Pure: the alpha of a pixel at distance d >= 0. The walk asks for it first: an invisible
// pixel, or one that a more opaque stored pixel keeps, needs no mix.
// kBelowOuter: d is known to lie below the outer radius.
template <bool kBelowOuter = false>
inline uint8_t RampAlpha(double d, const AlphaRamp& ramp) {
  VORLANE_COUNT_SHADE();  // empty except in the benchmark's counting build
  // d == 0 is core too, so that a zero-width core (innerRadius 0) still draws its centre line.
  if (d < ramp.coreBelow) {
    return ramp.maxAlphaByte;
  }
  if (!kBelowOuter && __builtin_expect(d >= ramp.outerRadius, 0)) {  // where spans end
    return 0;
  }
  // Between the radii the value lies in [0, maxAlpha], give or take a rounding.
  return static_cast<uint8_t>(
      RoundShadeValue((1 - (d - ramp.innerRadius) * ramp.fallSlope) * ramp.maxAlpha));
}

// Pure: the alpha of a pixel at distance d >= 0.
inline uint8_t ShadeAlpha(double d, const RingProfile& profile) {
  return RampAlpha(d, MakeAlphaRamp(profile));
}

// Pure: the mix fraction of a pixel at distance d >= 0 as an index before the contrast, 0 to 255.
inline uint8_t MixBeforeContrast(double d, const RingProfile& profile) {
  double q = profile.mixScale * d;
  if (__builtin_expect(q > 1, 0)) {  // the outer part of a band only: the rest falls through
    q = 1;
  }
  return static_cast<uint8_t>(RoundShadeValue(q * 255));  // q lies in [0, 1]
}

// Pure: the colour-mix index for the index c before the contrast.
inline uint8_t ContrastMix(uint8_t c, double mixContrast) {
  // At full contrast (c - 127) x 1 + 127 is c itself: no second rounding.
  if (mixContrast == 1) {
    return c;
  }
  return static_cast<uint8_t>(RoundDouble(static_cast<double>(c - 127) * mixContrast) + 127);
}

// Pure: the colour-mix index of a pixel at distance d >= 0.
inline uint8_t ShadeMix(double d, const RingProfile& profile) {
  return ContrastMix(MixBeforeContrast(d, profile), profile.mixContrast);
}

// Pure: the shade of a pixel at this distance (its absolute value is used).
inline PixelShade ShadePixel(double distance, const RingProfile& profile) {
  const double d = std::fabs(distance);
  PixelShade shade;
  shade.alpha = ShadeAlpha(d, profile);
  shade.mix = ShadeMix(d, profile);
  return shade;
}

namespace shading_detail {
// i x (255 - m) / 255 + o x m / 255 by two table reads; the table keeps the sum within a byte.
inline uint8_t MixChannel(uint8_t i, uint8_t o, uint8_t m, const uint8_t* table) {
  return static_cast<uint8_t>(table[i * 256 + (255 - m)] + table[o * 256 + m]);
}
}  // namespace shading_detail

// The one rule of the merge that needs no colour: a stored pixel more opaque than the new
// alpha keeps what it holds.
inline bool StoredKeeps(uint8_t stored, uint8_t alpha) {
  return stored > alpha;
}

// A pixel's four bytes as one word: alpha in the low byte.
inline uint32_t PixelWord(Pixel8 p) {
  static_assert(sizeof(Pixel8) == 4 && offsetof(Pixel8, alpha) == 0, "alpha is the low byte");
  uint32_t word;
  std::memcpy(&word, &p, sizeof word);
  return word;
}

// Summed red, green and blue distance between two pixel words: the tie-break's measure. One
// SSE2 sum of absolute byte differences over the three colour bytes, exact in integers.
inline int32_t ColourDistance(uint32_t a, uint32_t b) {
  constexpr uint32_t kColourBytes = 0xffffff00u;
  const __m128i sums = _mm_sad_epu8(_mm_cvtsi32_si128(static_cast<int32_t>(a & kColourBytes)),
                                    _mm_cvtsi32_si128(static_cast<int32_t>(b & kColourBytes)));
  return _mm_cvtsi128_si32(sums);
}

// Summed red, green and blue distance of p from the inside colour.
inline int32_t DistanceToInside(Pixel8 p, Pixel8 inside) {
  return ColourDistance(PixelWord(p), PixelWord(inside));
}

// The inside and outside colours mixed by index mix (0 the inside colour, 255 the outside),
// with alpha 0. Only the colours' red, green and blue are read. table is the host's
// MultiplyTable (row a, column b at a x 256 + b).
inline Pixel8 MixColours(Pixel8 inside, Pixel8 outside, uint8_t mix, const uint8_t* table) {
  using namespace shading_detail;
  Pixel8 mixed;
  mixed.alpha = 0;
  mixed.red = MixChannel(inside.red, outside.red, mix, table);
  mixed.green = MixChannel(inside.green, outside.green, mix, table);
  mixed.blue = MixChannel(inside.blue, outside.blue, mix, table);
  return mixed;
}

// The merge once StoredKeeps(stored, alpha) has said no: a more opaque value replaces the pixel,
// an equally opaque one only when strictly nearer the inside colour (nearness: mixed's distance
// from it). mixed and inside are pixel words, mixed with alpha 0; nearness and inside are read
// only for the tie-break. A write replaces all four bytes; colours are never blended. Returns
// whether it wrote.
inline bool MergeUnkept(Pixel8* pixel, uint8_t stored, uint8_t alpha, uint32_t mixed,
                        const int32_t& nearness, const uint32_t& inside) {
  const uint32_t word = mixed | alpha;
  if (__builtin_expect(stored < alpha, 1)) {  // the tie-break reads nothing more
    std::memcpy(pixel, &word, sizeof word);
    return true;
  }
  uint32_t old;
  std::memcpy(&old, pixel, sizeof old);
  if (nearness < ColourDistance(old, inside)) {
    std::memcpy(pixel, &word, sizeof word);
    return true;
  }
  return false;
}

// Merges the mix of the two colours with this alpha into *pixel, so that the most opaque value
// wins. alpha is non-zero and the pixel inside its buffer (the walk checks both).
inline void MergePixel(Pixel8* pixel, uint8_t alpha, uint8_t mix, Pixel8 inside, Pixel8 outside,
                       const uint8_t* table) {
  const uint8_t stored = pixel->alpha;
  if (StoredKeeps(stored, alpha)) {  // the common case under a more opaque band
    return;
  }
  const Pixel8 mixed = MixColours(inside, outside, mix, table);
  const int32_t nearness = DistanceToInside(mixed, inside);
  const uint32_t insideWord = PixelWord(inside);
  MergeUnkept(pixel, stored, alpha, PixelWord(mixed), nearness, insideWord);
}

// The mixed colour of each mix index, for the ring's colours and the host's MultiplyTable, which
// is constant while a frame is drawn. A walk merges far more pixels than there are indices.
struct MixPalette {
  bool mixed;            // whether the colours and nearnesses hold table's mixes
  const uint8_t* table;  // the table they were mixed from
  Pixel8 inside;
  Pixel8 outside;
  uint32_t insideWord;
  const uint8_t* contrast;  // by the mix index before the contrast: the colour-mix index
  uint32_t colour[256];     // by colour-mix index: pixel words, alpha 0
  int32_t nearness[256];    // each colour's DistanceToInside
  // The same by the index before the contrast, so that a shaded pixel reads its colour in one
  // step: shadeColour[i] is colour[contrast[i]].
  uint32_t shadeColour[256];
  int32_t shadeNearness[256];
};

// For a ring drawn in these colours, whose contrast maps each mix index before the contrast to
// its colour-mix index (256 entries, kept by the caller while the ring is drawn): no table yet.
inline void StartPalette(MixPalette& palette, Pixel8 inside, Pixel8 outside,
                         const uint8_t* contrast) {
  palette.mixed = false;
  palette.table = nullptr;
  palette.inside = inside;
  palette.outside = outside;
  palette.insideWord = PixelWord(inside);
  palette.contrast = contrast;
}

namespace shading_detail {
// The sixteen bytes of v in reverse order.
inline __m128i ReverseBytes(__m128i v) {
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

// One channel of mixes m to m + 15: MixChannel's two reads, row i at 255 - m and row o at m,
// are row i read backward and row o read forward, added byte by byte.
inline __m128i MixedChannels(const uint8_t* table, uint8_t i, uint8_t o, int32_t m) {
  const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i * 256 + 240 - m));
  const __m128i out = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + o * 256 + m));
  return _mm_add_epi8(ReverseBytes(in), out);
}

// Whether the 256 bytes of map are 0 to 255 in order, sixteen at a time.
inline bool IsIdentity(const uint8_t* map) {
  __m128i expected = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m128i same = _mm_set1_epi8(-1);
  for (int32_t i = 0; i < 256; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + i));
    same = _mm_and_si128(same, _mm_cmpeq_epi8(bytes, expected));
    expected = _mm_add_epi8(expected, _mm_set1_epi8(16));
  }
  return _mm_movemask_epi8(same) == 0xffff;
}

// |a - b| byte by byte.
inline __m128i ByteDistance(__m128i a, __m128i b) {
  return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}
}  // namespace shading_detail

// The palette mixed from this table: a walk handed a table at another address than the last
// one mixes every index again, sixteen at a time, as MixColours and DistanceToInside would one
// by one.
inline const MixPalette& TablePalette(MixPalette& palette, const uint8_t* table) {
  using namespace shading_detail;
  if (palette.mixed && palette.table == table) {
    return palette;
  }
  palette.mixed = true;
  palette.table = table;
  const Pixel8 in = palette.inside;
  const Pixel8 out = palette.outside;
  const __m128i zero = _mm_setzero_si128();
  for (int32_t m = 0; m < 256; m += 16) {
    const __m128i red = MixedChannels(table, in.red, out.red, m);
    const __m128i green = MixedChannels(table, in.green, out.green, m);
    const __m128i blue = MixedChannels(table, in.blue, out.blue, m);
    // Pixel words, alpha 0 in the low byte, then red, green and blue.
    const __m128i zeroRed[2] = {_mm_unpacklo_epi8(zero, red), _mm_unpackhi_epi8(zero, red)};
    const __m128i greenBlue[2] = {_mm_unpacklo_epi8(green, blue), _mm_unpackhi_epi8(green, blue)};
    // Each colour's distance from the inside colour, summed in 16 bits (at most 3 x 255).
    const __m128i redFar = ByteDistance(red, _mm_set1_epi8(static_cast<char>(in.red)));
    const __m128i greenFar = ByteDistance(green, _mm_set1_epi8(static_cast<char>(in.green)));
    const __m128i blueFar = ByteDistance(blue, _mm_set1_epi8(static_cast<char>(in.blue)));
    const __m128i far[2] = {_mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(redFar, zero),
                                                        _mm_unpacklo_epi8(greenFar, zero)),
                                          _mm_unpacklo_epi8(blueFar, zero)),
                            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(redFar, zero),
                                                        _mm_unpackhi_epi8(greenFar, zero)),
                                          _mm_unpackhi_epi8(blueFar, zero))};
    for (int32_t half = 0; half < 2; ++half) {
      const int32_t first = m + 8 * half;
      __m128i* colour = reinterpret_cast<__m128i*>(palette.colour + first);
      __m128i* nearness = reinterpret_cast<__m128i*>(palette.nearness + first);
      _mm_storeu_si128(colour, _mm_unpacklo_epi16(zeroRed[half], greenBlue[half]));
      _mm_storeu_si128(colour + 1, _mm_unpackhi_epi16(zeroRed[half], greenBlue[half]));
      _mm_storeu_si128(nearness, _mm_unpacklo_epi16(far[half], zero));
      _mm_storeu_si128(nearness + 1, _mm_unpackhi_epi16(far[half], zero));
    }
  }
  if (IsIdentity(palette.contrast)) {  // full contrast: each index is its own colour-mix index
    std::memcpy(palette.shadeColour, palette.colour, sizeof palette.colour);
    std::memcpy(palette.shadeNearness, palette.nearness, sizeof palette.nearness);
    return palette;
  }
  for (int32_t i = 0; i < 256; ++i) {
    palette.shadeColour[i] = palette.colour[palette.contrast[i]];
    palette.shadeNearness[i] = palette.nearness[palette.contrast[i]];
  }
  return palette;
}

// MergePixel through the palette, for a pixel whose stored alpha does not keep it: the same
// bytes without the table reads.
inline void MergeFromPalette(const MixPalette& palette, Pixel8* pixel, uint8_t stored,
                             uint8_t alpha, uint8_t mix) {
  MergeUnkept(pixel, stored, alpha, palette.colour[mix], palette.nearness[mix], palette.insideWord);
}

// The same for a pixel shaded with this mix index, taken before the contrast.
inline bool MergeShadeIndex(const MixPalette& palette, Pixel8* pixel, uint8_t stored, uint8_t alpha,
                            uint8_t index) {
  return MergeUnkept(pixel, stored, alpha, palette.shadeColour[index], palette.shadeNearness[index],
                     palette.insideWord);
}
