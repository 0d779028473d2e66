// The host's composite over whole buffers, four pixels at a time where it can, against the
// straight-alpha rule written out here, pixel by pixel, over seeded pixels of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "harness/exact_quotient.h"
#include "harness/pixel_ops.h"
#include "host/records.h"

namespace {

constexpr uint32_t kSeed = 0xc0a1e5ce;

// rnd(n, d) = (2n + d) div 2d; source over destination, colours at most 255.
Pixel8 StraightOver(Pixel8 s, Pixel8 d) {
  if (s.alpha == 0) {
    return d;
  }
  auto rnd = [](uint32_t n, uint32_t den) { return (2 * n + den) / (2 * den); };
  const uint32_t as = s.alpha;
  const uint32_t ad = d.alpha;
  const uint32_t a = as + rnd(ad * (255 - as), 255);
  auto channel = [&](uint32_t cs, uint32_t cd) {
    return static_cast<uint8_t>(
        std::min<uint32_t>(rnd(cs * as * 255 + cd * ad * (255 - as), 255 * a), 255));
  };
  return Pixel8{static_cast<uint8_t>(a), channel(s.red, d.red), channel(s.green, d.green),
                channel(s.blue, d.blue)};
}

struct Image {
  Image(int32_t width, int32_t height, int32_t padding)
      : stride(width + padding), pixels(static_cast<size_t>(stride) * height) {
    record.data = reinterpret_cast<uint8_t*>(pixels.data());
    record.rowBytes = 4 * stride;
    record.width = width;
    record.height = height;
  }
  int32_t stride;
  std::vector<Pixel8> pixels;
  PixelBuffer record{};
};

// Runs of transparent, opaque and partly transparent pixels, as a drawn ring leaves them, so
// that groups of four meet every mixture.
Pixel8 RandomPixel(std::mt19937& random, uint32_t kind) {
  Pixel8 p{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
           static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
  if (kind == 0) {
    p.alpha = 0;
  } else if (kind == 1) {
    p.alpha = 255;
  }
  return p;
}

TEST(HarnessComposite, BuffersCompositeAsTheRuleSaysForEveryPixel) {
  std::mt19937 random(kSeed);
  for (int round = 0; round < 200; ++round) {
    const int32_t width = 1 + static_cast<int32_t>(random() % 37);
    const int32_t height = 1 + static_cast<int32_t>(random() % 9);
    Image source(width, height, static_cast<int32_t>(random() % 3));
    Image destination(width + static_cast<int32_t>(random() % 3), height,
                      static_cast<int32_t>(random() % 3));
    uint32_t kind = 0;
    for (Pixel8& p : source.pixels) {
      if (random() % 5 == 0) {
        kind = random() % 3;
      }
      p = RandomPixel(random, kind);
    }
    for (Pixel8& p : destination.pixels) {
      p = RandomPixel(random, random() % 3);
    }
    const HostRect rect{static_cast<int16_t>(random() % 3), static_cast<int16_t>(random() % 5),
                        static_cast<int16_t>(height - static_cast<int32_t>(random() % 2)),
                        static_cast<int16_t>(width + 2 - static_cast<int32_t>(random() % 5))};
    std::vector<Pixel8> expected = destination.pixels;
    for (int32_t y = std::max<int32_t>(rect.top, 0); y < std::min<int32_t>(rect.bottom, height);
         ++y) {
      for (int32_t x = std::max<int32_t>(rect.left, 0); x < std::min<int32_t>(rect.right, width);
           ++x) {
        Pixel8& e = expected[static_cast<size_t>(y) * destination.stride + x];
        e = StraightOver(source.pixels[static_cast<size_t>(y) * source.stride + x], e);
      }
    }
    harness::CompositePixels(source.record, destination.record, rect);
    ASSERT_EQ(
        std::memcmp(destination.pixels.data(), expected.data(), expected.size() * sizeof(Pixel8)),
        0)
        << "round " << round << " of seed " << kSeed << ": " << width << "x" << height;
  }
}

// Every pair of source and destination alpha, each with seeded colours and the colour
// extremes, through the four-at-a-time path (a row of 4 x 256 pixels per source alpha).
TEST(HarnessComposite, EveryPairOfAlphasCompositesAsTheRuleSays) {
  std::mt19937 random(kSeed + 1);
  for (int as = 0; as < 256; ++as) {
    Image source(4 * 256, 1, 0);
    Image destination(4 * 256, 1, 0);
    for (int i = 0; i < 4 * 256; ++i) {
      const uint8_t extreme = (i & 1) != 0 ? 255 : 0;
      const bool plain = i % 4 == 3;
      source.pixels[i] =
          Pixel8{static_cast<uint8_t>(as), plain ? extreme : static_cast<uint8_t>(random()),
                 plain ? extreme : static_cast<uint8_t>(random()),
                 plain ? extreme : static_cast<uint8_t>(random())};
      destination.pixels[i] =
          Pixel8{static_cast<uint8_t>(i / 4), static_cast<uint8_t>(random()),
                 static_cast<uint8_t>(random()),
                 plain ? static_cast<uint8_t>(255 - extreme) : static_cast<uint8_t>(random())};
    }
    std::vector<Pixel8> expected = destination.pixels;
    for (int i = 0; i < 4 * 256; ++i) {
      expected[i] = StraightOver(source.pixels[i], expected[i]);
    }
    harness::CompositePixels(source.record, destination.record, HostRect{0, 0, 1, 4 * 256});
    for (int i = 0; i < 4 * 256; ++i) {
      ASSERT_EQ(std::memcmp(&destination.pixels[i], &expected[i], sizeof(Pixel8)), 0)
          << "source alpha " << as << ", destination alpha " << i / 4 << ", pixel " << i;
    }
  }
}

// The division by reciprocal on every composite denominator, 510 a, at each whole quotient and
// one either side of it, where a rounding would show, and on seeded numerators between.
TEST(HarnessComposite, DivisionByReciprocalIsExactAtEveryWholeQuotient) {
  std::mt19937 random(kSeed + 2);
  for (uint32_t a = 1; a <= 255; ++a) {
    const uint32_t d = 510 * a;
    std::vector<uint32_t> numerators;
    for (uint32_t k = 0; k <= 256 && k * d < (1u << 27); ++k) {
      for (uint32_t n : {k * d - 1, k * d, k * d + 1}) {
        if (n < (1u << 27) && n / d < 256) {
          numerators.push_back(n);
        }
      }
    }
    for (int i = 0; i < 1000; ++i) {
      numerators.push_back(static_cast<uint32_t>(random() % (256 * d)));
    }
    const __m128d reciprocal = _mm_set1_pd(1.0 / d);
    for (uint32_t n : numerators) {
      const __m128d quotient =
          harness::QuotientForTruncation(_mm_set1_pd(static_cast<double>(n)), reciprocal);
      ASSERT_EQ(_mm_cvttsd_si32(quotient), static_cast<int>(n / d)) << n << " div " << d;
    }
  }
}

}  // namespace
