#include "bench/callgrind_frame.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>

#include "bench/module_frame.h"

namespace {

size_t VisiblePixels(const harness::Image& image) {
  return static_cast<size_t>(std::count_if(image.pixels.begin(), image.pixels.end(),
                                           [](const Pixel8& pixel) { return pixel.alpha != 0; }));
}

}  // namespace

int RunCallgrindFrame(const RingCase& ring, bool composite) {
  ModuleFrame frame(ring, composite);
  // The first frame pays for first touches of the buffers and the loader's lazy binding.
  if (frame.render() != 0) {
    std::fprintf(stderr, "the warm-up frame failed\n");
    return 1;
  }
  CALLGRIND_TOGGLE_COLLECT;
  const int code = frame.render();
  CALLGRIND_TOGGLE_COLLECT;
  if (code != 0) {
    std::fprintf(stderr, "the counted frame failed with error %d\n", code);
    return 1;
  }
  if (!composite) {
    std::printf("visible pixels: %zu\n", VisiblePixels(frame.outputImage()));
  }
  if (RUNNING_ON_VALGRIND == 0) {
    std::fprintf(stderr, "not under valgrind: nothing was counted\n");
  }
  return 0;
}
