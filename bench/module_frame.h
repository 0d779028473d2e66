// One frame of the built module, ready to be rendered again and again: the module set up in
// a stand-in host whose call log is off, so that the host's book-keeping stays out of the time.
#pragma once

#include <cstdint>

#include "bench/ring_cases.h"
#include "harness/stand_in_host.h"

// The built module, loaded once for the whole run.
const harness::Module& LoadedModule();

class ModuleFrame {
 public:
  // Sends global and parameter set-up and lays out the frame; throws std::runtime_error when
  // the module refuses.
  ModuleFrame(const RingCase& ring, bool composite);
  ~ModuleFrame();
  ModuleFrame(const ModuleFrame&) = delete;
  ModuleFrame& operator=(const ModuleFrame&) = delete;

  // The render command: the module's error code.
  int32_t render();
  // The host's FillBuffer of the output and nothing else: what a direct-mode frame cannot
  // do without.
  int32_t clear();
  // The output as the last command left it, top row first.
  harness::Image outputImage() const;

 private:
  harness::StandInHost host_;
};
