#include "tools/frame_name.h"

#include "tools/flag_values.h"

const char* const kSequenceOutAccepts =
    "a file name with exactly one %d or %0Nd (N from 1 to 9), or - for the frames one after "
    "another on standard output";

FrameNamePattern ParseFrameNamePattern(const std::string& flag, const std::string& pattern) {
  const auto percent = pattern.find('%');
  const auto refuse = [&](const std::string& problem) {
    throw FlagError(flag, "\"" + pattern + "\" " + problem, kSequenceOutAccepts);
  };
  if (percent == std::string::npos) {
    refuse("has no frame number");
  }
  FrameNamePattern result;
  result.before = pattern.substr(0, percent);
  auto pos = percent + 1;
  if (pos < pattern.size() && pattern[pos] == '0') {
    ++pos;
    if (pos >= pattern.size() || pattern[pos] < '1' || pattern[pos] > '9') {
      refuse("has a frame number that is not %d or %0Nd");
    }
    result.digits = pattern[pos] - '0';
    ++pos;
  }
  if (pos >= pattern.size() || pattern[pos] != 'd') {
    refuse("has a frame number that is not %d or %0Nd");
  }
  result.after = pattern.substr(pos + 1);
  if (result.after.find('%') != std::string::npos) {
    refuse("has more than one %");
  }
  return result;
}

std::string FrameName(const FrameNamePattern& pattern, int frame) {
  std::string number = std::to_string(frame);
  if (number.size() < static_cast<size_t>(pattern.digits)) {
    number.insert(0, pattern.digits - number.size(), '0');
  }
  return pattern.before + number + pattern.after;
}
