// The ring's numeric parameters as the renderer sets them: their flags, allowed ranges and
// animation names, and how a value in the parameter's own units becomes the raw Fixed16 the
// host holds.
#pragma once

#include <string>
#include <vector>

#include "harness/stand_in_host.h"

// One numeric parameter value of the frame, in its own units.
struct RingScalar {
  const char* animationName;  // as --animate names it
  const char* flag;           // the flag that sets it for a still frame
  const char* label;          // for help
  double min;
  double max;
  const char* accepts;
  Fixed16 harness::FrameParams::*field;
};

// Width, height, thickness, softness, centre x and centre y.
const std::vector<RingScalar>& RingScalars();
// Null when no parameter has that animation name.
const RingScalar* FindRingScalar(const std::string& animationName);
// Null for --center, which sets two.
const RingScalar* FindRingScalarByFlag(const std::string& flag);

// value × 65536 rounded to nearest, as the host stores a Fixed16. value must be in range.
Fixed16 ToFixed16(double value);

// The value of `scalar` parsed from a flag's text, range-checked.
double ParseScalar(const RingScalar& scalar, const std::string& flag, const std::string& text);
// "X,Y" for --center, each within the centre's range.
void ParseCenter(const std::string& text, harness::FrameParams* params);
