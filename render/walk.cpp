#include "render/walk.h"

#include "render/walk_columns.h"

void StartWalk(walk_engine::Walk& walk, const HostInData* in, const WalkProfile& profile,
               RingMemo* memo, PixelBuffer* target) {
  walk_engine::StartRingWalk(walk, in, profile, memo, target);
}

int32_t WalkSegment(walk_engine::Walk& walk, const uint8_t* table, const OrientedSegment& segment) {
  using walk_engine::WalkOriented;
  switch (segment.orientation) {
    case XMajorLeft:
      return WalkOriented<XMajorLeftWalk>(walk, table, segment);
    case XMajorRight:
      return WalkOriented<XMajorRightWalk>(walk, table, segment);
    case YMajorRight:
      return WalkOriented<YMajorRightWalk>(walk, table, segment);
    case YMajorLeft:
      return WalkOriented<YMajorLeftWalk>(walk, table, segment);
  }
  return 0;  // not an orientation: nothing to walk
}

int32_t WalkSegment(const HostInData* in, const uint8_t* table, const OrientedSegment& segment,
                    const WalkProfile& profile, RingMemo* memo, PixelBuffer* target) {
  walk_engine::Walk walk;
  StartWalk(walk, in, profile, memo, target);
  return WalkSegment(walk, table, segment);
}
