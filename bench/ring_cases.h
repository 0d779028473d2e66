// The frames the benchmark renders: each a ring centred in its frame, at full resolution, in the
// stand-in host's default colours, with the module's instruction budget for a direct frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"

struct RingCase {
  const char* name;  // one word, as it appears in benchmark names
  int32_t frameWidth;
  int32_t frameHeight;
  int32_t width;  // diameters of the band's centre line, in pixels
  int32_t height;
  int32_t thickness;
  Fixed16 softness;  // the parameter as the host sends it: 0x10000 is 1
  // At most this many instructions in the module for one direct-mode frame (callgrind's Ir of
  // vorlane.so alone).
  uint64_t targetInstructions;
};

inline constexpr Fixed16 kHalfSoft = 0x8000;
inline constexpr Fixed16 kFullySoft = 0x10000;

inline constexpr std::array<RingCase, 7> kRingCases{{
    {"defaults", 100, 100, 50, 50, 8, kHalfSoft, 490'000},
    {"small", 640, 480, 400, 200, 4, kHalfSoft, 1'800'000},
    {"hd_thick", 1920, 1080, 1000, 600, 20, kHalfSoft, 12'100'000},
    {"hd_thin", 1920, 1080, 1800, 1000, 1, kHalfSoft, 1'330'000},
    {"uhd_heavy", 3840, 2160, 2000, 1800, 120, kHalfSoft, 142'000'000},
    {"hd_very_thick", 1920, 1080, 1000, 600, 300, kFullySoft, 250'000'000},
    {"hd_widest", 1920, 1080, 1000, 600, 1000, kFullySoft, 600'000'000},
}};

// The case counted under callgrind when none is named.
inline constexpr const char* kDefaultCallgrindCase = "hd_thick";

// The case of that name, or nullptr.
const RingCase* FindRingCase(const std::string& name);

// The scale law's frames: the ring of hd_thick (1000 × 600 centred in 1920 × 1080) at any
// thickness and softness, named scale:THICKNESS:SOFTNESS, e.g. scale:300:0.5. They have no
// instruction target.
inline constexpr const char* kScaleCaseForm = "scale:THICKNESS:SOFTNESS";
inline constexpr const char* kScaleCasePrefix = "scale:";
// The frame a name of that form gives: a whole thickness from 0 to 1000 and a softness from 0 to
// 1, the parameters' ranges. nullopt for any other name or a value out of range.
std::optional<RingCase> ParseScaleCase(const std::string& name);
// Every case's name, separated by spaces, for usage messages.
std::string RingCaseNames();

// The frame laid out for the module; in composite mode the input layer is the output's size.
harness::FrameSetup FrameSetupFor(const RingCase& ring, bool composite);

// An input layer of the frame's size in squares of two colours, one of them half transparent,
// so that compositing has real work on every pixel.
std::vector<Pixel8> PatternedInput(const RingCase& ring);
