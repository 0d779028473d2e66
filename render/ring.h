// The whole ring: one quarter of the ellipse as a chain of segments, mirrored into the other
// three, with an abort check after every step.
#pragma once

#include <cstdint>

#include "host/records.h"

// The ring's geometry and style, as the frame's parameters give them.
struct Ring {
  double cx, cy;  // centre, in target pixels
  double
      width;  // horizontal diameter as the frame gives it; DrawRing divides it by the pixel aspect
  double height;  // vertical diameter, in pixels
  double thickness;
  double softness;
  Pixel8 inside;
  Pixel8 outside;
  int32_t quality;  // 1 draws the band with rounded soft ends; any other value draft mode
};

// A thickness below 0.01 or above 1000 (more than any frame asks for) draws nothing and asks the
// host nothing; so does a pixel aspect ratio below 1/4 or not finite, a softness outside 0 to
// 1, or a thickness or diameter that is not finite. Returns 0, or the first error of a segment
// or of CheckAbort.
int32_t DrawRing(const HostInData* in, HostRect clip, const Ring& ring, PixelBuffer* target);
