// An independent model of the effect's render rules, written plainly from the rules themselves
// and sharing no code with the module: rounding, the band's profile and shading, the merge, the
// walk, the segment, the ring and the render command. Tests use its pieces as expected values
// and drive it through a stand-in host to compare whole frames with the built module.
//
// Clarity over speed: every formula is written in the rules' order of operations, every host
// service is asked exactly where the rules ask it (the square root included).
#pragma once

#include <cstdint>

#include "host/records.h"

namespace oracle {

// Rounding of a computed value to an integer: halves go up (floor(x + 0.5) up to the rounding
// of the sums). Values beyond the int32 range saturate to the nearer limit; NaN gives 0.
int32_t RoundHalfUp(double x);

// Truncation toward zero, saturating beyond the int32 range; NaN gives 0.
int32_t TruncateSaturating(double x);

// The band's cross-section for one thickness and softness.
struct Profile {
  double mixScale = 0;
  double innerRadius = 0;
  double outerRadius = 0;
  double fallSlope = 0;
  uint8_t maxAlpha = 0;
  double mixContrast = 0;
};

Profile MakeProfile(double thickness, double softness);

struct Shade {
  uint8_t alpha = 0;  // 0: not drawn
  uint8_t mix = 0;    // 0 the inside colour, 255 the outside colour
};

// A distance from the segment (its absolute value is used) to alpha and colour-mix index.
Shade ShadeDistance(double distance, const Profile& profile);

// Merges one shaded value into a target pixel, the most opaque value winning and, between
// equal alphas, the colour nearer the inside colour. Write mode 0 is the only merge there is;
// any other write mode leaves the pixel alone.
void Merge(Pixel8* pixel, uint8_t alpha, uint8_t mix, Pixel8 inside, Pixel8 outside,
           int32_t writeMode, const uint8_t* multiplyTable);

// The walk's orientations, as the segment chooses them.
enum Orientation : int32_t {
  kXMajorLeft = 0,
  kXMajorRight = 1,
  kYMajorRight = 2,
  kYMajorLeft = 3,
};

// The walk's orientation for a segment running (dx, dy) from P0 to P1, and whether A, where
// the walk starts, is P1.
struct Oriented {
  int32_t orientation;
  bool startsAtP1;
};
Oriented ChooseOrientation(double dx, double dy);

// Walks one clipped segment from A to B as a thick band into target. Quality 1 is band mode,
// anything else draft mode. Returns 0, or the first non-zero CheckAbort answer. A pixel aspect
// that is not positive and finite draws nothing.
int32_t Walk(const HostInData* in, const uint8_t* multiplyTable, double ax, double ay, double bx,
             double by, int32_t quality, Pixel8 inside, Pixel8 outside, double thickness,
             double softness, int32_t writeMode, PixelBuffer* target, int32_t orientation);

// Clips the segment in place against the clip rectangle widened by the band's reach; sets
// rejected when nothing of it is left.
void ClipSegment(HostRect clip, double thickness, double aspect, double* x0, double* y0, double* x1,
                 double* y1, bool* rejected);

// One segment: the host's tables, clipping, orientation, walk, releases.
int32_t DrawSegment(const HostInData* in, HostRect clip, double x0, double y0, double x1, double y1,
                    int32_t quality, Pixel8 inside, Pixel8 outside, double thickness,
                    double softness, int32_t writeMode, PixelBuffer* target);

// The whole ring: four mirrored chains of segments, an abort poll after every step.
int32_t DrawRing(const HostInData* in, HostRect clip, double cx, double cy, double width,
                 double height, Pixel8 inside, Pixel8 outside, double thickness, double softness,
                 int32_t writeMode, PixelBuffer* target);

// The render command of one frame.
int32_t OracleRenderFrame(const HostInData* in, HostOutData* out, ParamSlot** params,
                          PixelBuffer* output);

// An entry point with main's signature that renders command 11 and ignores every other
// command, so that a stand-in host can drive the oracle as it drives the module.
int32_t OracleEntry(int32_t command, HostInData* in, HostOutData* out, ParamSlot** params,
                    PixelBuffer* output, void* extra);

}  // namespace oracle
