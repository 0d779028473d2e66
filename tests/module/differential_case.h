// Seeded random frames for comparing the built module with the independent oracle: every
// parameter, factor, extent and buffer layout the render command meets, drawn from a seed so
// that a failing frame can be named and run again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"

namespace differential {

enum class InputKind { Transparent, Patterned, Random };

struct DifferentialCase {
  uint32_t seed = 0;
  harness::FrameSetup setup;
  InputKind input = InputKind::Transparent;
  // When set, CheckAbort answers abortCode at a poll picked by abortDraw from the number of
  // polls the frame makes without an abort.
  bool abort = false;
  uint32_t abortDraw = 0;
  int32_t abortCode = 0;
  // When set, FillBuffer fails and leaves the output's pixels as the host had them (random
  // ones, from the seed), so that a ring drawn straight into the output merges over them.
  bool fillFails = false;
};

DifferentialCase MakeCase(uint32_t seed);

// Thick rings (thickness 60 to 1000, mostly 300 and 1000) over small frames, or at thickness
// 1000 over HD frames, about half of them aborted at a seeded poll.
enum class ThickFrames { Small, HD };
DifferentialCase MakeThickCase(uint32_t seed, ThickFrames frames);

// The input layer's pixels, top row first.
std::vector<Pixel8> InputPixels(const DifferentialCase& c);

// The output's pixels before the render when FillBuffer fails, top row first.
std::vector<Pixel8> StaleOutputPixels(const DifferentialCase& c);

// The poll to abort at, given how many polls the frame makes uninterrupted; 0 for none.
int AbortPoll(const DifferentialCase& c, int uninterruptedPolls);

// The seed and every parameter, raw and as numbers.
std::string Describe(const DifferentialCase& c, int abortPoll);

// The vorlane-render command that renders the same output pixels, or "" when the case cannot
// be written as its flags (an abort, a failing FillBuffer, an input layer with pixels that
// matter, values outside the tool's ranges).
std::string RenderCommand(const DifferentialCase& c, int abortPoll);

}  // namespace differential
