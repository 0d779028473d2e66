// What every walk of one ring shares. It depends on the thickness, softness, quality, colours
// and pixel aspect alone, so the ring works it out once and hands it to each segment.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "render/shading.h"

struct WalkProfile {
  RingProfile shade;
  AlphaRamp ramp;    // the shade's alpha rule, as every pixel tests it
  double thickness;  // pixels, aspect-corrected
  double aspect;     // the pixel aspect ratio: x differences are multiplied by it
  double invAspect;
  int32_t quality;  // 1 walks the band with rounded soft ends; any other value walks draft mode
  Pixel8 inside;
  Pixel8 outside;
  // A perpendicular distance past which no pixel of a span is visible.
  double farBound;
  // A squared endpoint distance below which a pixel is visible, and at or beyond which it is
  // invisible.
  double visibleSquare;
  double invisibleSquare;
  // The same for a distance itself (a perpendicular one, which needs no square root).
  double visibleDistance;
  double invisibleDistance;
  // By stored alpha: a squared endpoint distance beyond which the pixel's own alpha falls
  // below the stored one, which then keeps it.
  double keepSquare[256];
  // By the mix index before the contrast: the colour-mix index (ContrastMix of each).
  uint8_t contrastMix[256];
  int32_t draftHalf;      // draft rows reach from the centre - (h - 1) to the centre + h
  PixelShade draftShade;  // every draft pixel is shaded at distance 0
};

// thickness >= 0 and 0 <= softness <= 1; aspect > 0 and finite.
WalkProfile MakeWalkProfile(double thickness, double softness, double aspect, int32_t quality,
                            Pixel8 inside, Pixel8 outside);
