// One frame rendered through a stand-in host, and what the comparison looks at: the result,
// the pixels, the abort polls, the host calls in order, the maths arguments, and what was
// left with the host.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tests/module/differential_case.h"

namespace differential {

struct Observation {
  int32_t result = 0;
  harness::Image output;
  int polls = 0;
  // Every service call but the maths ones: its name, its integer arguments, each address
  // argument as what it points to (null, the EffectRef, the output, the input layer, or the
  // nth other address seen), the record bytes it was given and its answer.
  std::vector<std::string> calls;
  // ceil, sin and cos calls with the bit patterns of their arguments. The square root is left
  // out: the module asks it less often than the rules, where the answer cannot matter.
  std::vector<std::string> maths;
  harness::Outstanding outstanding;  // after the frame and, for the module, global tear-down
  bool guardsIntact = true;
  int32_t setUpResult = 0;  // global and parameter set-up, the module only
};

// Renders the case with entry. setUp: send global and parameter set-up first (the module) and
// global tear-down after. abortPoll > 0 makes that CheckAbort poll answer the case's code.
Observation Observe(harness::EntryPoint entry, bool setUp, const DifferentialCase& c,
                    int abortPoll);

// Equal in everything compared; otherwise what differs first, for each part that differs.
testing::AssertionResult SameObservation(const Observation& module, const Observation& oracle);

}  // namespace differential
