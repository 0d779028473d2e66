// The golden frames: one row per case, each a frame rendered through the stand-in host and the
// built module and compared with the picture accepted for it in tests/data/corpus/<name>.png.
// Odd frame sizes and colours whose channels all differ, so that flips, transposes and channel
// swaps cannot pass. scripts/regenerate_corpus.sh renders them anew, on purpose only.
#pragma once

#include <cstdint>
#include <string>

#include "harness/stand_in_host.h"

namespace test_support::corpus {

// The ring as the user sets it; the host stores each value as the nearest Fixed16.
struct Ring {
  double centerX;
  double centerY;
  double width;
  double height;
  double thickness;
  double softness;
};

// The inside and outside colours.
enum Colours {
  kDefaults,  // the parameters' defaults
  kInOut,     // kInside inside, kOutside outside
  kOutIn,     // kOutside inside, kInside outside
};

// "Composite On Original": off replaces the output, on lays the ring over the input layer.
enum Composite { kReplace, kOver };

// The input layer: the host's zeroed layer, or PatternedInput.
enum Input { kBlank, kPatterned };

// The host's side of the frame, where a case sets it apart from a plain full-resolution frame.
struct HostSide {
  int32_t quality = 1;
  HostRatio pixelAspect{1, 1};
  HostRatio scaleX{1, 1};
  HostRatio scaleY{1, 1};
  bool wholeExtent = true;  // the extent hint is the whole output; otherwise `extent`
  HostRect extent{0, 0, 0, 0};
  bool bottomUp = false;  // rows stored bottom-up
};

// The host column's values: a plain frame, or one difference from it.
constexpr HostSide Plain() {
  return HostSide{};
}
constexpr HostSide Draft() {
  HostSide host;
  host.quality = 0;
  return host;
}
constexpr HostSide Aspect(int32_t num, uint32_t den) {
  HostSide host;
  host.pixelAspect = HostRatio{num, den};
  return host;
}
constexpr HostSide Scaled(HostRatio x, HostRatio y) {
  HostSide host;
  host.scaleX = x;
  host.scaleY = y;
  return host;
}
constexpr HostSide Extent(HostRect extent) {
  HostSide host;
  host.wholeExtent = false;
  host.extent = extent;
  return host;
}
constexpr HostSide BottomUp() {
  HostSide host;
  host.bottomUp = true;
  return host;
}

struct Case {
  const char* name;  // also the picture's file name
  int32_t frameWidth;
  int32_t frameHeight;
  Ring ring;
  Colours colours;
  Composite composite;
  Input input;
  HostSide host;
};

// The parameters' defaults, as a ring.
constexpr Ring kDefaultRing{50, 50, 50, 50, 8, 0.5};

// Each row: the name; the frame's width and height; the ring (centre x and y, width, height,
// thickness, softness); the colours; composite or not; the input layer; the host's side.
// clang-format off
inline constexpr Case kCases[] = {
  {"defaults",                     100, 100, kDefaultRing,                        kDefaults, kReplace, kBlank,     Plain()},
  {"defaults_composite",           100, 100, kDefaultRing,                        kDefaults, kOver,    kPatterned, Plain()},
  {"defaults_draft",               100, 100, kDefaultRing,                        kDefaults, kReplace, kBlank,     Draft()},
  {"wide_ellipse_97x61",            97,  61, {48.5, 30.25, 80,    44,  5,   0.3}, kInOut,    kReplace, kBlank,     Plain()},
  {"wide_ellipse_draft_composite",  97,  61, {48.5, 30.25, 80,    44,  5,   0.3}, kInOut,    kOver,    kPatterned, Draft()},
  {"tall_ellipse_61x97",            61,  97, {30.6, 47.3,  38,    86,  3,   0.8}, kOutIn,    kReplace, kBlank,     Plain()},
  {"thin_one_pixel",                81,  71, {40.2, 35.7,  60,    50,  1,   0.5}, kInOut,    kReplace, kBlank,     Plain()},
  {"sub_pixel_half",                81,  71, {40.2, 35.7,  60,    50,  0.5, 0.5}, kInOut,    kReplace, kBlank,     Plain()},
  {"thick_full_softness",           91,  83, {45,   41,    56,    48,  24,  1},   kInOut,    kReplace, kBlank,     Plain()},
  {"thick_no_softness",             91,  83, {45,   41,    56,    48,  24,  0},   kInOut,    kReplace, kBlank,     Plain()},
  {"pixel_aspect_2",                99,  67, {49,   33,    60,    40,  6,   0.5}, kInOut,    kReplace, kBlank,     Aspect(2, 1)},
  {"pixel_aspect_10_11",            99,  67, {49,   33,    60,    40,  6,   0.5}, kInOut,    kReplace, kBlank,     Aspect(10, 11)},
  {"downsampled_half",              63,  47, {31,   23,    90,    70,  10,  0.5}, kInOut,    kReplace, kBlank,     Scaled({1, 2}, {1, 2})},
  {"downsampled_x_only",            63,  47, {31,   23,    90,    70,  10,  0.5}, kInOut,    kReplace, kBlank,     Scaled({1, 2}, {1, 1})},
  {"narrow_extent",                100, 100, kDefaultRing,                        kInOut,    kReplace, kBlank,     Extent({20, 10, 70, 45})},
  {"partly_outside",                89,  73, {12,   64,    70,    52,  7,   0.5}, kInOut,    kReplace, kBlank,     Plain()},
  {"partly_outside_composite",      89,  73, {12,   64,    70,    52,  7,   0.5}, kInOut,    kOver,    kPatterned, Plain()},
  {"larger_than_frame",             77,  59, {38,   30,    100,   76,  18,  0.5}, kInOut,    kReplace, kBlank,     Plain()},
  {"vertical_stroke",               41, 121, {20,   60,    0.005, 100, 8,   0.5}, kInOut,    kReplace, kBlank,     Plain()},
  {"centre_dot",                    41, 121, {20,   60,    0,     0,   8,   0.5}, kInOut,    kReplace, kBlank,     Plain()},
  {"bottom_up_composite",          100, 100, kDefaultRing,                        kInOut,    kOver,    kPatterned, BottomUp()},
};
// clang-format on

// The frame the host lays out for a case.
harness::FrameSetup SetupOf(const Case& c);

// A case rendered as a host renders a frame: global set-up, parameter set-up, the render and
// global tear-down, each in a fresh host.
struct Rendered {
  std::string failure;  // empty, or the command that failed and its error code
  harness::Image image;
  harness::Outstanding outstanding;  // after tear-down
  bool guardsIntact = true;
};
Rendered Render(const harness::Module& module, const Case& c);

}  // namespace test_support::corpus
