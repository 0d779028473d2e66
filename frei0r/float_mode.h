// The SSE floating-point mode a frame renders in, whatever the host left set.
#pragma once

#include <xmmintrin.h>

namespace vorlane_frei0r {

// Sets round-to-nearest with flush-to-zero and denormals-are-zero off and every exception
// masked, and gives the host its own mode back on leaving, flags included: the frame's bytes
// must not depend on the caller's mode, and the caller's mode must not change.
class RenderFloatMode {
 public:
  RenderFloatMode() : saved_(_mm_getcsr()) { _mm_setcsr(kRenderMode); }
  ~RenderFloatMode() { _mm_setcsr(saved_); }
  RenderFloatMode(const RenderFloatMode&) = delete;
  RenderFloatMode& operator=(const RenderFloatMode&) = delete;

 private:
  // All six exceptions masked (bits 7 to 12), round to nearest (bits 13 and 14 clear), no
  // flush-to-zero (bit 15) nor denormals-are-zero (bit 6): the processor's mode at reset.
  static constexpr unsigned kRenderMode = 0x1f80;
  unsigned saved_;
};

}  // namespace vorlane_frei0r
