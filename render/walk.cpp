#include "render/walk.h"

#include "render/walk_engine.h"

namespace {

// The mix is computed only for a pixel that MergePixel would write: visible, in the buffer and
// not under a more opaque stored pixel, and a span's rest is skipped where it can change
// nothing. The result is the plain rule's, pixel for pixel.
struct MixOnlyWhenWritten {
  static bool Visit(const walk_engine::Walk& w, int32_t px, int32_t py, double distance) {
    // Every distance is >= 0, so the absolute value that ShadePixel takes changes nothing.
    const uint8_t alpha = ShadeAlpha(distance, w.profile);
    if (alpha == 0) {
      return false;
    }
    if (walk_engine::InBuffer(w, px, py)) {
      Pixel8* pixel = walk_engine::PixelAt(w, px, py);
      if (pixel->alpha <= alpha) {  // else MergePixel would leave it: no mix needed
        MergePixel(pixel, alpha, ShadeMix(distance, w.profile), w.inside, w.outside, w.writeMode,
                   w.table);
      }
    }
    return true;
  }
};

}  // namespace

int32_t WalkSegment(const HostInData* in, const uint8_t* table, double ax, double ay, double bx,
                    double by, int32_t quality, Pixel8 inside, Pixel8 outside, double thickness,
                    double softness, int32_t writeMode, PixelBuffer* target,
                    SegmentOrientation orientation) {
  return walk_engine::WalkAnyOrientation<MixOnlyWhenWritten>(in, table, ax, ay, bx, by, quality,
                                                             inside, outside, thickness, softness,
                                                             writeMode, target, orientation);
}
