/*
 * Turns one row of the case table into a rendered picture and the state a test checks beside it.
 * SetupOf converts the row into the host's frame description, and Render drives a newly built host
 * through set-up, frame, render and tear-down in that order. The first three commands end the run
 * when they fail, so an empty failure text means that every command returned 0.
 */
#include "tests/support/corpus_cases.h"

#include "tests/support/frames.h"

namespace test_support::corpus {

namespace {

void SetColours(Colours colours, harness::FrameParams& params) {
  switch (colours) {
    case kDefaults:
      break;
    case kInOut:
      params.inside = kInside;
      params.outside = kOutside;
      break;
    case kOutIn:
      params.inside = kOutside;
      params.outside = kInside;
      break;
  }
}

std::string Failed(const char* command, int32_t error) {
  return std::string(command) + " returned " + std::to_string(error);
}

}  // namespace

harness::FrameSetup SetupOf(const Case& c) {
  harness::FrameSetup setup = Frame(c.frameWidth, c.frameHeight);
  harness::FrameParams& params = setup.params;
  params.centerX = Fx(c.ring.centerX);
  params.centerY = Fx(c.ring.centerY);
  // Fx rounds to the nearest 1/65536: the width 0.005 of vertical_stroke is 327.68 steps and is
  // stored as 328, so it stays above zero.
  params.width = Fx(c.ring.width);
  params.height = Fx(c.ring.height);
  params.thickness = Fx(c.ring.thickness);
  params.softness = Fx(c.ring.softness);
  SetColours(c.colours, params);
  params.composite = c.composite == kOver ? 1 : 0;
  setup.quality = c.host.quality;
  setup.pixelAspect = c.host.pixelAspect;
  setup.scaleX = c.host.scaleX;
  setup.scaleY = c.host.scaleY;
  setup.wholeExtent = c.host.wholeExtent;
  setup.extent = c.host.extent;
  setup.bottomUp = c.host.bottomUp;
  return setup;
}

Rendered Render(const harness::Module& module, const Case& c) {
  Rendered rendered;
  harness::StandInHost host(module.entry());
  if (const int32_t error = host.globalSetUp(); error != 0) {
    rendered.failure = Failed("global set-up", error);
    return rendered;
  }
  if (const int32_t error = host.paramSetUp(); error != 0) {
    rendered.failure = Failed("parameter set-up", error);
    return rendered;
  }
  host.setFrame(SetupOf(c));
  if (c.input == kPatterned) {
    host.setInputPixels(PatternedInput(c.frameWidth, c.frameHeight));
  }
  if (const int32_t error = host.render(); error != 0) {
    rendered.failure = Failed("render", error);
    return rendered;
  }
  // Taken before tear-down, so the picture is kept even when tear-down then reports an error.
  rendered.image = host.outputImage();
  rendered.guardsIntact = host.guardsIntact();
  if (const int32_t error = host.globalTearDown(); error != 0) {
    rendered.failure = Failed("global tear-down", error);
  }
  // Read even after a failed tear-down, so the failure text and the counts can be reported
  // together.
  rendered.outstanding = host.outstanding();
  return rendered;
}

}  // namespace test_support::corpus
