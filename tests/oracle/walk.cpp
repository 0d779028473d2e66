// The segment walk: column by column along the major axis from A, first away from B and then
// toward and past it (band mode), or toward B alone (draft mode), each column scanned toward
// the larger minor coordinate first. One plain loop serves the four orientations; what an
// orientation changes is looked up in its Axes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tests/oracle/oracle.h"

namespace oracle {
namespace {

constexpr double kEndTolerance = -1e-9;

// What one orientation changes in the walk.
struct Axes {
  bool xMajor;      // x is the major coordinate
  int pass1Step;    // major step of pass 1 (away from B); pass 2 steps the other way
  int footSignX;    // foot point for e > 0: pixel + footSign * offset, per axis
  int footSignY;    //   (both signs flip for e <= 0)
  bool leftward;    // B lies to the left of A: x tests F.x - B.x and A.x - F.x
  bool guardFromA;  // the increasing span's guard is A's minor coordinate + T, not B's
};

bool AxesOf(int32_t orientation, Axes* axes) {
  switch (orientation) {
    case kXMajorLeft:
      *axes = Axes{true, +1, +1, -1, true, false};
      return true;
    case kXMajorRight:
      *axes = Axes{true, -1, -1, -1, false, true};
      return true;
    case kYMajorRight:
      *axes = Axes{false, +1, -1, -1, false, false};
      return true;
    case kYMajorLeft:
      *axes = Axes{false, +1, -1, +1, true, false};
      return true;
    default:
      return false;
  }
}

struct Point {
  double x;
  double y;
};

// Everything a column needs, fixed at set-up.
struct WalkSetUp {
  const HostInData* in;
  const uint8_t* table;
  Axes axes;
  Point a;
  Point b;
  double aspect;
  double invAspect;
  double ux;
  double uy;
  double thickness;
  Profile profile;
  Pixel8 inside;
  Pixel8 outside;
  int32_t writeMode;
  PixelBuffer* target;
};

double MajorOf(const WalkSetUp& w, Point p) {
  return w.axes.xMajor ? p.x : p.y;
}
double MinorOf(const WalkSetUp& w, Point p) {
  return w.axes.xMajor ? p.y : p.x;
}

// Merges a shaded pixel when it lies in the target.
void Write(const WalkSetUp& w, int32_t px, int32_t py, Shade shade) {
  const PixelBuffer* t = w.target;
  if (px < 0 || px >= t->width || py < 0 || py >= t->height) {
    return;
  }
  uint8_t* address =
      t->data + static_cast<std::ptrdiff_t>(py) * t->rowBytes + 4 * static_cast<std::ptrdiff_t>(px);
  Merge(reinterpret_cast<Pixel8*>(address), shade.alpha, shade.mix, w.inside, w.outside,
        w.writeMode, w.table);
}

// The pixel's distance to the endpoint q in aspect-corrected units, from the host.
double EndDistance(const WalkSetUp& w, double px, double py, Point q) {
  const double dx = (px - q.x) * w.aspect;
  const double dy = py - q.y;
  return std::fabs(w.in->utility->sqrt(dx * dx + dy * dy));
}

// Band mode, one pixel at major m and minor n, e its offset from the segment: shades it with
// its distance to the segment and writes it. Returns its alpha.
uint8_t BandPixel(const WalkSetUp& w, int32_t m, int32_t n, double e) {
  const int32_t px = w.axes.xMajor ? m : n;
  const int32_t py = w.axes.xMajor ? n : m;
  const double x = px;
  const double y = py;
  const double d = w.axes.xMajor ? std::fabs(e) * w.ux : std::fabs(e) * w.aspect * w.uy;
  const double ox = d * w.uy * w.invAspect;
  const double oy = d * w.ux;
  const int signX = e > 0 ? w.axes.footSignX : -w.axes.footSignX;
  const int signY = e > 0 ? w.axes.footSignY : -w.axes.footSignY;
  const Point f{signX > 0 ? x + ox : x - ox, signY > 0 ? y + oy : y - oy};

  const double pastB = w.axes.leftward ? f.x - w.b.x : w.b.x - f.x;
  const double beforeA = w.axes.leftward ? w.a.x - f.x : f.x - w.a.x;
  const bool notBeforeB = pastB >= kEndTolerance && f.y - w.b.y >= kEndTolerance;
  const bool notBeyondA = beforeA >= kEndTolerance && w.a.y - f.y >= kEndTolerance;

  double distance = d;
  if (notBeforeB && !notBeyondA) {
    distance = EndDistance(w, x, y, w.a);
  } else if (!notBeforeB && notBeyondA) {
    distance = EndDistance(w, x, y, w.b);
  } else if (!notBeforeB && !notBeyondA) {
    const double toA = EndDistance(w, x, y, w.a);
    const double toB = EndDistance(w, x, y, w.b);
    distance = std::min(toA, toB);
  }
  const Shade shade = ShadeDistance(distance, w.profile);
  if (shade.alpha != 0) {
    Write(w, px, py, shade);
  }
  return shade.alpha;
}

// Band mode, one column at major m where the segment's minor coordinate is n. Returns whether
// any visited pixel got a non-zero alpha, in the target or not.
bool BandColumn(const WalkSetUp& w, int32_t m, double n) {
  const int32_t centre = RoundHalfUp(n);
  const double offset = static_cast<double>(centre) - n;
  bool hit = BandPixel(w, m, centre, offset) != 0;

  const double increasingGuard =
      (w.axes.guardFromA ? MinorOf(w, w.a) : MinorOf(w, w.b)) + w.thickness;
  for (int32_t k = 1;; ++k) {
    const int32_t row = centre + k;
    const uint8_t alpha = BandPixel(w, m, row, offset + k);
    hit = hit || alpha != 0;
    if (alpha == 0 && static_cast<double>(row) >= increasingGuard) {
      break;
    }
  }
  const double decreasingGuard = MinorOf(w, w.b) - w.thickness;
  for (int32_t k = 1;; ++k) {
    const int32_t row = centre - k;
    const uint8_t alpha = BandPixel(w, m, row, offset - k);
    hit = hit || alpha != 0;
    if (alpha == 0 && static_cast<double>(row) <= decreasingGuard) {
      break;
    }
  }
  return hit;
}

// Floor of half, as an arithmetic shift right by one would give it.
int32_t HalfDown(int32_t value) {
  return (value - (value & 1)) / 2;
}

// Draft mode, one column: a fixed run of rows at distance 0 while the column has not gone more
// than half a pixel past B. Returns whether the column was inside.
bool DraftColumn(const WalkSetUp& w, int32_t m, double n) {
  const double major = m;
  const bool inside =
      w.axes.pass1Step > 0 ? major >= MajorOf(w, w.b) - 0.5 : major <= MajorOf(w, w.b) + 0.5;
  if (!inside) {
    return false;
  }
  const int32_t centre = RoundHalfUp(n);
  const int32_t h = HalfDown(RoundHalfUp(w.thickness));
  auto visit = [&w, m](int32_t minor) {
    const Shade shade = ShadeDistance(0, w.profile);
    if (shade.alpha != 0) {
      Write(w, w.axes.xMajor ? m : minor, w.axes.xMajor ? minor : m, shade);
    }
  };
  visit(centre);
  for (int32_t k = 1; k <= h; ++k) {
    visit(centre + k);
    if (k < h) {
      visit(centre - k);
    }
  }
  return true;
}

// The minor coordinate one major step on.
double Step(double n, int step, double slope) {
  return step > 0 ? n + slope : n - slope;
}

}  // namespace

int32_t Walk(const HostInData* in, const uint8_t* multiplyTable, double ax, double ay, double bx,
             double by, int32_t quality, Pixel8 inside, Pixel8 outside, double thickness,
             double softness, int32_t writeMode, PixelBuffer* target, int32_t orientation) {
  WalkSetUp w{};
  if (!AxesOf(orientation, &w.axes)) {
    return 0;
  }
  w.in = in;
  w.table = multiplyTable;
  w.a = Point{ax, ay};
  w.b = Point{bx, by};
  w.aspect = static_cast<double>(in->pixelAspect.num) / static_cast<double>(in->pixelAspect.den);
  if (!(w.aspect > 0) || !std::isfinite(w.aspect)) {
    return 0;
  }
  w.invAspect = 1 / w.aspect;
  w.thickness = thickness;
  w.inside = inside;
  w.outside = outside;
  w.writeMode = writeMode;
  w.target = target;

  const double aMajor = MajorOf(w, w.a);
  const double aMinor = MinorOf(w, w.a);
  const double bMajor = MajorOf(w, w.b);
  const double bMinor = MinorOf(w, w.b);
  const int32_t c0 = RoundHalfUp(aMajor);
  w.profile = MakeProfile(thickness, softness);
  double slope = 0;
  double n0 = aMinor;
  if (aMajor != bMajor) {
    slope = (aMinor - bMinor) / (aMajor - bMajor);
    n0 = ((static_cast<double>(c0) - aMajor) * (aMinor - bMinor)) / (aMajor - bMajor) + aMinor;
  }
  const double lx = w.aspect * (ax - bx);
  const double ly = ay - by;
  const double length = in->utility->sqrt(lx * lx + ly * ly);
  if (length != 0) {
    w.ux = std::fabs((1 / length) * w.aspect * (ax - bx));
    w.uy = std::fabs((1 / length) * (ay - by));
  }

  const bool band = quality == 1;
  const int pass2Step = -w.axes.pass1Step;
  int pass = band ? 1 : 2;
  int32_t m = c0;
  double n = n0;
  for (;;) {
    const bool hit = band ? BandColumn(w, m, n) : DraftColumn(w, m, n);
    bool over = false;
    if (hit) {
      const int step = pass == 1 ? w.axes.pass1Step : pass2Step;
      m += step;
      n = Step(n, step, slope);
    } else if (pass == 1) {
      pass = 2;
      m = c0 + pass2Step;
      n = Step(n0, pass2Step, slope);
    } else {
      over = true;
    }
    const int32_t code = in->checkAbort(in->ref);
    if (code != 0) {
      return code;
    }
    if (over) {
      return 0;
    }
  }
}

}  // namespace oracle
