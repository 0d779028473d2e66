// A column's sure ranges keep their promise: every offset e they call beside, past A or past B
// lies so by at least half the sure margin under the rules' endpoint tests, worked here in long
// double from the rules' formulas (F = P + (kFootX ox, kFootY oy), turned over for e <= 0, with
// ox = d x uy x invAspect, oy = d x ux and d = |e| x q); and a column called beside as a whole
// is beside at every offset its spans can visit. Seeded segments in every orientation, many of
// them nearly level or upright, so that the two lanes of a pair cross far apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "render/walk_profile.h"
#include "render/walk_sure_ranges.h"
#include "tests/oracle/oracle.h"

namespace {

constexpr long double kTolerance = -1e-9L;    // a difference passes from here on
constexpr long double kHalfMargin = 0.5e-6L;  // the room a sure answer must leave

double Root(double x) {
  return std::sqrt(x);
}

struct Segment {
  double ax, ay, bx, by;
  double aspect;
  double thickness;
};

// The four endpoint test differences of the pixel at offset e in column m, whose segment point
// lies at N = n: (B lanes) kEndTestX (F.x - B.x), F.y - B.y, (A lanes) kEndTestX (A.x - F.x),
// A.y - F.y.
struct Differences {
  long double b[2];
  long double a[2];
};

template <class O>
Differences DifferencesAt(const walk_engine::WalkGeometry& g, const Segment& s, int32_t m, double n,
                          double e) {
  const long double ux = g.ux;
  const long double uy = g.uy;
  const long double aspect = s.aspect;
  const long double invAspect = 1 / static_cast<long double>(s.aspect);
  const long double le = e;
  const long double q = O::kMajorIsX ? ux : aspect * uy;
  const long double d = std::fabs(le) * q;
  const long double ox = d * uy * invAspect;
  const long double oy = d * ux;
  const int side = e > 0 ? 1 : -1;
  const long double row = static_cast<long double>(n) + le;
  const long double px = O::kMajorIsX ? static_cast<long double>(m) : row;
  const long double py = O::kMajorIsX ? row : static_cast<long double>(m);
  const long double fx = px + side * O::kFootX * ox;
  const long double fy = py + side * O::kFootY * oy;
  const long double ex = O::kEndTestX;
  return {{ex * (fx - s.bx), fy - s.by}, {ex * (s.ax - fx), s.ay - fy}};
}

bool SurelyPasses(const long double (&pair)[2]) {
  return pair[0] >= kTolerance + kHalfMargin && pair[1] >= kTolerance + kHalfMargin;
}

bool SurelyFails(const long double (&pair)[2]) {
  return std::min(pair[0], pair[1]) <= kTolerance - kHalfMargin;
}

std::string Describe(const Segment& s, int32_t m, double n, double e, const char* what) {
  char text[320];
  std::snprintf(text, sizeof text,
                "%s at e %.17g in column %d (n %.17g): A (%.17g, %.17g), B (%.17g, %.17g), aspect "
                "%.17g, thickness %.17g",
                what, e, m, n, s.ax, s.ay, s.bx, s.by, s.aspect, s.thickness);
  return text;
}

struct Tally {
  int planned = 0;
  int sureOffsets = 0;
  int wholeColumns = 0;
};

// Checks every planned column within a few columns of the segment.
template <class O>
testing::AssertionResult KeepsItsPromises(const Segment& s, Tally& tally) {
  using namespace walk_engine;
  const WalkProfile profile = MakeWalkProfile(s.thickness, 0.5, s.aspect, 1, {}, {});
  const OrientedSegment oriented{SegmentOrientation{}, s.ax, s.ay, s.bx, s.by};
  Walk w{};
  MakeWalkGeometry<O>(w.g, Root, oriented,
                      {profile.thickness, profile.farBound, s.aspect, 1 / s.aspect});
  w.a = _mm_set_pd(s.ay, s.ax);
  w.b = _mm_set_pd(s.by, s.bx);
  SureSlopes sure;
  MakeSureSlopes<O>(sure, w.g, s.aspect, 1 / s.aspect, profile.farBound);
  if (!sure.usable) {
    return testing::AssertionSuccess();
  }
  const double aM = O::kMajorIsX ? s.ax : s.ay;
  const double aN = O::kMajorIsX ? s.ay : s.ax;
  const double bM = O::kMajorIsX ? s.bx : s.by;
  const double bN = O::kMajorIsX ? s.by : s.bx;
  const double slope = (bN - aN) / (bM - aM);
  const double q = O::kMajorIsX ? w.g.ux : s.aspect * w.g.uy;
  // A span visits offsets up to where d reaches the far bound; the centre pixel lies within a
  // half of the segment.
  const double reach = std::max(profile.farBound / q, 0.5);
  const int32_t first = static_cast<int32_t>(std::floor(std::min(aM, bM))) - 4;
  const int32_t last = static_cast<int32_t>(std::ceil(std::max(aM, bM))) + 4;
  for (int32_t m = first; m <= last; ++m) {
    const double n = aN + (m - aM) * slope;
    ++tally.planned;
    ColumnRuns runs;
    PlanColumn<O>(w, sure, m, n, runs);
    struct Range {
      double lo, hi;
      const char* kind;
    };
    // The ranges past the two ends overlap, if at all, only where the beside range holds.
    const double bothLo = std::max(runs.pastALo, runs.pastBLo);
    const double bothHi = std::min(runs.pastAHi, runs.pastBHi);
    if (bothLo <= bothHi && !(bothLo >= runs.besideLo && bothHi <= runs.besideHi)) {
      return testing::AssertionFailure() << Describe(s, m, n, bothLo, "past A and before B");
    }
    const Range ranges[] = {{runs.besideLo, runs.besideHi, "beside"},
                            {runs.pastALo, runs.pastAHi, "past A"},
                            {runs.pastBLo, runs.pastBHi, "past B"}};
    for (const Range& range : ranges) {
      if (range.lo > range.hi) {
        continue;
      }
      // The ends of the range, as far as a span reaches, and a point between.
      const double lo = std::max(range.lo, -reach - 1);
      const double hi = std::min(range.hi, reach + 1);
      if (lo > hi) {
        continue;
      }
      for (const double e : {lo, hi, 0.5 * (lo + hi)}) {
        ++tally.sureOffsets;
        const Differences diff = DifferencesAt<O>(w.g, s, m, n, e);
        const bool sure = range.kind[0] == 'b'   ? SurelyPasses(diff.b) && SurelyPasses(diff.a)
                          : range.kind[5] == 'A' ? SurelyPasses(diff.b) && SurelyFails(diff.a)
                                                 : SurelyPasses(diff.a) && SurelyFails(diff.b);
        if (!sure) {
          return testing::AssertionFailure() << Describe(s, m, n, e, range.kind);
        }
      }
    }
    if (WholeColumnBeside<O>(sure, m, n)) {
      ++tally.wholeColumns;
      for (const double e : {-reach, reach, -0.5, 0.5}) {
        const Differences diff = DifferencesAt<O>(w.g, s, m, n, e);
        if (!SurelyPasses(diff.b) || !SurelyPasses(diff.a)) {
          return testing::AssertionFailure() << Describe(s, m, n, e, "whole column beside");
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult KeepsItsPromises(int32_t orientation, const Segment& s, Tally& tally) {
  switch (orientation) {
    case oracle::kXMajorLeft:
      return KeepsItsPromises<XMajorLeftWalk>(s, tally);
    case oracle::kXMajorRight:
      return KeepsItsPromises<XMajorRightWalk>(s, tally);
    case oracle::kYMajorRight:
      return KeepsItsPromises<YMajorRightWalk>(s, tally);
    default:
      return KeepsItsPromises<YMajorLeftWalk>(s, tally);
  }
}

TEST(SureRanges, EverySureOffsetIsSureByHalfTheMargin) {
  std::mt19937 random(0x5a4e5eed);
  auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const double aspects[] = {1.0, 2.0, 0.5, 4.0, 0.25, 10.0 / 11.0};
  Tally tally;
  for (int i = 0; i < 4000; ++i) {
    const double x0 = uniform(-40, 80);
    const double y0 = uniform(-40, 80);
    double x1 = uniform(-40, 80);
    double y1 = uniform(-40, 80);
    if (i % 3 == 0) {  // nearly level or upright: one lane of each pair barely moves
      // Slopes from 10^-4 to 0.05, either way.
      const double tilt = (random() % 2 == 0 ? 1 : -1) * std::pow(10.0, uniform(-4, -1.3));
      if (random() % 2 == 0) {
        y1 = y0 + (x1 - x0) * tilt;
      } else {
        x1 = x0 + (y1 - y0) * tilt;
      }
    }
    const oracle::Oriented drawn = oracle::ChooseOrientation(x1 - x0, y1 - y0);
    Segment s;
    s.ax = drawn.startsAtP1 ? x1 : x0;
    s.ay = drawn.startsAtP1 ? y1 : y0;
    s.bx = drawn.startsAtP1 ? x0 : x1;
    s.by = drawn.startsAtP1 ? y0 : y1;
    s.aspect = aspects[random() % 6];
    const double thicknesses[] = {uniform(0, 1), uniform(1, 4), uniform(4, 30)};
    s.thickness = thicknesses[random() % 3];
    ASSERT_TRUE(KeepsItsPromises(drawn.orientation, s, tally)) << "segment " << i;
  }
  // The seed reaches planned columns, their sure offsets and whole columns.
  EXPECT_GT(tally.planned, 20000);
  EXPECT_GT(tally.sureOffsets, 50000);
  EXPECT_GT(tally.wholeColumns, 1000);
}

// A span walks as one kind only where every offset it can reach has that kind by KindAt. Column
// ranges laid out by hand: below, beside and above, with gaps of unsure offsets between them,
// as F moves toward A (before B below) or toward B (beyond A below); one whose beside range is
// empty; and one whose past ranges touch the beside range's ends.
TEST(SureRanges, ASpanIsOneKindOnlyWhereEachOfItsOffsetsIs) {
  using walk_engine::ColumnRuns;
  using walk_engine::FootKind;
  constexpr double kL = 1048576.0;  // the proof's bound, where every past range ends
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // {besideLo, besideHi, pastALo, pastAHi, pastBLo, pastBHi}
  const ColumnRuns towardA{1.0, 5.0, 5.001, kL, -kL, 0.999};
  const ColumnRuns towardB{1.0, 5.0, -kL, 0.999, 5.001, kL};
  const ColumnRuns noBeside{3.0, 2.5, 3.5, kL, -kL, 2.0};
  const ColumnRuns touching{1.0, 5.0, 5.0, kL, -kL, 1.0};
  struct Case {
    const ColumnRuns* runs;
    double lowE, highE;
    FootKind kind;
    const char* what;
  };
  const Case cases[] = {
      {&towardA, 2, 4, FootKind::Beside, "inside the beside range"},
      {&towardA, 1, 5, FootKind::Beside, "the beside range end to end"},
      {&towardA, 5.5, 9, FootKind::PastA, "above it, past A"},
      {&towardA, -3, 0.5, FootKind::PastB, "below it, before B"},
      {&towardB, 5.5, 9, FootKind::PastB, "above it, before B"},
      {&towardB, -3, 0.5, FootKind::PastA, "below it, past A"},
      {&towardA, 4, 5.0005, FootKind::ByColumn, "from beside into the gap above"},
      {&towardA, 5.0002, 5.0008, FootKind::ByColumn, "within the gap above"},
      {&towardA, 5.0005, 7, FootKind::ByColumn, "from the gap into past A"},
      {&towardB, 0.5, 0.9995, FootKind::ByColumn, "from past A into the gap below"},
      {&towardB, 5.0005, 7, FootKind::ByColumn, "from the gap into before B"},
      {&towardA, 0.5, 2, FootKind::ByColumn, "from before B into beside"},
      {&noBeside, 3.6, 5, FootKind::PastA, "past A, with no beside range"},
      {&noBeside, -1, 1.5, FootKind::PastB, "before B, with no beside range"},
      {&noBeside, 2.6, 2.8, FootKind::ByColumn, "between the past ranges, with no beside range"},
      {&touching, 5, 7, FootKind::ByColumn, "past A from where beside ends"},
      {&touching, 0, 1, FootKind::ByColumn, "before B up to where beside starts"},
      {&touching, 5.5, 7, FootKind::PastA, "past A clear of beside"},
      {&towardA, kNaN, 4, FootKind::ByColumn, "a NaN nearest offset"},
      {&towardA, 2, kNaN, FootKind::ByColumn, "a NaN furthest offset"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walk_engine::KindOfAll(*c.runs, c.lowE, c.highE), c.kind) << c.what;
    if (c.kind != FootKind::ByColumn) {
      // The table's answer is each offset's own.
      for (const double e : {c.lowE, 0.5 * (c.lowE + c.highE), c.highE}) {
        EXPECT_EQ(walk_engine::KindAt(*c.runs, e), c.kind) << c.what << " at e = " << e;
      }
    }
  }
}

}  // namespace
