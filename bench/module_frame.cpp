#include "bench/module_frame.h"

#include <stdexcept>
#include <string>

namespace {

void Check(int32_t code, const char* command) {
  if (code != 0) {
    throw std::runtime_error(std::string("the module answered ") + command + " with error " +
                             std::to_string(code));
  }
}

}  // namespace

const harness::Module& LoadedModule() {
  static const harness::Module module;
  return module;
}

ModuleFrame::ModuleFrame(const RingCase& ring, bool composite) : host_(LoadedModule().entry()) {
  host_.logCalls = false;
  host_.reuseBuffers = true;  // as a host pools its buffers, frame after frame
  Check(host_.globalSetUp(), "global set-up");
  Check(host_.paramSetUp(), "parameter set-up");
  host_.setFrame(FrameSetupFor(ring, composite));
  if (composite) {
    host_.setInputPixels(PatternedInput(ring));
  }
}

ModuleFrame::~ModuleFrame() {
  host_.globalTearDown();
}

int32_t ModuleFrame::render() {
  return host_.render();
}

harness::Image ModuleFrame::outputImage() const {
  return host_.outputImage();
}

int32_t ModuleFrame::clear() {
  const HostInData& in = host_.inData();
  return in.utility->fillBuffer(in.ref, nullptr, nullptr, &host_.output());
}
