// One segment of the outline: the host's two tables held around it, clipping against the
// clip rectangle widened by the band's reach, the walk's orientation chosen from the
// segment's unclipped direction, and the releases on every path.
#include <cmath>
#include <cstdint>

#include "tests/oracle/oracle.h"

namespace oracle {
namespace {

// One coordinate pair of an endpoint, seen from the edge being clipped against: c along the
// edge's axis, o along the other.
struct EdgeView {
  double* c0;
  double* o0;
  double* c1;
  double* o1;
};

// Clips against one edge at e; low edges keep c >= e, high edges c <= e. Returns false when
// nothing of the segment is left.
bool ClipEdge(EdgeView v, double e, bool low) {
  auto outside = [e, low](double c) { return low ? c < e : c > e; };
  bool firstMoved = false;
  if (outside(*v.c0)) {
    const double d = *v.c1 - *v.c0;
    if (d == 0) {
      return false;
    }
    const double u = -((*v.c0 - e) / d);
    *v.c0 = e;
    *v.o0 = (*v.o1 - *v.o0) * u + *v.o0;
    firstMoved = true;
  }
  if (outside(*v.c1)) {
    const double d = *v.c1 - *v.c0;
    if (d == 0) {
      return false;
    }
    const double t = (*v.c1 - e) / d;
    *v.c1 = e;
    *v.o1 = (*v.o0 - *v.o1) * t + *v.o1;
    if (firstMoved) {
      return false;
    }
  }
  return true;
}

int32_t Release(const HostInData* in, int32_t kind, int32_t result) {
  const int32_t code = in->utility->lookupTable(in->ref, kind);
  return result == 0 ? code : result;
}

bool Finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

Oriented ChooseOrientation(double dx, double dy) {
  // A is the lower endpoint, or the left one when the segment is level.
  if (dx > 0) {
    if (dy > 0) {
      return Oriented{dy <= dx ? kXMajorLeft : kYMajorLeft, true};
    }
    return Oriented{-dy <= dx ? kXMajorRight : kYMajorRight, false};
  }
  if (dy >= 0) {
    return Oriented{dy <= -dx ? kXMajorRight : kYMajorRight, true};
  }
  return Oriented{dy <= dx ? kYMajorLeft : kXMajorLeft, false};
}

void ClipSegment(HostRect clip, double thickness, double aspect, double* x0, double* y0, double* x1,
                 double* y1, bool* rejected) {
  // A thin band still reaches a pixel past its line; a narrow pixel stretches the reach in x.
  const double reach = thickness < 1 ? 1 : thickness;
  const double marginX = aspect < 1 ? reach / aspect : reach;
  const double marginY = reach;
  const double xlo = static_cast<double>(clip.left) - marginX;
  const double xhi = static_cast<double>(clip.right) + marginX;
  const double ylo = static_cast<double>(clip.top) - marginY;
  const double yhi = static_cast<double>(clip.bottom) + marginY;
  const EdgeView alongX{x0, y0, x1, y1};
  const EdgeView alongY{y0, x0, y1, x1};
  *rejected = !(ClipEdge(alongX, xlo, true) && ClipEdge(alongX, xhi, false) &&
                ClipEdge(alongY, ylo, true) && ClipEdge(alongY, yhi, false));
}

int32_t DrawSegment(const HostInData* in, HostRect clip, double x0, double y0, double x1, double y1,
                    int32_t quality, Pixel8 inside, Pixel8 outside, double thickness,
                    double softness, int32_t writeMode, PixelBuffer* target) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const uint8_t* multiplyTable = nullptr;
  const uint8_t* secondTable = nullptr;
  int32_t result = in->utility->lookupTable(in->ref, int32_t{LookupMultiplyTable}, &multiplyTable);
  if (result == 0) {
    result = in->utility->lookupTable(in->ref, int32_t{LookupSecondTable}, &secondTable);
  }
  if (result == 0) {
    bool rejected = !Finite(x0, y0, x1, y1);
    if (!rejected) {
      const double aspect =
          static_cast<double>(in->pixelAspect.num) / static_cast<double>(in->pixelAspect.den);
      ClipSegment(clip, thickness, aspect, &x0, &y0, &x1, &y1, &rejected);
    }
    if (!rejected) {
      const Oriented oriented = ChooseOrientation(dx, dy);
      const bool fromP1 = oriented.startsAtP1;
      const double ax = fromP1 ? x1 : x0;
      const double ay = fromP1 ? y1 : y0;
      const double bx = fromP1 ? x0 : x1;
      const double by = fromP1 ? y0 : y1;
      result = Walk(in, multiplyTable, ax, ay, bx, by, quality, inside, outside, thickness,
                    softness, writeMode, target, oriented.orientation);
    }
  }
  if (multiplyTable != nullptr) {
    result = Release(in, int32_t{ReleaseMultiplyTable}, result);
  }
  if (secondTable != nullptr) {
    result = Release(in, int32_t{ReleaseSecondTable}, result);
  }
  return result;
}

}  // namespace oracle
