#include "render/walk.h"

#include "render/walk_columns.h"

void StartWalk(walk_engine::Walk& w, const HostInData* in, const WalkProfile& profile,
               RingMemo* memo, PixelBuffer* target) {
  using walk_engine::kPiecesFrom;
  w.checkAbort = in->checkAbort;
  w.ref = in->ref;
  w.sqrt = in->utility->sqrt;
  w.memo = memo;
  w.drawable = profile.aspect > 0 && profile.aspect <= std::numeric_limits<double>::max();
  w.quality = profile.quality;
  w.band = {profile.thickness, profile.farBound, profile.aspect, profile.invAspect};
  w.draftHalf = profile.draftHalf;
  w.draftShade = profile.draftShade;
  w.shade = profile.shade;
  w.ramp = profile.ramp;
  w.visibleSquare = profile.visibleSquare;
  w.invisibleSquare = profile.invisibleSquare;
  w.visibleDistance = profile.visibleDistance;
  w.invisibleDistance = profile.invisibleDistance;
  w.keepSquare = profile.keepSquare;
  w.invAspectOne = _mm_set_pd(1.0, w.band.invAspect);
  w.aspectOne = _mm_set_pd(1.0, w.band.aspect);
  w.data = target->data;
  w.rowBytes = target->rowBytes;
  w.width = target->width > 0 ? target->width : 0;
  w.height = target->height > 0 ? target->height : 0;
  w.keptInPieces = profile.shade.outerRadius >= kPiecesFrom;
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
