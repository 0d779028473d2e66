#include "fuzz/effect_life.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "fuzz/input_pattern.h"
#include "fuzz/render_budget.h"

namespace fuzz {
namespace {

using harness::Call;
using harness::Outstanding;
using harness::Service;

constexpr int32_t kGlobalSetUp = 1;
constexpr int32_t kGlobalTearDown = 3;
constexpr int32_t kParamSetUp = 4;
constexpr int32_t kAbout = 0;
constexpr int32_t kRender = 11;

void PrintInput(const FrameInput& input) {
  const harness::FrameSetup& s = input.setup;
  const harness::FrameParams& p = s.params;
  const harness::RowLayout out = s.rowsOf(s.outputRows);
  const harness::RowLayout layer = s.rowsOf(s.inputRows);
  const harness::RowLayout fresh = s.rowsOf(s.newBufferRows);
  std::fprintf(stderr,
               "  center %d %d  width %d  height %d  thickness %d  softness %d (Fixed16 raw)\n"
               "  composite 0x%x  scaleX %d/%u  scaleY %d/%u  aspect %d/%u  quality %d\n"
               "  output %dx%d rows %s+%d  input %dx%d rows %s+%d  new buffers' rows %s+%d\n"
               "  extent %s %d %d %d %d  set-up %d  script %d %d %d  other command %d\n"
               "  dear thickness kept %d  table handed out on refusal %d  set stored %d\n",
               p.centerX, p.centerY, p.width, p.height, p.thickness, p.softness,
               static_cast<unsigned>(p.composite), s.scaleX.num, s.scaleX.den, s.scaleY.num,
               s.scaleY.den, s.pixelAspect.num, s.pixelAspect.den, s.quality, s.outputWidth,
               s.outputHeight, out.bottomUp ? "up" : "down", out.paddingBytes, s.inputWidth,
               s.inputHeight, layer.bottomUp ? "up" : "down", layer.paddingBytes,
               fresh.bottomUp ? "up" : "down", fresh.paddingBytes, s.wholeExtent ? "whole" : "hint",
               s.extent.top, s.extent.left, s.extent.bottom, s.extent.right,
               input.globalSetUp ? 1 : 0, static_cast<int>(input.script[0]),
               static_cast<int>(input.script[1]), static_cast<int>(input.script[2]),
               input.otherCommand, input.keepDearThickness ? 1 : 0,
               input.storeTableOnRefusal ? 1 : 0, input.storeSetOnFailure ? 1 : 0);
  for (const Fault& fault : input.faults) {
    if (fault.service != FaultService::None) {
      std::fprintf(stderr, "  fault: service %d call %d code %d\n", static_cast<int>(fault.service),
                   fault.nth, fault.code);
    }
  }
}

bool SamePixels(const std::vector<Pixel8>& a, const std::vector<Pixel8>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Pixel8)) == 0);
}

uint64_t Fnv1a(const void* bytes, size_t size) {
  uint64_t hash = 0xcbf29ce484222325u;
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    hash = (hash ^ p[i]) * 0x100000001b3u;
  }
  return hash;
}

std::string HashText(uint64_t hash) {
  char text[20];
  std::snprintf(text, sizeof(text), "%016" PRIx64, hash);
  return text;
}

// The fault service a call counts for, None for one no fault answers.
FaultService FaultServiceOf(const Call& call) {
  switch (call.service) {
    case Service::CheckAbort:
      return FaultService::CheckAbort;
    case Service::LookupTable: {
      const int64_t kind = call.args.at(1);
      if (kind == LookupMultiplyTable || kind == LookupSecondTable) {
        return FaultService::TableAcquisition;
      }
      return FaultService::TableRelease;
    }
    case Service::CopyBuffer:
      return FaultService::CopyBuffer;
    case Service::FillBuffer:
      return FaultService::FillBuffer;
    case Service::NewBuffer:
      return FaultService::NewBuffer;
    case Service::CompositeBuffer:
      return FaultService::CompositeBuffer;
    case Service::DisposeBuffer:
      return FaultService::DisposeBuffer;
    case Service::RegisterStrings:
      return FaultService::RegisterStrings;
    case Service::NewHandle:
      return FaultService::NewHandle;
    case Service::AddParam:
      return FaultService::AddParam;
    case Service::DisposeStrings:
      return FaultService::DisposeStrings;
    case Service::DisposeHandle:
      return FaultService::DisposeHandle;
    default:
      return FaultService::None;
  }
}

// What a refused release leaves with the host.
void KeepRefused(FaultService service, Outstanding& kept) {
  switch (service) {
    case FaultService::TableRelease:
      ++kept.tables;
      break;
    case FaultService::DisposeBuffer:
      ++kept.buffers;
      break;
    case FaultService::DisposeStrings:
      ++kept.stringSets;
      break;
    case FaultService::DisposeHandle:
      ++kept.handles;
      break;
    default:
      break;
  }
}

bool SameCounts(const Outstanding& a, const Outstanding& b) {
  return a.buffers == b.buffers && a.handles == b.handles && a.tables == b.tables &&
         a.stringSets == b.stringSets;
}

// A command number without a handler: the input's, or 2 when it names a handled command.
int32_t Unhandled(int32_t command) {
  switch (static_cast<uint32_t>(command)) {
    case kAbout:
    case kGlobalSetUp:
    case kGlobalTearDown:
    case kParamSetUp:
    case kRender:
      return 2;
    default:
      return command;
  }
}

int64_t TotalCalls(const harness::StandInHost& host) {
  int64_t total = 0;
  for (int i = 0; i < harness::kServiceCount; ++i) {
    total += host.count(static_cast<Service>(i));
  }
  return total;
}

// One life of one input on one host.
class Life {
 public:
  Life(harness::StandInHost& host, const FrameInput& input, const std::string& runner,
       bool outcomes)
      : host_(host),
        input_(input),
        runner_(runner),
        outcomes_(outcomes),
        budget_(BudgetFor(input.setup)) {}

  Outcome run() {
    prepare();
    bool setUp = false;
    if (input_.globalSetUp) {
      const int32_t result = send("set-up", kGlobalSetUp);
      setUp = result == 0;
      if (setUp) {
        send("params", kParamSetUp);
      }
    }
    render();
    for (const Step step : input_.script) {
      switch (step) {
        case Step::Render:
        case Step::RenderAgain:
          render();
          break;
        case Step::About:
          // About and parameter set-up need the set-up's strings: a host sends them after one.
          if (setUp) {
            send("about", kAbout);
            const char* message = host_.outData().message;
            if (outcomes_) {
              outcome_ += " message " + HashText(Fnv1a(message, strnlen(message, kMessageBytes)));
            }
          }
          break;
        case Step::ParamSetUp:
          if (setUp) {
            send("params", kParamSetUp);
          }
          break;
        case Step::Other:
          other();
          break;
        case Step::Nothing:
          break;
      }
    }
    if (setUp) {
      send("tear-down", kGlobalTearDown);
    }
    finish();
    return outcome_;
  }

  bool leftResources() const { return !kept_.none(); }

 private:
  [[noreturn]] void finding(const std::string& what) const {
    std::fprintf(stderr, "render_fuzzer (%s): %s\n", runner_.c_str(), what.c_str());
    PrintInput(input_);
    std::abort();
  }

  void prepare() {
    host_.logCalls = false;
    host_.expectViolations = true;  // this life checks them itself
    host_.clearFaults();
    host_.clearCalls();
    host_.clearViolations();
    host_.storeSetOnFailure = input_.storeSetOnFailure;
    host_.storeTableOnRefusal = input_.storeTableOnRefusal;
    host_.setFrame(input_.setup);
    pattern_ = InputPattern(input_.setup);
    host_.setInputPixels(pattern_);
    HostOutData& out = host_.outData();
    out.version = 0;
    out.flags = 0;
    out.paramCount = 0;
    std::memset(out.message, 0, sizeof(out.message));
    host_.onCall = [this](const Call& call) { arrive(call); };
  }

  // Counts the call against the budget and arms the input's fault on it, if any.
  void arrive(const Call& call) {
    if (call.service == Service::CheckAbort && ++checkAborts_ > budget_.checkAborts) {
      finding("more CheckAbort calls than the budget of " + std::to_string(budget_.checkAborts));
    }
    if (call.service == Service::Sqrt && ++sqrts_ > budget_.sqrts) {
      finding("more sqrt calls than the budget of " + std::to_string(budget_.sqrts));
    }
    const FaultService service = FaultServiceOf(call);
    if (service == FaultService::None) {
      return;
    }
    const int number = ++numbers_[static_cast<int>(service)];
    for (const Fault& fault : input_.faults) {
      if (fault.service == service && fault.nth == number) {
        host_.failCall(call.service, host_.callNumber(call.service), fault.code);
        KeepRefused(service, kept_);
        return;
      }
    }
  }

  int32_t send(const char* name, int32_t command) {
    const int32_t result = host_.send(command);
    outcome_ += std::string(outcome_.empty() ? "" : "; ") + name + " " + std::to_string(result);
    check(name);
    return result;
  }

  void render() {
    checkAborts_ = 0;
    sqrts_ = 0;
    const int aborts = host_.count(Service::CheckAbort);
    const int roots = host_.count(Service::Sqrt);
    send("render", kRender);
    outcome_ += " polls " + std::to_string(host_.count(Service::CheckAbort) - aborts) + " sqrt " +
                std::to_string(host_.count(Service::Sqrt) - roots);
    if (outcomes_) {
      const std::vector<Pixel8> frame = host_.outputImage().pixels;
      outcome_ += " frame " + HashText(Fnv1a(frame.data(), frame.size() * sizeof(Pixel8)));
    }
  }

  void other() {
    const int32_t command = Unhandled(input_.otherCommand);
    const int64_t calls = TotalCalls(host_);
    const HostOutData before = host_.outData();
    const int32_t result = send("other", command);
    if (result != 0 || TotalCalls(host_) != calls ||
        std::memcmp(&before, &host_.outData(), sizeof(before)) != 0) {
      finding("command " + std::to_string(command) + ", which has no handler, returned " +
              std::to_string(result) + " or called the host or wrote out data");
    }
  }

  // After every command: the log of violations, which costs nothing to look at. A broken guard
  // or a changed input layer stays so, and is looked for once, at the end.
  void check(const char* after) const {
    if (!host_.violations().empty()) {
      const harness::Violation& v = host_.violations().front();
      finding(std::string("protocol violation in ") + harness::ServiceName(v.service) + " (" +
              after + "): " + v.what);
    }
  }

  void finish() {
    host_.onCall = nullptr;
    if (!host_.guardsIntact()) {
      finding("a write outside a buffer");
    }
    if (!SamePixels(host_.inputImage().pixels, pattern_)) {
      finding("a write into the input layer");
    }
    const Outstanding held = host_.outstanding();
    if (!SameCounts(held, kept_)) {
      finding("resources not given back: buffers " + std::to_string(held.buffers) + ", handles " +
              std::to_string(held.handles) + ", tables " + std::to_string(held.tables) +
              ", string sets " + std::to_string(held.stringSets) + "; refused releases kept " +
              std::to_string(kept_.buffers) + ", " + std::to_string(kept_.handles) + ", " +
              std::to_string(kept_.tables) + ", " + std::to_string(kept_.stringSets));
    }
    outcome_ += "; calls";
    for (int i = 0; i < harness::kServiceCount; ++i) {
      outcome_ += " " + std::to_string(host_.count(static_cast<Service>(i)));
    }
  }

  harness::StandInHost& host_;
  const FrameInput& input_;
  const std::string& runner_;
  const bool outcomes_;
  const RenderBudget budget_;
  std::vector<Pixel8> pattern_;
  int64_t checkAborts_ = 0;
  int64_t sqrts_ = 0;
  int numbers_[kFaultServiceCount] = {};
  Outstanding kept_;
  Outcome outcome_;
};

}  // namespace

LifeRunner::LifeRunner(harness::EntryPoint entry, std::string name, bool outcomes)
    : entry_(entry), name_(std::move(name)), outcomes_(outcomes) {}

LifeRunner::~LifeRunner() = default;

Outcome LifeRunner::run(const FrameInput& input) {
  if (IsLegalButDear(input.setup) && !(input.keepDearThickness && DearFrameFits(input.setup))) {
    return "skipped: a dear legal thickness";
  }
  if (!host_) {
    host_ = std::make_unique<harness::StandInHost>(entry_);
  }
  Life life(*host_, input, name_, outcomes_);
  Outcome outcome = life.run();
  if (life.leftResources()) {
    host_.reset();
  }
  return outcome;
}

}  // namespace fuzz
