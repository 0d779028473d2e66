#include "render/segment.h"

#include <emmintrin.h>

#include <cmath>

namespace {

enum class EdgeSide { Low, High };

// A point exactly on an edge is inside: the window is closed.
bool Beyond(double c, double edge, EdgeSide side) {
  return side == EdgeSide::Low ? c < edge : c > edge;
}

// Clips against one edge of the window. c0, c1: the endpoints' coordinates on the edge's axis;
// o0, o1: their coordinates on the other axis. An endpoint beyond the edge is moved along the
// segment onto it; the division happens only when the segment has extent along the axis.
// Returns false when nothing of the segment lies on the inner side.
bool ClipAtEdge(double edge, EdgeSide side, double& c0, double& o0, double& c1, double& o1) {
  bool p0Moved = false;
  if (Beyond(c0, edge, side)) {
    const double d = c1 - c0;
    if (d == 0) {
      return false;
    }
    const double u = -((c0 - edge) / d);
    c0 = edge;
    o0 = (o1 - o0) * u + o0;
    p0Moved = true;
  }
  if (Beyond(c1, edge, side)) {
    const double d = c1 - c0;
    if (d == 0) {
      return false;
    }
    const double v = (c1 - edge) / d;
    c1 = edge;
    o1 = (o0 - o1) * v + o1;
    if (p0Moved) {
      return false;
    }
  }
  return true;
}

bool IsFinitePoint(double x, double y) {
  return std::isfinite(x) && std::isfinite(y);
}

// Gives a table back when the host handed one out, whatever its acquisition answered. Its
// error counts only when nothing failed before.
void ReleaseTable(const HostInData* in, LookupKind releaseKind, const uint8_t* table,
                  int32_t& result) {
  if (table == nullptr) {
    return;
  }
  const int32_t error = in->utility->lookupTable(in->ref, releaseKind);
  if (result == 0) {
    result = error;
  }
}

}  // namespace

ClipMargins BandReach(double thickness, double aspect) {
  // A band thinner than one pixel still fades over one pixel (its outer radius is 1); from 1
  // up the band ends within its thickness of the centre line.
  const double reach = thickness < 1.0 ? 1.0 : thickness;
  // Distances multiply x differences by the aspect, so with pixels narrower than tall a band
  // reaches more pixels across than its reach in distance.
  const double across = aspect < 1.0 ? reach / aspect : reach;
  return {across, reach};
}

bool ClipSegment(HostRect clip, ClipMargins margins, Segment& s) {
  const double xlo = static_cast<double>(clip.left) - margins.x;
  const double xhi = static_cast<double>(clip.right) + margins.x;
  const double ylo = static_cast<double>(clip.top) - margins.y;
  const double yhi = static_cast<double>(clip.bottom) + margins.y;
  // Most segments lie inside, where no edge moves anything: both endpoints within the window in
  // both coordinates, which no value that is not a finite number is.
  const __m128d lo = _mm_set_pd(ylo, xlo);
  const __m128d hi = _mm_set_pd(yhi, xhi);
  const __m128d p0 = _mm_set_pd(s.y0, s.x0);
  const __m128d p1 = _mm_set_pd(s.y1, s.x1);
  const __m128d within = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(p0, lo), _mm_cmple_pd(p0, hi)),
                                    _mm_and_pd(_mm_cmpge_pd(p1, lo), _mm_cmple_pd(p1, hi)));
  if (_mm_movemask_pd(within) == 3) {
    return true;
  }
  // An endpoint that is not a number lies nowhere in the window.
  if (!IsFinitePoint(s.x0, s.y0) || !IsFinitePoint(s.x1, s.y1)) {
    return false;
  }
  // Each edge sees the segment as the edges before it left it.
  return ClipAtEdge(xlo, EdgeSide::Low, s.x0, s.y0, s.x1, s.y1) &&
         ClipAtEdge(xhi, EdgeSide::High, s.x0, s.y0, s.x1, s.y1) &&
         ClipAtEdge(ylo, EdgeSide::Low, s.y0, s.x0, s.y1, s.x1) &&
         ClipAtEdge(yhi, EdgeSide::High, s.y0, s.x0, s.y1, s.x1);
}

SegmentDirection ChooseOrientation(double dx, double dy) {
  if (dx > 0) {
    if (dy > 0) {
      return {dy <= dx ? XMajorLeft : YMajorLeft, true};
    }
    return {-dy <= dx ? XMajorRight : YMajorRight, false};
  }
  if (dy >= 0) {
    return {dy <= -dx ? XMajorRight : YMajorRight, true};
  }
  return {dy <= dx ? YMajorLeft : XMajorLeft, false};
}

int32_t DrawSegment(const HostInData* in, HostRect clip, ClipMargins reach, Segment segment,
                    walk_engine::Walk& walk) {
  // The orientation follows the direction as drawn, before clipping shortens it.
  const double dx = segment.x1 - segment.x0;
  const double dy = segment.y1 - segment.y0;

  const uint8_t* multiplyTable = nullptr;
  const uint8_t* secondTable = nullptr;
  const LookupTableFn lookupTable = in->utility->lookupTable;
  int32_t result = lookupTable(in->ref, LookupMultiplyTable, &multiplyTable);
  if (result == 0) {
    result = lookupTable(in->ref, LookupSecondTable, &secondTable);
  }

  Segment& s = segment;
  if (result == 0 && ClipSegment(clip, reach, s)) {
    const SegmentDirection direction = ChooseOrientation(dx, dy);
    const bool fromP1 = direction.startsAtP1;
    const OrientedSegment oriented{direction.orientation, fromP1 ? s.x1 : s.x0,
                                   fromP1 ? s.y1 : s.y0, fromP1 ? s.x0 : s.x1,
                                   fromP1 ? s.y0 : s.y1};
    result = WalkSegment(walk, multiplyTable, oriented);
  }

  ReleaseTable(in, ReleaseMultiplyTable, multiplyTable, result);
  ReleaseTable(in, ReleaseSecondTable, secondTable, result);
  return result;
}

int32_t DrawSegment(const HostInData* in, HostRect clip, Segment segment,
                    const WalkProfile& profile, RingMemo* memo, PixelBuffer* target) {
  walk_engine::Walk walk;
  StartWalk(walk, in, profile, memo, target);
  return DrawSegment(in, clip, BandReach(profile.thickness, profile.aspect), segment, walk);
}
