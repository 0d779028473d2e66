// One input's life of the effect through a stand-in host, with every check of the fuzz target:
// global set-up, parameter set-up, a render, the input's script of further commands, and
// tear-down, with the input's faults armed. A finding aborts with a message:
//   - a write outside a buffer the host handed out, or into the input layer;
//   - a protocol violation (harness/stand_in_host.h: a call no correct module makes);
//   - a resource not given back, beyond those whose release the host refused;
//   - more CheckAbort or sqrt calls in a render than the frame's budget (render_budget.h);
//   - a command without a handler that does anything but return 0.
// A sanitizer report or a render that never ends is the build's or the fuzzer's to catch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/frame_input.h"
#include "harness/stand_in_host.h"

namespace fuzz {

// What every build of the module must reproduce from an input: each command's result, and for
// each render its polls (CheckAbort calls), square roots and frame, for about its message, and
// every service's call count. One line of text.
using Outcome = std::string;

// Sends inputs through one entry point: a loaded module's main, or the core's built in.
class LifeRunner {
 public:
  // `name` says in a finding which entry point it was. Without `outcomes`, run() checks all
  // the same but hashes no frame or message (the fuzzer keeps no outcome).
  LifeRunner(harness::EntryPoint entry, std::string name, bool outcomes = true);
  ~LifeRunner();
  LifeRunner(const LifeRunner&) = delete;
  LifeRunner& operator=(const LifeRunner&) = delete;

  Outcome run(const FrameInput& input);

 private:
  harness::EntryPoint entry_;
  std::string name_;
  bool outcomes_;
  // Kept from input to input, its tables built once; made again after an input whose refused
  // releases left resources with it.
  std::unique_ptr<harness::StandInHost> host_;
};

}  // namespace fuzz
