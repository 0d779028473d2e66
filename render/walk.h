// The walk of one clipped segment: its pixels, column by column along the major axis, each
// shaded by its distance from the segment and merged into the target.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "render/oriented_segment.h"
#include "render/ring_memo.h"
#include "render/walk_profile.h"
#include "render/walk_state.h"

// Starts the record every walk of one ring reads: the ring's profile, its memo (started for
// the profile's colours) and the target, which outlive it.
void StartWalk(walk_engine::Walk& walk, const HostInData* in, const WalkProfile& profile,
               RingMemo* memo, PixelBuffer* target);

// Walks the segment in band mode (profile.quality 1: rounded soft ends) or draft mode (any
// other value), merging into the walk's target through table, the host's MultiplyTable.
// Returns 0, or CheckAbort's first non-zero answer at once (pixels merged so far remain). A
// profile whose pixel aspect is not positive and finite draws nothing and returns 0.
int32_t WalkSegment(walk_engine::Walk& walk, const uint8_t* table, const OrientedSegment& segment);

// The same with a record started for this segment alone.
int32_t WalkSegment(const HostInData* in, const uint8_t* table, const OrientedSegment& segment,
                    const WalkProfile& profile, RingMemo* memo, PixelBuffer* target);
