// The most work a frame may cost: an upper bound of what legal values can cost, so that a
// render that does more has been driven by illegal values into work the host never pays for.
#pragma once

#include <cstdint>

#include "harness/stand_in_host.h"

namespace fuzz {

struct RenderBudget {
  int64_t checkAborts;  // one per quarter-arc step, one per walked column
  int64_t sqrts;        // one per walk, at most two per visited pixel
};

// The walk covers the output's pixels, or the clip rectangle where that is larger (an output
// of negative size, whose edges wrap in 16 bits).
// Legal values: sliders within their allowed ranges (Width and Height 0 to 2000, Thickness 0
// to 1000, Softness 0 to 1), downsampling factors in (0, 1], a pixel aspect ratio between 1/4
// and 4. The frame's thickness and aspect are clamped into what legal values give, so the
// budget is what the nearest legal frame on the same output may cost, whatever the values.
RenderBudget BudgetFor(const harness::FrameSetup& setup);

// The ring's thickness in the frame's pixels, as the render command computes it.
double FrameThickness(const harness::FrameSetup& setup);

// Legal frames thicker than this are dear: the walk visits every pixel within the thickness of
// each segment, clipped to the output widened by the thickness (4 x the thickness across at
// aspect 1/4). The target runs one only when its input asks for it (frame_input.h) and its
// widened output is no larger than that of the dearest frame measured: thickness 1000, aspect
// 1/4, a 255 x 255 output, about a second in the fuzz build. It skips the others; thicker
// values a host never sends still run.
constexpr double kDearestFuzzedThickness = 100.0;
bool IsLegalButDear(const harness::FrameSetup& setup);
bool DearFrameFits(const harness::FrameSetup& setup);

}  // namespace fuzz
