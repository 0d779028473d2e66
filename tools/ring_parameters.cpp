#include "tools/ring_parameters.h"

#include "mathutil/round.h"
#include "tools/flag_values.h"

namespace {

using harness::FrameParams;

// The centre is in pixels of the frame's buffers; a Fixed16 holds whole parts of 16 bits.
constexpr const char* kCenterAccepts = "a number from -32768 to 32767";

}  // namespace

const std::vector<RingScalar>& RingScalars() {
  static const std::vector<RingScalar> scalars = {
      {"width", "--width", "Width", 0, 2000, "a number from 0 to 2000", &FrameParams::width},
      {"height", "--height", "Height", 0, 2000, "a number from 0 to 2000", &FrameParams::height},
      {"thickness", "--thickness", "Thickness", 0, 1000, "a number from 0 to 1000",
       &FrameParams::thickness},
      {"softness", "--softness", "Softness", 0, 1, "a number from 0 to 1", &FrameParams::softness},
      {"center-x", "--center", "Centre x", -32768, 32767, kCenterAccepts, &FrameParams::centerX},
      {"center-y", "--center", "Centre y", -32768, 32767, kCenterAccepts, &FrameParams::centerY},
  };
  return scalars;
}

const RingScalar* FindRingScalar(const std::string& animationName) {
  for (const RingScalar& scalar : RingScalars()) {
    if (animationName == scalar.animationName) {
      return &scalar;
    }
  }
  return nullptr;
}

const RingScalar* FindRingScalarByFlag(const std::string& flag) {
  for (const RingScalar& scalar : RingScalars()) {
    if (flag == scalar.flag && flag != "--center") {
      return &scalar;
    }
  }
  return nullptr;
}

Fixed16 ToFixed16(double value) {
  return RoundDouble(value * 65536.0);
}

double ParseScalar(const RingScalar& scalar, const std::string& flag, const std::string& text) {
  return ParseNumber(flag, text, scalar.min, scalar.max, scalar.accepts);
}

void ParseCenter(const std::string& text, FrameParams* params) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) {
    throw FlagError("--center", "\"" + text + "\" is not a point",
                    std::string("X,Y with each ") + kCenterAccepts);
  }
  const RingScalar& x = *FindRingScalar("center-x");
  const RingScalar& y = *FindRingScalar("center-y");
  params->centerX = ToFixed16(ParseScalar(x, "--center", text.substr(0, comma)));
  params->centerY = ToFixed16(ParseScalar(y, "--center", text.substr(comma + 1)));
}
