// The input layer the fuzz target lends: a picture the effect must leave alone, since it only
// reads the input layer.
#pragma once

#include <vector>

#include "harness/stand_in_host.h"

namespace fuzz {

// Pixels for the frame's input layer, top row first; none when a side is 0 or below.
std::vector<Pixel8> InputPattern(const harness::FrameSetup& setup);

}  // namespace fuzz
