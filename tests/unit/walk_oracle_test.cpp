// The module's walk against the oracle's, which shares no code with it: over seeded random
// segments in every orientation and both modes, the two must leave the same bytes in the buffer
// and its margins, poll for an abort as often and return the same answer. The module's walk may
// skip pixels that can change nothing, so its square roots must be among the oracle's, asked in
// the same order with the same answers. A failure prints the case that reproduces it.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/records.h"
#include "render/walk.h"
#include "tests/oracle/oracle.h"
#include "tests/support/bits.h"
#include "tests/unit/module_walk.h"
#include "tests/unit/multiply_tables.h"

namespace {

// Cases per run. A quick run by default where the build is slow (sanitisers, Wine); set
// VORLANE_WALK_CASES to run more (100000 for a long run).
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr int kDefaultCases = 3000;
#else
constexpr int kDefaultCases = 20000;
#endif
constexpr uint32_t kSeed = 0x5eed1e55;

int CaseCount() {
  const char* text = std::getenv("VORLANE_WALK_CASES");
  return text != nullptr ? std::atoi(text) : kDefaultCases;
}

// What one walk asked of its host: every square root's argument in order (bit patterns, so
// that -0 and 0 differ), the abort polls, and the poll that answers non-zero.
struct HostTrace {
  std::vector<uint64_t> roots;
  int abortCalls = 0;
  int abortAt = 0;  // 0: never
};
HostTrace trace;

double TracedSqrt(double value) {
  trace.roots.push_back(test_support::BitsOf(value));
  return std::sqrt(value);
}

// Whether every element of part appears in whole, in the same order.
bool IsSubsequence(const std::vector<uint64_t>& part, const std::vector<uint64_t>& whole) {
  size_t next = 0;
  for (uint64_t value : whole) {
    if (next < part.size() && part[next] == value) {
      ++next;
    }
  }
  return next == part.size();
}

int32_t TracedCheckAbort(EffectRef) {
  ++trace.abortCalls;
  return trace.abortCalls == trace.abortAt ? -77 : 0;
}

struct WalkCase {
  SegmentOrientation orientation;
  double ax, ay, bx, by;
  int32_t quality;
  double thickness;
  double softness;
  HostRatio aspect;
  int32_t width, height;  // the buffer the walk is shown
  int32_t padding;        // extra pixels per stored row
  bool bottomUp;
  Pixel8 inside, outside;
  uint32_t fillSeed;  // the buffer's starting bytes
  int abortAt;
  int32_t storedAlpha = -1;  // every stored pixel's alpha, or -1 for a mixed fill
};

std::string Describe(const WalkCase& c) {
  char text[512];
  std::snprintf(
      text, sizeof text,
      "orientation %d, A (%.17g, %.17g), B (%.17g, %.17g), quality %d, thickness "
      "%.17g, softness %.17g, aspect %d/%u, buffer %dx%d + %d padding%s, inside "
      "%d,%d,%d, outside %d,%d,%d, fill seed %" PRIu32 ", abort at poll %d, stored alpha %d",
      static_cast<int>(c.orientation), c.ax, c.ay, c.bx, c.by, c.quality, c.thickness, c.softness,
      c.aspect.num, c.aspect.den, c.width, c.height, c.padding, c.bottomUp ? ", bottom-up" : "",
      c.inside.red, c.inside.green, c.inside.blue, c.outside.red, c.outside.green, c.outside.blue,
      c.fillSeed, c.abortAt, c.storedAlpha);
  return text;
}

// The buffer with a margin of stored pixels on every side, so that a write outside it shows.
struct Store {
  static constexpr int32_t kMargin = 2;

  explicit Store(const WalkCase& c)
      : stride(c.width + c.padding + 2 * kMargin), rows(c.height + 2 * kMargin) {
    bytes.resize(static_cast<size_t>(stride) * rows * 4);
    std::mt19937 fill(c.fillSeed);
    // Half clear, half drawn already, many of them opaque as a band's core leaves them, so
    // that merges meet every kind of stored pixel, ties of alpha included.
    for (size_t i = 0; i < bytes.size(); i += 4) {
      const uint32_t kind = fill() % 4;
      for (size_t k = 0; k < 4; ++k) {
        bytes[i + k] = kind >= 2 ? static_cast<uint8_t>(fill()) : 0;
      }
      if (kind == 3) {
        bytes[i] = 255;  // Pixel8's alpha comes first
      }
      if (c.storedAlpha >= 0) {
        bytes[i] = static_cast<uint8_t>(c.storedAlpha);
      }
    }
    const int32_t firstRow = c.bottomUp ? rows - 1 - kMargin : kMargin;
    record.data = bytes.data() + (static_cast<size_t>(firstRow) * stride + kMargin) * 4;
    record.rowBytes = (c.bottomUp ? -4 : 4) * stride;
    record.width = c.width;
    record.height = c.height;
  }

  int32_t stride, rows;
  std::vector<uint8_t> bytes;
  PixelBuffer record{};
};

// The oracle's walk with the module's argument types.
int32_t OracleWalk(const HostInData* in, const uint8_t* table, double ax, double ay, double bx,
                   double by, int32_t quality, Pixel8 inside, Pixel8 outside, double thickness,
                   double softness, PixelBuffer* target, SegmentOrientation orientation) {
  return oracle::Walk(in, table, ax, ay, bx, by, quality, inside, outside, thickness, softness, 0,
                      target, orientation);
}

struct Outcome {
  int32_t result;
  HostTrace trace;
  std::vector<uint8_t> bytes;
};

template <class WalkFn>
Outcome Run(const WalkCase& c, WalkFn walk) {
  HostUtilityTable utility{};
  utility.sqrt = TracedSqrt;
  HostInData in{};
  in.utility = &utility;
  in.checkAbort = TracedCheckAbort;
  in.pixelAspect = c.aspect;
  trace = HostTrace{};
  trace.abortAt = c.abortAt;
  Store store(c);
  const int32_t result =
      walk(&in, RoundedMultiplyTable().data(), c.ax, c.ay, c.bx, c.by, c.quality, c.inside,
           c.outside, c.thickness, c.softness, &store.record, c.orientation);
  return {result, trace, std::move(store.bytes)};
}

double Uniform(std::mt19937& random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

// A coordinate near the buffer, sometimes a whole or half pixel, so that roundings tie.
double Coordinate(std::mt19937& random, int32_t extent) {
  const double c = Uniform(random, -12.0, extent + 12.0);
  switch (random() % 4) {
    case 0:
      return static_cast<double>(static_cast<int32_t>(c));
    case 1:
      return static_cast<double>(static_cast<int32_t>(c)) + 0.5;
    default:
      return c;
  }
}

// A and B ordered for the orientation, as the segment's drawing orders them, for the segment
// from (x0, y0) to (x1, y1).
void SetEnds(WalkCase& c, double x0, double y0, double x1, double y1) {
  const oracle::Oriented drawn = oracle::ChooseOrientation(x1 - x0, y1 - y0);
  c.orientation = static_cast<SegmentOrientation>(drawn.orientation);
  c.ax = drawn.startsAtP1 ? x1 : x0;
  c.ay = drawn.startsAtP1 ? y1 : y0;
  c.bx = drawn.startsAtP1 ? x0 : x1;
  c.by = drawn.startsAtP1 ? y0 : y1;
}

// A segment anywhere over c's buffer and up to margin pixels past its sides.
void SetEndsOverTheBuffer(WalkCase& c, std::mt19937& random, double margin) {
  const double x0 = Uniform(random, -margin, c.width + margin);
  const double y0 = Uniform(random, -margin, c.height + margin);
  const double x1 = Uniform(random, -margin, c.width + margin);
  const double y1 = Uniform(random, -margin, c.height + margin);
  SetEnds(c, x0, y0, x1, y1);
}

WalkCase RandomCase(std::mt19937& random) {
  WalkCase c{};
  c.width = 1 + static_cast<int32_t>(random() % 60);
  c.height = 1 + static_cast<int32_t>(random() % 60);
  c.padding = static_cast<int32_t>(random() % 3);
  c.bottomUp = random() % 2 == 0;
  double x0 = Coordinate(random, c.width);
  double y0 = Coordinate(random, c.height);
  double x1 = Coordinate(random, c.width);
  double y1 = Coordinate(random, c.height);
  switch (random() % 8) {
    case 0:  // level
      y1 = y0;
      break;
    case 1:  // upright
      x1 = x0;
      break;
    case 2:  // a diagonal, on the boundary between two orientations
      y1 = y0 + (random() % 2 == 0 ? x1 - x0 : x0 - x1);
      break;
    case 3:  // a point
      x1 = x0;
      y1 = y0;
      break;
    default:
      break;
  }
  SetEnds(c, x0, y0, x1, y1);

  c.quality = random() % 4 == 0 ? 0 : 1;
  switch (random() % 4) {
    case 0:
      c.thickness = Uniform(random, 0.0, 1.0);
      break;
    case 1:
      c.thickness = Uniform(random, 1.0, 4.0);
      break;
    case 2:
      c.thickness = static_cast<double>(random() % 12);
      break;
    default:
      c.thickness = Uniform(random, 4.0, 24.0);
      break;
  }
  const double softnesses[] = {0.0, 1.0, 0.5, Uniform(random, 0.0, 1.0)};
  c.softness = softnesses[random() % 4];
  const HostRatio aspects[] = {{1, 1}, {2, 1}, {1, 2}, {10, 11}, {4, 3}, {59, 54}};
  c.aspect = aspects[random() % 6];
  auto colour = [&random] {
    return Pixel8{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                  static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
  };
  c.inside = colour();
  c.outside = colour();
  c.fillSeed = static_cast<uint32_t>(random());
  c.abortAt = random() % 16 == 0 ? 1 + static_cast<int>(random() % 8) : 0;
  return c;
}

// Square roots asked for by the module's walks and by the oracle's compared so far.
struct RootTally {
  size_t fast = 0;
  size_t oracle = 0;
};

testing::AssertionResult SameWalk(const WalkCase& c, RootTally& tally) {
  const Outcome fast = Run(c, ModuleWalk);
  const Outcome expected = Run(c, OracleWalk);
  tally.fast += fast.trace.roots.size();
  tally.oracle += expected.trace.roots.size();
  const char* differs = nullptr;
  if (fast.result != expected.result) {
    differs = "the result";
  } else if (fast.trace.abortCalls != expected.trace.abortCalls) {
    differs = "the abort polls";
  } else if (fast.bytes != expected.bytes) {
    differs = "the buffer's bytes";
  } else if (!IsSubsequence(fast.trace.roots, expected.trace.roots)) {
    differs = "the square roots asked for";
  }
  if (differs == nullptr) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << differs << " differ (result " << fast.result << " vs " << expected.result << ", "
         << fast.trace.roots.size() << " vs " << expected.trace.roots.size() << " roots, "
         << fast.trace.abortCalls << " vs " << expected.trace.abortCalls
         << " polls) for: " << Describe(c);
}

TEST(FastWalk, MatchesTheOracleOverSeededSegments) {
  std::mt19937 random(kSeed);
  const int cases = CaseCount();
  int orientations[4] = {0, 0, 0, 0};
  int draft = 0;
  RootTally roots;
  for (int i = 0; i < cases; ++i) {
    const WalkCase c = RandomCase(random);
    ++orientations[c.orientation];
    draft += c.quality == 1 ? 0 : 1;
    ASSERT_TRUE(SameWalk(c, roots)) << "case " << i << " of seed " << kSeed;
  }
  // The skipping is in force: most segments reach past the buffer or far from their band.
  EXPECT_LT(roots.fast * 2, roots.oracle);
  // The seed reaches every orientation in both modes.
  for (int count : orientations) {
    EXPECT_GT(count, cases / 10);
  }
  EXPECT_GT(draft, cases / 10);
  EXPECT_GT(cases - draft, cases / 2);
}

// Pixels far from square, up to the four to one the ring still draws, where a thin band's
// perpendicular scale along N exceeds two and its furthest offset falls below the centre
// pixel's half.
TEST(FastWalk, MatchesTheOracleForNarrowAndWidePixels) {
  std::mt19937 random(kSeed + 2);
  const HostRatio aspects[] = {{4, 1}, {1, 4}, {3, 1}, {1, 3}, {7, 2}, {2, 7}};
  RootTally roots;
  const int cases = CaseCount() / 4;
  for (int i = 0; i < cases; ++i) {
    WalkCase c = RandomCase(random);
    c.aspect = aspects[random() % 6];
    ASSERT_TRUE(SameWalk(c, roots)) << "case " << i << " of seed " << kSeed + 2;
  }
}

// Walks far from the origin, where no shortcut that needs its coordinates modest applies: the
// segments moved past 2^21 along either axis or both, away from the buffer, whose pixels they
// then never reach; their passes must still end and poll where the oracle's do.
TEST(FastWalk, MatchesTheOracleFarFromTheOrigin) {
  std::mt19937 random(kSeed + 3);
  const double shifts[][2] = {{0x1p21, 0}, {0, -0x1p21}, {-0x1p22, 0x1p22}, {3e6, -5e6}};
  RootTally roots;
  const int cases = CaseCount() / 8;
  for (int i = 0; i < cases; ++i) {
    WalkCase c = RandomCase(random);
    const double* shift = shifts[random() % 4];
    c.ax += shift[0];
    c.bx += shift[0];
    c.ay += shift[1];
    c.by += shift[1];
    ASSERT_TRUE(SameWalk(c, roots)) << "case " << i << " of seed " << kSeed + 3;
  }
}

// Hand-made walks at edges the seeded ones rarely reach, each over several fillings of the
// buffer so that the pixel that matters is clear in some of them.
TEST(FastWalk, MatchesTheOracleAtHandMadeEdges) {
  struct Edge {
    const char* what;
    double x0, y0, x1, y1;
    double thickness, softness;
    HostRatio aspect;
  };
  const Edge edges[] = {
      // Outer radius 2.95 and the far bound's widest margin (aspect 4): row 23 lies 2.94803
      // from the line, inside the outer radius by enough for alpha 1 (0.00197 x 255 rounds
      // up), and within the far bound's margin of it.
      {"a faint pixel within the far bound's margin", 2, 20.05197, 30, 20.05197, 4.9, 0, {4, 1}},
  };
  RootTally roots;
  for (const Edge& edge : edges) {
    WalkCase c{};
    SetEnds(c, edge.x0, edge.y0, edge.x1, edge.y1);
    c.quality = 1;
    c.thickness = edge.thickness;
    c.softness = edge.softness;
    c.aspect = edge.aspect;
    c.width = 40;
    c.height = 40;
    c.inside = {255, 200, 10, 30};
    c.outside = {255, 20, 220, 90};
    for (uint32_t fill = 1; fill <= 8; ++fill) {
      c.fillSeed = fill;
      ASSERT_TRUE(SameWalk(c, roots)) << edge.what;
    }
  }
}

// Walks that run far: long segments and a thick band over a large buffer, fewer of them.
TEST(FastWalk, MatchesTheOracleOnLongThickSegments) {
  std::mt19937 random(kSeed + 1);
  RootTally roots;
  // Enough cases that a pixel lands in the thin shell between the visible and invisible bounds
  // of a run taken in bulk (case 127 here has one).
  for (int i = 0; i < 160; ++i) {
    WalkCase c = RandomCase(random);
    c.width = 200 + static_cast<int32_t>(random() % 100);
    c.height = 150 + static_cast<int32_t>(random() % 100);
    SetEndsOverTheBuffer(c, random, 20);
    c.thickness = Uniform(random, 0.5, 60.0);
    c.abortAt = 0;
    ASSERT_TRUE(SameWalk(c, roots)) << "case " << i;
  }
}

TEST(FastWalk, MatchesTheOracleOverOneStoredAlpha) {
  std::mt19937 random(kSeed + 2);
  RootTally roots;
  // Bands so wide that their visible pixels are judged sixteen at a time by the stored alphas,
  // over one stored alpha that the alphas of a piece straddle where it nears an end, so that a
  // piece judged by any pixel but its brightest is kept where it must be merged.
  for (int i = 0; i < 6; ++i) {
    WalkCase c = RandomCase(random);
    c.width = 120 + static_cast<int32_t>(random() % 60);
    c.height = 90 + static_cast<int32_t>(random() % 60);
    SetEndsOverTheBuffer(c, random, 0);
    c.quality = 1;
    c.thickness = Uniform(random, 520, 600);
    c.softness = 1;
    c.aspect = {1, 1};
    c.storedAlpha = 200 + static_cast<int32_t>(random() % 40);
    c.abortAt = 0;
    ASSERT_TRUE(SameWalk(c, roots)) << "case " << i;
  }
}

}  // namespace
