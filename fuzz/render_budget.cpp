#include "fuzz/render_budget.h"

#include <algorithm>
#include <cmath>

namespace fuzz {
namespace {

constexpr double kMaxThickness = 1000.0;  // Thickness 1000 at full resolution
constexpr double kMaxDiameter = 2000.0;   // Width and Height 2000 at full resolution
constexpr double kMinAspect = 0.25;
constexpr double kMaxAspect = 4.0;
constexpr double kThinnest = 0.01;
constexpr double kMostSteps = 90;
constexpr double kFewestSteps = 8;

double RatioValue(HostRatio ratio) {
  return static_cast<double>(ratio.num) / static_cast<double>(ratio.den);
}

// Into [lo, hi]; a value that is not a number counts as `dearest`.
double Clamp(double value, double lo, double hi, double dearest) {
  if (std::isnan(value)) {
    return dearest;
  }
  return std::min(std::max(value, lo), hi);
}

// The clip rectangle's width and height, 0 when it is empty: the output's extent hint clamped to
// the output, each replaced edge kept in 16 bits. An output of negative size has no pixels, but
// its edges wrap into a rectangle that the walk still covers (and writes nothing in).
void ClipExtent(const harness::FrameSetup& setup, double* width, double* height) {
  const auto edge = [](int32_t value) { return static_cast<int16_t>(value); };
  HostRect clip = setup.wholeExtent
                      ? HostRect{0, 0, edge(setup.outputHeight), edge(setup.outputWidth)}
                      : setup.extent;
  clip.top = clip.top < 0 ? int16_t{0} : clip.top;
  clip.bottom = clip.bottom > setup.outputHeight ? edge(setup.outputHeight) : clip.bottom;
  clip.left = clip.left < 0 ? int16_t{0} : clip.left;
  clip.right = clip.right > setup.outputWidth ? edge(setup.outputWidth) : clip.right;
  *width = std::max(clip.right - clip.left, 0);
  *height = std::max(clip.bottom - clip.top, 0);
}

}  // namespace

double FrameThickness(const harness::FrameSetup& setup) {
  const double ratioX = RatioValue(setup.scaleX);
  const double ratioY = RatioValue(setup.scaleY);
  return ((ratioY + ratioX) / 2.0) * (setup.params.thickness / 65536.0);
}

bool IsLegalButDear(const harness::FrameSetup& setup) {
  const double t = FrameThickness(setup);
  return t > kDearestFuzzedThickness && t <= kMaxThickness;
}

bool DearFrameFits(const harness::FrameSetup& setup) {
  constexpr double kMeasuredSide = 255;
  const double t = FrameThickness(setup);
  const double aspect = Clamp(RatioValue(setup.pixelAspect), kMinAspect, kMaxAspect, kMinAspect);
  const double across = std::max(setup.outputWidth, 0) + 2 * t / std::min(aspect, 1.0);
  const double down = std::max(setup.outputHeight, 0) + 2 * t;
  const double measured =
      (kMeasuredSide + 2 * kMaxThickness / kMinAspect) * (kMeasuredSide + 2 * kMaxThickness);
  return across * down <= measured;
}

RenderBudget BudgetFor(const harness::FrameSetup& setup) {
  const double t = Clamp(FrameThickness(setup), kThinnest, kMaxThickness, kMaxThickness);
  const double aspect = Clamp(RatioValue(setup.pixelAspect), kMinAspect, kMaxAspect, kMinAspect);

  // Quarter-arc steps: the mean diameter in thicknesses, within 8 and 90.
  const double meanDiameter = (kMaxDiameter / aspect + kMaxDiameter) * 0.5;
  const double steps = Clamp(std::ceil(meanDiameter / t), kFewestSteps, kMostSteps, kMostSteps);
  const double walks = 4 * steps;

  // Reach of the band around the centre line, in pixels across (x) and down (y): the widened
  // clip window's margins, and how far the visible band and the span guards extend.
  const double reach = std::max(t, 1.0);
  const double reachX = reach / std::min(aspect, 1.0) + 2;
  const double reachY = reach + 2;
  // What the walk covers: the output, or the clip rectangle where it is larger.
  double clipWidth = 0;
  double clipHeight = 0;
  ClipExtent(setup, &clipWidth, &clipHeight);
  const double w = std::max({static_cast<double>(setup.outputWidth), clipWidth, 0.0});
  const double h = std::max({static_cast<double>(setup.outputHeight), clipHeight, 0.0});
  // A walk's columns: the clipped segment's extent on its major axis plus the band's reach past
  // both ends. Its rows per column: the segment's travel on the minor axis (a slope of at most
  // one) across the same columns, plus the reach and the guards on both sides.
  const double columnsX = w + 4 * reachX + 4;
  const double rowsX = h + 4 * reachY + 2 * reachX + 6;
  const double columnsY = h + 4 * reachY + 4;
  const double rowsY = w + 4 * reachX + 2 * reachY + 6;
  const double columns = std::max(columnsX, columnsY);
  const double pixels = std::max(columnsX * rowsX, columnsY * rowsY);

  RenderBudget budget;
  budget.checkAborts = static_cast<int64_t>(steps + walks * (columns + 1));
  budget.sqrts = static_cast<int64_t>(walks * (1 + 2 * pixels));
  return budget;
}

}  // namespace fuzz
