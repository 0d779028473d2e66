// The module's segment walk called with each of its inputs spelled out, as the walk's own rules
// list them: the ring's profile made from the thickness, the softness and the in data's pixel
// aspect, as the ring makes it.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "render/walk.h"
#include "render/walk_profile.h"

inline int32_t ModuleWalk(const HostInData* in, const uint8_t* table, double ax, double ay,
                          double bx, double by, int32_t quality, Pixel8 inside, Pixel8 outside,
                          double thickness, double softness, PixelBuffer* target,
                          SegmentOrientation orientation) {
  const WalkProfile profile = MakeWalkProfile(
      thickness, softness, HostRatioToDouble(in->pixelAspect), quality, inside, outside);
  RingMemo memo;
  StartRingMemo(memo, profile);
  return WalkSegment(in, table, {orientation, ax, ay, bx, by}, profile, &memo, target);
}
