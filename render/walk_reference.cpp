// The walk in its plain form: every pixel the rules visit shaded whole with ShadePixel and merged
// as the rules read. The reference that the module's walk is tested against.
#include "render/walk_reference.h"

#include "render/walk_engine.h"

namespace {

struct ShadeEveryPixel {
  static constexpr bool kSkipsUnseen = false;
  static bool Visit(const walk_engine::Walk& w, int32_t px, int32_t py, double distance) {
    return walk_engine::Plot(w, px, py, ShadePixel(distance, w.profile));
  }
};

}  // namespace

int32_t WalkSegmentReference(const HostInData* in, const uint8_t* table, double ax, double ay,
                             double bx, double by, int32_t quality, Pixel8 inside, Pixel8 outside,
                             double thickness, double softness, int32_t writeMode,
                             PixelBuffer* target, SegmentOrientation orientation) {
  return walk_engine::WalkAnyOrientation<ShadeEveryPixel>(in, table, ax, ay, bx, by, quality,
                                                          inside, outside, thickness, softness,
                                                          writeMode, target, orientation);
}
