// The segment walk: which pixels it visits, the distance each gets, where each pass and each
// span ends, and how the four orientations relate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/records.h"
#include "render/walk.h"
#include "tests/oracle/oracle.h"
#include "tests/unit/module_walk.h"
#include "tests/unit/multiply_tables.h"

namespace {

constexpr Pixel8 kInside{7, 200, 40, 90};
constexpr Pixel8 kOutside{9, 30, 160, 220};

// What the walk's host services saw, and when CheckAbort answers non-zero.
struct HostCounters {
  int abortCalls = 0;
  int abortAt = 0;  // 0: never
  int32_t abortCode = 0;
  int sqrtCalls = 0;
};
HostCounters counters;

int32_t CheckAbortAt(EffectRef) {
  ++counters.abortCalls;
  return counters.abortCalls == counters.abortAt ? counters.abortCode : 0;
}

double CountedSqrt(double value) {
  ++counters.sqrtCalls;
  return std::sqrt(value);
}

// Only what the walk reads: the pixel aspect, the square root and the abort check.
struct WalkHost {
  HostUtilityTable utility{};
  HostInData in{};
  explicit WalkHost(HostRatio aspect = {1, 1}) {
    counters = HostCounters{};
    utility.sqrt = CountedSqrt;
    in.utility = &utility;
    in.checkAbort = CheckAbortAt;
    in.pixelAspect = aspect;
  }
};

uint32_t Word(Pixel8 p) {
  return p.alpha | (p.red << 8) | (p.green << 16) | (static_cast<uint32_t>(p.blue) << 24);
}

// A zeroed buffer with a margin of guard pixels on every side, so that a write outside the
// buffer shows; its rows stored top-down or bottom-up.
class Canvas {
 public:
  static constexpr int32_t kGuard = 3;

  Canvas(int32_t width, int32_t height, bool bottomUp = false)
      : width_(width),
        height_(height),
        stride_(width + 2 * kGuard),
        rows_(height + 2 * kGuard),
        bottomUp_(bottomUp),
        store_(static_cast<size_t>(stride_) * rows_, Pixel8{0, 0, 0, 0}) {
    uint8_t* base = reinterpret_cast<uint8_t*>(store_.data());
    const int32_t firstRow = bottomUp ? rows_ - 1 - kGuard : kGuard;
    buffer_.data = base + (static_cast<size_t>(firstRow) * stride_ + kGuard) * 4;
    buffer_.rowBytes = (bottomUp ? -4 : 4) * stride_;
    buffer_.width = width;
    buffer_.height = height;
  }

  // Shows the walk only the top-left width x height pixels of the same memory.
  void Crop(int32_t width, int32_t height) {
    buffer_.width = width;
    buffer_.height = height;
  }

  // Stores a pixel in the buffer before a walk, as an earlier segment may have left it.
  void Set(int32_t x, int32_t y, Pixel8 pixel) {
    const int32_t row = bottomUp_ ? rows_ - 1 - (y + kGuard) : y + kGuard;
    store_[static_cast<size_t>(row) * stride_ + x + kGuard] = pixel;
  }

  PixelBuffer* buffer() { return &buffer_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // (x, y) may lie in the guard margin.
  Pixel8 At(int32_t x, int32_t y) const {
    const int32_t row = bottomUp_ ? rows_ - 1 - (y + kGuard) : y + kGuard;
    return store_[static_cast<size_t>(row) * stride_ + x + kGuard];
  }

  bool GuardUntouched() const {
    for (int32_t y = -kGuard; y < height_ + kGuard; ++y) {
      for (int32_t x = -kGuard; x < width_ + kGuard; ++x) {
        const bool inBuffer = x >= 0 && x < width_ && y >= 0 && y < height_;
        if (!inBuffer && Word(At(x, y)) != 0) {
          return false;
        }
      }
    }
    return true;
  }

  bool SameBytes(const Canvas& other) const {
    return store_.size() == other.store_.size() &&
           std::memcmp(store_.data(), other.store_.data(), store_.size() * sizeof(Pixel8)) == 0;
  }

  bool Empty() const {
    for (const Pixel8& p : store_) {
      if (Word(p) != 0) {
        return false;
      }
    }
    return true;
  }

 private:
  int32_t width_, height_, stride_, rows_;
  bool bottomUp_;
  std::vector<Pixel8> store_;
  PixelBuffer buffer_{};
};

struct Segment {
  SegmentOrientation orientation;
  double ax, ay, bx, by;
};

struct Stroke {
  int32_t quality;
  double thickness;
  double softness;
};

int32_t Draw(WalkHost& host, Canvas& canvas, const Segment& s, const Stroke& stroke) {
  return ModuleWalk(&host.in, RoundedMultiplyTable().data(), s.ax, s.ay, s.bx, s.by, stroke.quality,
                    kInside, kOutside, stroke.thickness, stroke.softness, canvas.buffer(),
                    s.orientation);
}

// What a zeroed pixel becomes when shaded once at this distance, by the oracle's shading.
Pixel8 ShadedOnce(double distance, const oracle::Profile& profile) {
  Pixel8 pixel{0, 0, 0, 0};
  const oracle::Shade shade = oracle::ShadeDistance(distance, profile);
  if (shade.alpha != 0) {
    oracle::Merge(&pixel, shade.alpha, shade.mix, kInside, kOutside, 0,
                  RoundedMultiplyTable().data());
  }
  return pixel;
}

// The major coordinates (columns, or rows when y is major) that hold a drawn pixel.
std::set<int32_t> DrawnMajors(const Canvas& canvas, bool majorIsX) {
  std::set<int32_t> majors;
  for (int32_t y = 0; y < canvas.height(); ++y) {
    for (int32_t x = 0; x < canvas.width(); ++x) {
      if (canvas.At(x, y).alpha != 0) {
        majors.insert(majorIsX ? x : y);
      }
    }
  }
  return majors;
}

bool MajorIsX(SegmentOrientation o) {
  return o == XMajorLeft || o == XMajorRight;
}

// An XMajorLeft band by the plain rule, pixel by pixel over the whole canvas: the segment's y
// stepped from the start column to each column, the perpendicular distance where the foot
// point lies on the segment, the nearer endpoint's distance where it does not.
Pixel8 PlainBandPixel(const Segment& s, const Stroke& stroke, double aspect, int32_t x, int32_t r) {
  const int32_t c0 = oracle::RoundHalfUp(s.ax);
  double y = s.ay;
  double slope = 0;
  if (s.ax != s.bx) {
    slope = (s.ay - s.by) / (s.ax - s.bx);
    y = ((c0 - s.ax) * (s.ay - s.by)) / (s.ax - s.bx) + s.ay;
  }
  for (int32_t c = c0; c < x; ++c) {
    y += slope;
  }
  for (int32_t c = c0; c > x; --c) {
    y -= slope;
  }
  const double length = std::sqrt((aspect * (s.ax - s.bx)) * (aspect * (s.ax - s.bx)) +
                                  (s.ay - s.by) * (s.ay - s.by));
  const double ux = length == 0 ? 0 : std::fabs((1 / length) * aspect * (s.ax - s.bx));
  const double uy = length == 0 ? 0 : std::fabs((1 / length) * (s.ay - s.by));
  const int32_t yi = oracle::RoundHalfUp(y);
  const double e = (yi - y) + (r - yi);
  const double d = std::fabs(e) * ux;
  const double ox = d * uy * (1 / aspect);
  const double oy = d * ux;
  const double fx = e > 0 ? x + ox : x - ox;
  const double fy = e > 0 ? r - oy : r + oy;
  const bool notBeforeB = fx - s.bx >= -1e-9 && fy - s.by >= -1e-9;
  const bool notBeyondA = s.ax - fx >= -1e-9 && s.ay - fy >= -1e-9;
  auto to = [&](double qx, double qy) {
    return std::sqrt(((x - qx) * aspect) * ((x - qx) * aspect) + (r - qy) * (r - qy));
  };
  double distance = d;
  if (!notBeforeB || !notBeyondA) {
    distance = !notBeforeB && !notBeyondA ? std::fmin(to(s.ax, s.ay), to(s.bx, s.by))
               : notBeforeB               ? to(s.ax, s.ay)
                                          : to(s.bx, s.by);
  }
  return ShadedOnce(distance, oracle::MakeProfile(stroke.thickness, stroke.softness));
}

TEST(WalkSegment, WorkedExampleDistances) {
  // A = (10.3, 5.2), B = (2.1, 1.0): start column 10, slope 0.512, y0 = 5.046, ux = 0.890,
  // uy = 0.456. At thickness 1 alpha falls by 255 per unit of distance, so each pixel pins
  // its distance to within 0.004.
  WalkHost host;
  Canvas canvas(16, 10);
  const Stroke stroke{1, 1.0, 0.0};
  ASSERT_EQ(Draw(host, canvas, {XMajorLeft, 10.3, 5.2, 2.1, 1.0}, stroke), 0);
  const oracle::Profile profile = oracle::MakeProfile(1.0, 0.0);
  struct Expected {
    int32_t x, y;
    double distance;
  };
  const Expected cases[] = {
      {10, 5, 0.0412459120},  // centre row of column 10, beside the segment
      {10, 6, 0.8544003745},  // foot point beyond A: |PA|
      {11, 5, 0.7280109890},  // pass 1, column 11 (y = 5.559), beyond A: |PA|
      {9, 5, 0.4146299578},   // pass 2, column 9 (y = 4.534), beside
      {9, 4, 0.4754134071},
  };
  for (const Expected& c : cases) {
    EXPECT_EQ(Word(canvas.At(c.x, c.y)), Word(ShadedOnce(c.distance, profile)))
        << "pixel (" << c.x << ", " << c.y << ")";
  }
}

TEST(WalkSegment, BandMatchesPlainRuleOverEveryPixel) {
  struct Case {
    const char* name;
    Segment segment;
    Stroke stroke;
    HostRatio aspect;
  };
  const Case cases[] = {
      {"long shallow", {XMajorLeft, 30.6, 20.2, 3.3, 17.9}, {1, 6.0, 1.0}, {1, 1}},
      {"steep diagonal", {XMajorLeft, 20.7, 21.4, 8.2, 8.9}, {1, 2.0, 0.0}, {1, 1}},
      // Past B the centre rows miss the rounded end; the spans must pass invisible rows.
      {"wide end beside a diagonal", {XMajorLeft, 20.7, 21.4, 8.2, 8.9}, {1, 6.0, 0.0}, {1, 1}},
      {"wide pixels", {XMajorLeft, 25.4, 16.1, 9.8, 7.3}, {1, 4.5, 0.5}, {6, 5}},
      {"shorter than a pixel", {XMajorLeft, 15.6, 12.3, 15.1, 12.0}, {1, 4.0, 0.3}, {1, 1}},
      {"zero length", {XMajorLeft, 15.6, 12.3, 15.6, 12.3}, {1, 3.0, 0.5}, {1, 1}},
      {"thinner than a pixel", {XMajorLeft, 28.2, 19.7, 4.9, 10.6}, {1, 0.5, 0.5}, {1, 1}},
      {"past the buffer", {XMajorLeft, 38.5, 30.2, -3.3, 2.6}, {1, 5.0, 0.7}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalkHost host(c.aspect);
    Canvas canvas(35, 27);
    ASSERT_EQ(Draw(host, canvas, c.segment, c.stroke), 0);
    const double aspect = HostRatioToDouble(c.aspect);
    int differences = 0;
    for (int32_t y = 0; y < canvas.height(); ++y) {
      for (int32_t x = 0; x < canvas.width(); ++x) {
        const Pixel8 expected = PlainBandPixel(c.segment, c.stroke, aspect, x, y);
        if (Word(canvas.At(x, y)) != Word(expected) && ++differences <= 3) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
      }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_TRUE(canvas.GuardUntouched());
    EXPECT_FALSE(canvas.Empty());
  }
}

// Aspect 2 doubles every x difference; a y-major walk measures its offsets along x. Expected
// distances from the pixel to the segment, computed geometrically in stretched coordinates.
TEST(WalkSegment, YMajorDistancesStretchX) {
  struct Case {
    Segment segment;
    int32_t x, y;
    double distance;
  };
  const Segment right{YMajorRight, 5.2, 10.3, 7.3, 2.1};
  const Segment left{YMajorLeft, 5.2, 10.3, 3.1, 2.1};
  const Case cases[] = {
      {right, 5, 10, 0.4927801069}, {right, 6, 10, 1.2873066228}, {right, 5, 11, 0.8062257748},
      {right, 6, 2, 2.3597003356},  {right, 7, 1, 1.2529964086},  {left, 5, 10, 0.2192545850},
      {left, 6, 10, 1.6278820596},  {left, 4, 10, 1.9993413147},  {left, 3, 1, 1.1180339887},
      {left, 4, 2, 1.6476656437},
  };
  const oracle::Profile profile = oracle::MakeProfile(3.0, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.segment.orientation) + ", pixel (" +
                 std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    WalkHost host({2, 1});
    Canvas canvas(12, 14);
    ASSERT_EQ(Draw(host, canvas, c.segment, {1, 3.0, 1.0}), 0);
    EXPECT_EQ(Word(canvas.At(c.x, c.y)), Word(ShadedOnce(c.distance, profile)));
  }
}

// A point A = B = (5.2, 10.3) at thickness 1: every pixel lies off both ends, so each pixel
// the rules visit takes the host's square root once or, where it fails both endpoint tests,
// twice. Columns 5, 6, 7 (pass 1, 7 without a hit) and 4 (pass 2, no hit) visit rows 10, 11,
// 12 and 9 each: 6 roots per column, 1 for the length at set-up, as the oracle asks. The
// module's walk asks only where the answer can change a byte: the length and the three visible
// pixels, (5, 10) past B alone, (6, 10) and (5, 11) past both ends, and asks only once for the
// two equal distances of a pixel past both ends of a point (the host's answer is a function of
// its argument): 4 roots; the bytes are the same.
TEST(WalkSegment, EndpointDistancesTakeTheHostSquareRoot) {
  const Segment point{XMajorLeft, 5.2, 10.3, 5.2, 10.3};
  WalkHost plainHost;
  Canvas plain(12, 14);
  ASSERT_EQ(
      oracle::Walk(&plainHost.in, RoundedMultiplyTable().data(), point.ax, point.ay, point.bx,
                   point.by, 1, kInside, kOutside, 1.0, 0.5, 0, plain.buffer(), point.orientation),
      0);
  EXPECT_EQ(counters.sqrtCalls, 25);
  EXPECT_EQ(counters.abortCalls, 4);

  WalkHost host;
  Canvas canvas(12, 14);
  ASSERT_EQ(Draw(host, canvas, point, {1, 1.0, 0.5}), 0);
  EXPECT_EQ(counters.sqrtCalls, 4);
  EXPECT_EQ(counters.abortCalls, 4);
  EXPECT_FALSE(plain.Empty());
  EXPECT_TRUE(canvas.SameBytes(plain));
}

// Mirroring about a vertical axis turns XMajorLeft into XMajorRight and YMajorLeft into
// YMajorRight; swapping x and y (at aspect 1) turns XMajorLeft into YMajorLeft. Coordinates
// in eighths, never a half, keep every mirrored value exact and every rounding symmetric.
TEST(WalkSegment, OrientationsMirrorEachOther) {
  enum Transform { MirrorX, Transpose };
  struct Case {
    const char* name;
    Segment segment;
    SegmentOrientation partner;
    Transform transform;
    HostRatio aspect;
    int32_t width, height;
  };
  const Case cases[] = {
      {"x-major left to right",
       {XMajorLeft, 13.375, 9.125, 4.625, 5.75},
       XMajorRight,
       MirrorX,
       {6, 5},
       23,
       17},
      {"x-major to y-major",
       {XMajorLeft, 13.375, 9.125, 4.625, 5.75},
       YMajorLeft,
       Transpose,
       {1, 1},
       23,
       17},
      {"y-major left to right",
       {YMajorLeft, 9.125, 19.0, 5.125, 3.0},
       YMajorRight,
       MirrorX,
       {6, 5},
       23,
       23},
      {"a point, mirrored",
       {XMajorLeft, 11.375, 8.125, 11.375, 8.125},
       XMajorRight,
       MirrorX,
       {6, 5},
       23,
       17},
      {"a point, transposed",
       {XMajorLeft, 11.375, 8.125, 11.375, 8.125},
       YMajorLeft,
       Transpose,
       {1, 1},
       23,
       17},
  };
  const Stroke strokes[] = {{1, 3.0, 0.5}, {1, 5.5, 1.0}, {0, 3.0, 0.5}};
  for (const Case& c : cases) {
    for (const Stroke& stroke : strokes) {
      SCOPED_TRACE(std::string(c.name) + ", quality " + std::to_string(stroke.quality) +
                   ", thickness " + std::to_string(stroke.thickness));
      const Segment& s = c.segment;
      const bool mirror = c.transform == MirrorX;
      const double far = c.width - 1;
      const Segment partner = mirror ? Segment{c.partner, far - s.ax, s.ay, far - s.bx, s.by}
                                     : Segment{c.partner, s.ay, s.ax, s.by, s.bx};
      WalkHost host(c.aspect);
      Canvas original(c.width, c.height);
      ASSERT_EQ(Draw(host, original, s, stroke), 0);
      const int originalColumns = counters.abortCalls;
      WalkHost partnerHost(c.aspect);
      Canvas image = mirror ? Canvas(c.width, c.height) : Canvas(c.height, c.width);
      ASSERT_EQ(Draw(partnerHost, image, partner, stroke), 0);
      EXPECT_EQ(counters.abortCalls, originalColumns);
      // A draft column reaches one row further toward larger N than toward smaller N, so
      // mirroring the minor axis moves a y-major draft band by one pixel.
      const int32_t shift = stroke.quality != 1 && mirror && !MajorIsX(s.orientation) ? 1 : 0;
      int differences = 0;
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          const Pixel8 seen = mirror ? image.At(c.width - 1 - x + shift, y) : image.At(y, x);
          if (Word(seen) != Word(original.At(x, y)) && ++differences <= 3) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
          }
        }
      }
      EXPECT_EQ(differences, 0);
      EXPECT_FALSE(original.Empty());
      EXPECT_TRUE(original.GuardUntouched());
      EXPECT_TRUE(image.GuardUntouched());
    }
  }
}

// Band mode ends each pass with one column without a hit, draft mode its one pass with one
// column outside: so with the whole band in the buffer, CheckAbort runs once per drawn column
// plus that many, and no column is visited twice.
TEST(WalkSegment, EachColumnVisitedOnce) {
  const Segment segments[] = {
      {XMajorLeft, 13.375, 9.125, 4.625, 5.75},
      {XMajorRight, 8.625, 9.125, 17.375, 5.75},
      {YMajorLeft, 9.125, 19.0, 5.125, 3.0},
      {YMajorRight, 12.875, 19.0, 16.875, 3.0},
  };
  for (const Segment& s : segments) {
    for (int32_t quality : {1, 0}) {
      SCOPED_TRACE("orientation " + std::to_string(s.orientation) + ", quality " +
                   std::to_string(quality));
      WalkHost host;
      Canvas canvas(23, 23);
      ASSERT_EQ(Draw(host, canvas, s, {quality, 3.0, 0.5}), 0);
      ASSERT_TRUE(canvas.GuardUntouched());
      const std::set<int32_t> majors = DrawnMajors(canvas, MajorIsX(s.orientation));
      EXPECT_EQ(counters.abortCalls, static_cast<int>(majors.size()) + (quality == 1 ? 2 : 1));
      // Drawn columns are one run.
      EXPECT_EQ(*majors.rbegin() - *majors.begin() + 1, static_cast<int32_t>(majors.size()));
    }
  }
}

TEST(WalkSegment, DraftRowsFollowThickness) {
  // A point at (5.2, 10.3), or (10.3, 5.2) walked y-major: one column, centre row 10.
  struct Case {
    SegmentOrientation orientation;
    double thickness;
    int32_t first, last;
  };
  const Case cases[] = {
      {XMajorRight, 1.0, 10, 10}, {XMajorRight, 2.0, 10, 11}, {XMajorRight, 3.0, 10, 11},
      {XMajorRight, 5.0, 9, 12},  {XMajorRight, 0.4, 10, 10}, {YMajorRight, 5.0, 9, 12},
      {YMajorLeft, 2.0, 10, 11},  {XMajorLeft, 3.0, 10, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation) + ", thickness " +
                 std::to_string(c.thickness));
    const bool majorIsX = MajorIsX(c.orientation);
    const double m = 5.2, n = 10.3;
    const Segment s =
        majorIsX ? Segment{c.orientation, m, n, m, n} : Segment{c.orientation, n, m, n, m};
    WalkHost host;
    Canvas canvas(16, 16);
    ASSERT_EQ(Draw(host, canvas, s, {0, c.thickness, 0.5}), 0);
    EXPECT_EQ(counters.abortCalls, 2);
    const Pixel8 shade = ShadedOnce(0, oracle::MakeProfile(c.thickness, 0.5));
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        const int32_t major = majorIsX ? x : y;
        const int32_t minor = majorIsX ? y : x;
        const bool drawn = major == 5 && minor >= c.first && minor <= c.last;
        EXPECT_EQ(Word(canvas.At(x, y)), drawn ? Word(shade) : 0u)
            << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

// The segment's y at the start column, in the rules' order: ((c0 - A.x) x (A.y - B.y)) /
// (A.x - B.x) + A.y. For these endpoints that is 5.5 exactly, so the centre row is 6 and a
// draft column of thickness 2 covers rows 6 and 7; through the slope, (c0 - A.x) x slope + A.y,
// it would come to 5.499999999999999 and move the column up a row.
TEST(WalkSegment, StartRowFollowsTheRulesOrderOfOperations) {
  const Segment s{XMajorLeft, 10.07, 5.551041666666666, 5.2700000000000005, 2.0510416666666664};
  WalkHost host;
  Canvas canvas(16, 10);
  ASSERT_EQ(Draw(host, canvas, s, {0, 2.0, 0.5}), 0);
  for (int32_t y = 0; y < 10; ++y) {
    EXPECT_EQ(canvas.At(10, y).alpha != 0, y == 6 || y == 7) << "row " << y;
  }
}

TEST(WalkSegment, DraftEndsHalfAPixelPastB) {
  struct Case {
    double bx;
    int32_t lastColumn;
  };
  for (const Case& c : {Case{2.5, 2}, Case{2.51, 3}, Case{2.49, 2}}) {
    SCOPED_TRACE("B.x " + std::to_string(c.bx));
    WalkHost host;
    Canvas canvas(12, 10);
    ASSERT_EQ(Draw(host, canvas, {XMajorLeft, 9.2, 6.1, c.bx, 4.0}, {0, 3.0, 0.5}), 0);
    const std::set<int32_t> columns = DrawnMajors(canvas, true);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(*columns.begin(), c.lastColumn);
    EXPECT_EQ(*columns.rbegin(), 9);
    EXPECT_EQ(counters.abortCalls, 9 - c.lastColumn + 2);
  }
}

TEST(WalkSegment, AbortEndsTheWalkAtOnce) {
  struct Case {
    int32_t quality;
    int abortAt;
    std::set<int32_t> columns;
  };
  const Case cases[] = {
      {1, 1, {13}}, {1, 2, {13, 14}}, {0, 1, {13}}, {0, 2, {12, 13}}, {2, 1, {13}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("quality " + std::to_string(c.quality) + ", abort at call " +
                 std::to_string(c.abortAt));
    WalkHost host;
    counters.abortAt = c.abortAt;
    counters.abortCode = -0x2345;
    Canvas canvas(23, 17);
    EXPECT_EQ(Draw(host, canvas, {XMajorLeft, 13.375, 9.125, 4.625, 5.75}, {c.quality, 3.0, 0.5}),
              -0x2345);
    EXPECT_EQ(counters.abortCalls, c.abortAt);
    EXPECT_EQ(DrawnMajors(canvas, true), c.columns);
  }
}

// A = (20.3, 14.2) lies below or right of the cropped buffer and B's end reaches above row 0:
// the walk starts among pixels it may not write and must still reach the part it may.
TEST(WalkSegment, BandGoesOnAcrossPixelsOutsideTheBuffer) {
  const Segment s{XMajorLeft, 20.3, 14.2, 3.1, 0.6};
  struct Crop {
    int32_t width, height;
  };
  for (int32_t quality : {1, 0}) {
    for (const Crop crop : {Crop{24, 9}, Crop{12, 18}}) {
      SCOPED_TRACE("quality " + std::to_string(quality) + ", crop " + std::to_string(crop.width) +
                   " x " + std::to_string(crop.height));
      const Stroke stroke{quality, 3.0, 0.5};
      WalkHost host;
      Canvas full(24, 18);
      ASSERT_EQ(Draw(host, full, s, stroke), 0);
      const int fullColumns = counters.abortCalls;
      EXPECT_TRUE(full.GuardUntouched());
      WalkHost cropHost;
      Canvas cropped(24, 18);
      cropped.Crop(crop.width, crop.height);
      ASSERT_EQ(Draw(cropHost, cropped, s, stroke), 0);
      EXPECT_EQ(counters.abortCalls, fullColumns);
      EXPECT_FALSE(cropped.Empty());
      int differences = 0;
      for (int32_t y = -Canvas::kGuard; y < 18 + Canvas::kGuard; ++y) {
        for (int32_t x = -Canvas::kGuard; x < 24 + Canvas::kGuard; ++x) {
          const bool shown = x >= 0 && x < crop.width && y >= 0 && y < crop.height;
          const uint32_t expected = shown ? Word(full.At(x, y)) : 0;
          if (Word(cropped.At(x, y)) != expected && ++differences <= 3) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
          }
        }
      }
      EXPECT_EQ(differences, 0);
    }
  }
}

// A thin band whose rows run into the int32 limit ends its spans there: the same columns as
// the band near the origin (pass 1: A's column 2, then 1, 1 from A, unhit; pass 2: 3 to 10,
// within 0.7 of B at 9.3, then 11, unhit), and nothing written outside the buffer.
TEST(WalkSegment, AThinBandAtTheRowLimitEndsThere) {
  const Stroke stroke{1, 0.8, 0.5};
  for (const double y : {5.7, 2147483646.7}) {
    SCOPED_TRACE("y " + std::to_string(y));
    WalkHost host;
    Canvas canvas(12, 10);
    ASSERT_EQ(Draw(host, canvas, {XMajorRight, 2, y, 9.3, y}, stroke), 0);
    EXPECT_EQ(counters.abortCalls, 11);
    EXPECT_TRUE(canvas.GuardUntouched());
    EXPECT_EQ(canvas.Empty(), y > 10);
  }
}

TEST(WalkSegment, BottomUpRowsGiveTheSameImage) {
  for (int32_t quality : {1, 0}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    const Segment s{XMajorLeft, 19.3, 12.2, 2.7, 0.4};
    const Stroke stroke{quality, 4.0, 0.5};
    WalkHost host({6, 5});
    Canvas topDown(25, 17);
    ASSERT_EQ(Draw(host, topDown, s, stroke), 0);
    WalkHost bottomUpHost({6, 5});
    Canvas bottomUp(25, 17, true);
    ASSERT_EQ(Draw(bottomUpHost, bottomUp, s, stroke), 0);
    EXPECT_FALSE(topDown.Empty());
    EXPECT_TRUE(bottomUp.GuardUntouched());
    for (int32_t y = 0; y < 17; ++y) {
      for (int32_t x = 0; x < 25; ++x) {
        ASSERT_EQ(Word(bottomUp.At(x, y)), Word(topDown.At(x, y)))
            << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(WalkSegment, OtherQualitiesWalkAsDraft) {
  const Segment s{XMajorLeft, 13.375, 9.125, 4.625, 5.75};
  WalkHost draftHost;
  Canvas draft(23, 17);
  ASSERT_EQ(Draw(draftHost, draft, s, {0, 3.0, 0.5}), 0);
  const int draftColumns = counters.abortCalls;
  for (int32_t quality : {2, -1}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    WalkHost host;
    Canvas canvas(23, 17);
    ASSERT_EQ(Draw(host, canvas, s, {quality, 3.0, 0.5}), 0);
    EXPECT_EQ(counters.abortCalls, draftColumns);
    for (int32_t y = 0; y < 17; ++y) {
      for (int32_t x = 0; x < 23; ++x) {
        ASSERT_EQ(Word(canvas.At(x, y)), Word(draft.At(x, y)))
            << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(WalkSegment, NoPositiveFiniteAspectDrawsNothing) {
  for (const HostRatio aspect : {HostRatio{0, 1}, HostRatio{-3, 2}, HostRatio{1, 0}}) {
    SCOPED_TRACE(std::to_string(aspect.num) + " / " + std::to_string(aspect.den));
    WalkHost host(aspect);
    Canvas canvas(23, 17);
    EXPECT_EQ(Draw(host, canvas, {XMajorLeft, 13.375, 9.125, 4.625, 5.75}, {1, 3.0, 0.5}), 0);
    EXPECT_EQ(counters.abortCalls, 0);
    EXPECT_TRUE(canvas.Empty());
  }
}

// Pixels a hair inside the distances where the walk may decide without shading: each must be
// shaded and merged as the rules give it, however close it lies to the edge.
TEST(WalkSegment, PixelsJustInsideTheSettleEdgesAreShaded) {
  struct Case {
    const char* name;
    Segment segment;
    Stroke stroke;
    int32_t x, y;
    Pixel8 stored;
    double distance;  // the pixel's distance, by hand
  };
  const Case cases[] = {
      // Thickness 8, softness 0.5: alpha + 1/2 is 128 at distance 4 exactly, so at 3.999999
      // alpha rounds to 128 and ties a stored 128 whose colour lies farther from the inside.
      {"end pixel just short of where a stored alpha keeps it",
       {XMajorRight, 13.999999, 10, 13.999999, 10},
       {1, 8.0, 0.5},
       10,
       10,
       {128, 0, 255, 255},
       3.999999},
      // Thickness 41, softness 0: a core to 20 and a one-pixel fall to 21; at 20.997 alpha is
      // 0.003 x 255 = 0.765, which rounds to 1.
      {"span pixel just inside the outer radius",
       {XMajorRight, 2, 29.997, 25, 29.997},
       {1, 41.0, 0.0},
       12,
       9,
       {0, 0, 0, 0},
       20.997},
  };
  for (const Case& c : cases) {
    WalkHost host;
    Canvas canvas(32, 40);
    canvas.Set(c.x, c.y, c.stored);
    ASSERT_EQ(Draw(host, canvas, c.segment, c.stroke), 0) << c.name;
    Pixel8 expected = c.stored;
    const oracle::Shade shade = oracle::ShadeDistance(
        c.distance, oracle::MakeProfile(c.stroke.thickness, c.stroke.softness));
    ASSERT_NE(shade.alpha, 0) << c.name;
    oracle::Merge(&expected, shade.alpha, shade.mix, kInside, kOutside, 0,
                  RoundedMultiplyTable().data());
    ASSERT_NE(Word(expected), Word(c.stored)) << c.name << ": the case must change the pixel";
    EXPECT_EQ(Word(canvas.At(c.x, c.y)), Word(expected)) << c.name;
  }
}

// A column outside the buffer is hit only by a pixel whose alpha is not 0, however close to
// visible it lies. Thickness 1, softness 0: alpha is (1 - d) x 255, which rounds to 0 from
// d = 1 - 0.5 / 255 on. A dot just left of column 0 leaves column -1's nearest pixel a hair
// past that: pass 1 polls after columns 0 and -1 and stops there, pass 2 after column 1.
TEST(WalkSegment, AColumnOutsideIsHitOnlyByAVisiblePixel) {
  const double justInvisible = (1 - 0.5 / 255) + 5e-7;
  const double ax = -1 + justInvisible;
  WalkHost host;
  Canvas canvas(8, 10);
  ASSERT_EQ(Draw(host, canvas, {XMajorRight, ax, 5, ax, 5}, {1, 1.0, 0.0}), 0);
  EXPECT_EQ(counters.abortCalls, 3);
  EXPECT_EQ(canvas.At(0, 5).alpha, 255);
  EXPECT_TRUE(canvas.GuardUntouched());
}

}  // namespace
