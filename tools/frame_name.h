// File names of a sequence's frames. The user's pattern is parsed here and the name built
// piece by piece: the pattern never reaches a printf-style formatter.
#pragma once

#include <string>

struct FrameNamePattern {
  std::string before;  // the text before the frame number
  std::string after;   // the text after it
  int digits = 0;      // at least this many digits, zero-padded (0 for %d)
};

// What -o accepts for a sequence, for refusals.
extern const char* const kSequenceOutAccepts;

// A name with exactly one %d or %0Nd (N from 1 to 9) and no other '%'. Refusals are FlagErrors
// for `flag`.
FrameNamePattern ParseFrameNamePattern(const std::string& flag, const std::string& pattern);
// The name of frame `frame` (0 or more).
std::string FrameName(const FrameNamePattern& pattern, int frame);
