#include "render/walk.h"

#include "render/walk_columns.h"

int32_t WalkSegment(const HostInData* in, const uint8_t* table, const OrientedSegment& segment,
                    const WalkProfile& profile, RingMemo* memo, PixelBuffer* target) {
  using walk_engine::WalkOriented;
  switch (segment.orientation) {
    case XMajorLeft:
      return WalkOriented<XMajorLeftWalk>(in, table, segment, profile, memo, target);
    case XMajorRight:
      return WalkOriented<XMajorRightWalk>(in, table, segment, profile, memo, target);
    case YMajorRight:
      return WalkOriented<YMajorRightWalk>(in, table, segment, profile, memo, target);
    case YMajorLeft:
      return WalkOriented<YMajorLeftWalk>(in, table, segment, profile, memo, target);
  }
  return 0;  // not an orientation: nothing to walk
}
