// One plugin instance: a frame size, the parameter values a host set, and a stand-in host of
// its own that drives the effect through its entry point. Instances share nothing mutable, so
// hosts may render on several at once, one thread to an instance.
#pragma once

#include <cstdint>
#include <memory>

#include "frei0r/plugin_params.h"
#include "harness/stand_in_host.h"

namespace vorlane_frei0r {

struct Instance {
  uint32_t width;
  uint32_t height;
  PluginValues values;
  // Null for a frame the effect cannot draw (a side of 0 or wider than its 16-bit
  // rectangles): such a frame passes its input through.
  std::unique_ptr<harness::StandInHost> host;
};

// Global set-up and parameter set-up on a new host of the instance's own; null when the
// effect refuses either or memory runs out.
std::unique_ptr<Instance> CreateInstance(uint32_t width, uint32_t height);
// Renders one frame of width × height pixels: the ring alone on a clear frame or over the
// input, as "Composite On Original" says; the input itself where the effect cannot draw.
void RenderInstance(Instance* instance, const uint32_t* input, uint32_t* output);
// Global tear-down, then the host goes.
void DestroyInstance(std::unique_ptr<Instance> instance);

}  // namespace vorlane_frei0r
