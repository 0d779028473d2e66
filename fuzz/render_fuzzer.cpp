// Fuzz target: one input's life of the effect (effect_life.h) through the stand-in host, with
// raw values from the input (frame_input.h), sent to the module's entry point built in. A
// finding aborts with a message; a render that never ends is libFuzzer's -timeout to catch.
#include <cstddef>
#include <cstdint>

#include "host/entry.h"
#include "fuzz/effect_life.h"
#include "fuzz/frame_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Never destroyed: at exit the thread's list of live hosts may already be gone.
  static fuzz::LifeRunner& core = *new fuzz::LifeRunner(VorlaneMain, "built in", false);
  core.run(fuzz::ReadFrameInput(data, size));
  return 0;
}
