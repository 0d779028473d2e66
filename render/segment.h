// One straight segment of the outline: the host's tables held while it is drawn, clipping to
// the area to be drawn, the walk's orientation, and the walk.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "render/walk.h"

// A straight piece of the outline from P0 to P1, as the ring draws it, in target pixels.
struct Segment {
  double x0, y0;
  double x1, y1;
};

// Acquires lookup kinds 2 and 3, clips the segment to clip widened by the band's reach, walks
// what is left in the orientation of the unclipped direction with the ring's profile and memo, and
// releases kinds 6 and 7 for every table the host handed out. A segment with an endpoint that
// is not a finite number is treated as lying outside: the tables are still acquired and
// released, nothing is walked. Expects a positive, finite pixel aspect ratio in the profile.
// Returns 0, or the first error of a lookup-table acquisition, the walk (an abort) or a
// release; a release's error counts only when nothing failed before it.
int32_t DrawSegment(const HostInData* in, HostRect clip, Segment segment,
                    const WalkProfile& profile, RingMemo* memo, PixelBuffer* target);

// How far from the segment, in pixels along each axis, its band can still give a pixel a
// non-zero alpha: the window that a segment is clipped to is the clip rectangle widened by
// these.
struct ClipMargins {
  double x;
  double y;
};
// thickness in pixels; aspect > 0, the pixel aspect ratio.
ClipMargins BandReach(double thickness, double aspect);

// The same with the band's reach (BandReach of the profile's thickness and aspect) and the
// ring's walk record (StartWalk), which holds all the rest of the ring.
int32_t DrawSegment(const HostInData* in, HostRect clip, ClipMargins reach, Segment segment,
                    walk_engine::Walk& walk);

// Clips the segment in place against clip widened by margins (a closed window). Returns false
// when no part of it lies in the window, as for an endpoint that is not a finite number; an
// endpoint never moves past the other one.
bool ClipSegment(HostRect clip, ClipMargins margins, Segment& segment);

// The walk's orientation for the unclipped direction (dx, dy) = P1 - P0, and whether A is P1.
struct SegmentDirection {
  SegmentOrientation orientation;
  bool startsAtP1;
};
SegmentDirection ChooseOrientation(double dx, double dy);
