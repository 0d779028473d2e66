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
};

DifferentialCase MakeCase(uint32_t seed);

// The input layer's pixels, top row first.
std::vector<Pixel8> InputPixels(const DifferentialCase& c);

// The poll to abort at, given how many polls the frame makes uninterrupted; 0 for none.
int AbortPoll(const DifferentialCase& c, int uninterruptedPolls);

// The seed and every parameter, raw and as numbers.
std::string Describe(const DifferentialCase& c, int abortPoll);

// The vorlane-render command that renders the same output pixels, or "" when the case cannot
// be written as its flags (an abort, an input layer with pixels that matter, values outside
// the tool's ranges).
std::string RenderCommand(const DifferentialCase& c, int abortPoll);

}  // namespace differential
