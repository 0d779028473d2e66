// The module's whole life (global set-up, parameter set-up, a direct render, a composite render,
// about, tear-down) over a small table of frames, with one host call made to fail at a time,
// every call of every service that can fail in turn, and the host's abort answered at every one
// of its checks; then every pair of failures in the renders of one small frame. Each command
// returns what its failures call for, nothing is written outside the host's buffers, no call
// breaks the host's protocol, and every buffer, handle, lookup table and string set the host
// handed out comes back, also one the host handed out with a refusal.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harness/stand_in_host.h"
#include "host/services.h"
#include "tests/support/resources.h"

namespace {

using harness::Call;
using harness::Outstanding;
using harness::Service;
using harness::StandInHost;
using test_support::NothingOutstanding;
using test_support::NoViolations;
using test_support::SameOutstanding;

enum class Step { GlobalSetUp, ParamSetUp, RenderDirect, RenderComposite, About, TearDown };
const Step kLife[] = {Step::GlobalSetUp,     Step::ParamSetUp, Step::RenderDirect,
                      Step::RenderComposite, Step::About,      Step::TearDown};

const char* StepName(Step step) {
  switch (step) {
    case Step::GlobalSetUp:
      return "global set-up";
    case Step::ParamSetUp:
      return "parameter set-up";
    case Step::RenderDirect:
      return "direct render";
    case Step::RenderComposite:
      return "composite render";
    case Step::About:
      return "about";
    case Step::TearDown:
      return "tear-down";
  }
  return "?";
}

// What the command in which the failing call is made returns.
enum class Outcome {
  Injected,     // the failing call's code, passed up unchanged
  OutOfMemory,  // 4: a null handle
  Zero,         // the result is not read
};

struct Expectation {
  Service service;
  Step step;
  Outcome outcome;
};

// Where the services that can fail are called, and what the command answers when one such call
// fails. A release's code is the result only when nothing failed before it; with one failure
// at a time nothing did.
const Expectation kExpectations[] = {
    {Service::RegisterStrings, Step::GlobalSetUp, Outcome::Injected},
    {Service::NewHandle, Step::GlobalSetUp, Outcome::OutOfMemory},
    {Service::AddParam, Step::ParamSetUp, Outcome::Injected},
    {Service::FillBuffer, Step::RenderDirect, Outcome::Zero},
    {Service::LookupTable, Step::RenderDirect, Outcome::Injected},
    {Service::CopyBuffer, Step::RenderComposite, Outcome::Injected},
    {Service::NewBuffer, Step::RenderComposite, Outcome::Injected},
    {Service::LookupTable, Step::RenderComposite, Outcome::Injected},
    {Service::CompositeBuffer, Step::RenderComposite, Outcome::Injected},
    {Service::DisposeBuffer, Step::RenderComposite, Outcome::Injected},
    {Service::DisposeStrings, Step::TearDown, Outcome::Zero},
    {Service::DisposeHandle, Step::TearDown, Outcome::Zero},
};

// The services with a result that says whether they did their work.
const Service kFallible[] = {
    Service::AddParam,      Service::RegisterStrings, Service::DisposeStrings,
    Service::CopyBuffer,    Service::FillBuffer,      Service::NewBuffer,
    Service::DisposeBuffer, Service::CompositeBuffer, Service::NewHandle,
    Service::DisposeHandle, Service::LookupTable,
};

bool IsFallible(Service service) {
  for (Service fallible : kFallible) {
    if (fallible == service) {
      return true;
    }
  }
  return false;
}

const Expectation* ExpectationFor(Service service, Step step) {
  for (const Expectation& e : kExpectations) {
    if (e.service == service && e.step == step) {
      return &e;
    }
  }
  return nullptr;
}

// A release the host refuses keeps its resource: that one is the host's to keep.
Outstanding KeptByRefusal(const Call& refused) {
  Outstanding kept;
  switch (refused.service) {
    case Service::DisposeBuffer:
      kept.buffers = 1;
      break;
    case Service::DisposeHandle:
      kept.handles = 1;
      break;
    case Service::DisposeStrings:
      kept.stringSets = 1;
      break;
    case Service::LookupTable: {
      const int64_t kind = refused.args.at(1);
      kept.tables = kind == ReleaseMultiplyTable || kind == ReleaseSecondTable ? 1 : 0;
      break;
    }
    default:
      break;
  }
  return kept;
}

// The frames the life is swept over; each life renders its frame in both modes.
struct SweptFrame {
  const char* name;
  harness::FrameSetup setup;
};

// A small ring wholly inside a small frame: 8 steps per quarter, 32 segments per render.
harness::FrameSetup RingInside() {
  harness::FrameSetup setup;
  setup.outputWidth = setup.inputWidth = 24;
  setup.outputHeight = setup.inputHeight = 20;
  setup.params.centerX = 12 << 16;
  setup.params.centerY = 10 << 16;
  setup.params.width = 12 << 16;
  setup.params.height = 12 << 16;
  setup.params.thickness = 3 << 16;
  setup.rowPaddingPixels = 2;
  return setup;
}

std::vector<SweptFrame> SweptFrames() {
  std::vector<SweptFrame> frames;
  frames.push_back({"ring inside, rows top-down, high quality", RingInside()});
  SweptFrame dot{"a dot: one segment", RingInside()};
  dot.setup.params.width = dot.setup.params.height = 0;
  dot.setup.params.thickness = 5 << 16;
  frames.push_back(dot);
  SweptFrame clipped{"a ring clipped by the output's edge and by its extent hint", RingInside()};
  clipped.setup.params.centerX = 3 << 16;
  clipped.setup.params.centerY = 17 << 16;
  clipped.setup.params.width = 26 << 16;
  clipped.setup.params.height = 18 << 16;
  clipped.setup.wholeExtent = false;
  clipped.setup.extent = HostRect{-4, 2, 15, 30};
  frames.push_back(clipped);
  SweptFrame aspect{"rows bottom-up, pixel aspect 2", RingInside()};
  aspect.setup.bottomUp = true;
  aspect.setup.pixelAspect = HostRatio{2, 1};
  aspect.setup.params.width = 20 << 16;
  frames.push_back(aspect);
  SweptFrame draft{"draft quality", RingInside()};
  draft.setup.quality = 0;
  frames.push_back(draft);
  SweptFrame sizes{"an input layer of another size than the output", RingInside()};
  sizes.setup.inputWidth = 17;
  sizes.setup.inputHeight = 29;
  sizes.setup.inputRows = harness::RowLayout{true, 5};
  sizes.setup.newBufferRows = harness::RowLayout{false, 3};
  frames.push_back(sizes);
  return frames;
}

// An input layer that no cleared or drawn pixel is mistaken for.
void PaintInput(StandInHost& host) {
  const harness::FrameSetup& frame = host.frame();
  std::vector<Pixel8> pixels;
  for (int32_t i = 0; i < frame.inputWidth * frame.inputHeight; ++i) {
    pixels.push_back(Pixel8{static_cast<uint8_t>(90 + i % 7), static_cast<uint8_t>(i),
                            static_cast<uint8_t>(3 * i), static_cast<uint8_t>(255 - i)});
  }
  host.setInputPixels(pixels);
}

int32_t Send(StandInHost& host, Step step) {
  switch (step) {
    case Step::GlobalSetUp:
      return host.globalSetUp();
    case Step::ParamSetUp:
      return host.paramSetUp();
    case Step::RenderDirect:
      host.slot(8).u.checkbox.value = 0;
      return host.render();
    case Step::RenderComposite:
      host.slot(8).u.checkbox.value = 1;
      return host.render();
    case Step::About:
      return host.about();
    case Step::TearDown:
      return host.globalTearDown();
  }
  return -1;
}

using Returns = std::vector<std::pair<Step, int32_t>>;

// The life up to the first command that does not return 0, then tear-down if global set-up
// succeeded. `stepStarts`, when given, receives the log's length before each command.
Returns Live(StandInHost& host, std::vector<size_t>* stepStarts = nullptr) {
  Returns returns;
  bool setUp = false;
  for (Step step : kLife) {
    if (step == Step::TearDown) {
      break;
    }
    if (stepStarts != nullptr) {
      stepStarts->push_back(host.calls().size());
    }
    const int32_t result = Send(host, step);
    returns.emplace_back(step, result);
    setUp = setUp || (step == Step::GlobalSetUp && result == 0);
    if (result != 0) {
      break;
    }
  }
  if (setUp) {
    if (stepStarts != nullptr) {
      stepStarts->push_back(host.calls().size());
    }
    returns.emplace_back(Step::TearDown, Send(host, Step::TearDown));
  }
  return returns;
}

// What the life returns when the command `failing` answers `result`: the same rule as Live
// applies, with every other command answering 0.
Returns ExpectedReturns(Step failing, int32_t result) {
  Returns returns;
  for (Step step : kLife) {
    const int32_t answer = step == failing ? result : 0;
    returns.emplace_back(step, answer);
    if (answer != 0 && step != Step::TearDown) {
      if (step != Step::GlobalSetUp) {
        returns.emplace_back(Step::TearDown, 0);
      }
      break;
    }
  }
  return returns;
}

std::string Describe(const Returns& returns) {
  std::string text;
  for (const auto& r : returns) {
    text += std::string(StepName(r.first)) + " " + std::to_string(r.second) + "; ";
  }
  return text;
}

// One call of the life as the clean run made it.
struct RecordedCall {
  Call call;
  int nth;  // of its service, as failCall counts
  Step step;
};

class HostFailureSweep : public testing::Test {
 protected:
  // A fresh host per run: failCall counts calls from the host's construction.
  std::unique_ptr<StandInHost> NewHost(const harness::FrameSetup& setup, bool composite) {
    auto host = std::make_unique<StandInHost>(module_.entry());
    harness::FrameSetup frame = setup;
    frame.params.composite = composite ? 1 : 0;
    host->setFrame(frame);
    PaintInput(*host);
    return host;
  }

  // Every call of the life without failures, with the command it was made in.
  std::vector<RecordedCall> Record(const harness::FrameSetup& setup) {
    auto host = NewHost(setup, false);
    std::vector<size_t> stepStarts;
    const Returns returns = Live(*host, &stepStarts);
    EXPECT_EQ(Describe(returns), Describe(ExpectedReturns(Step::TearDown, 0)));
    EXPECT_TRUE(NothingOutstanding(host->outstanding()));
    EXPECT_TRUE(NoViolations(*host));
    EXPECT_TRUE(host->guardsIntact());
    std::vector<RecordedCall> recorded;
    int numbers[harness::kServiceCount] = {};
    size_t step = 0;
    for (size_t i = 0; i < host->calls().size(); ++i) {
      while (step + 1 < stepStarts.size() && i >= stepStarts[step + 1]) {
        ++step;
      }
      const Call& call = host->calls()[i];
      recorded.push_back(
          RecordedCall{call, ++numbers[static_cast<int>(call.service)], kLife[step]});
    }
    return recorded;
  }

  harness::Module module_;
};

bool IsTableAcquisition(const Call& call) {
  return call.service == Service::LookupTable &&
         (call.args.at(1) == LookupMultiplyTable || call.args.at(1) == LookupSecondTable);
}

// How a refusal is made: plainly, or with the thing refused handed out all the same (a string
// set stored, a table stored), which the module must give back as if it had been granted.
enum class Refusal { Plain, HandedOut };

TEST_F(HostFailureSweep, EveryFailingCallIsPassedUpAndEveryResourceComesBack) {
  int runs = 0;
  for (const SweptFrame& frame : SweptFrames()) {
    SCOPED_TRACE(frame.name);
    const std::vector<RecordedCall> recorded = Record(frame.setup);
    std::set<const Expectation*> met;
    std::set<int64_t> lookupKindsFailed;
    for (const RecordedCall& r : recorded) {
      if (!IsFallible(r.call.service)) {
        continue;
      }
      const Expectation* expectation = ExpectationFor(r.call.service, r.step);
      if (expectation == nullptr) {
        ADD_FAILURE() << harness::ServiceName(r.call.service) << " called in " << StepName(r.step);
        continue;
      }
      met.insert(expectation);
      if (r.call.service == Service::LookupTable) {
        lookupKindsFailed.insert(r.call.args.at(1));
      }
      for (Refusal refusal : {Refusal::Plain, Refusal::HandedOut}) {
        const bool handedOut = refusal == Refusal::HandedOut;
        if (handedOut && r.call.service != Service::RegisterStrings &&
            !IsTableAcquisition(r.call)) {
          continue;
        }
        ++runs;
        // Codes of both signs, none of them the host's own.
        const int32_t code = (runs % 2 == 0 ? -1 : 1) * (1000 + runs);
        SCOPED_TRACE(std::string(harness::ServiceName(r.call.service)) + " call " +
                     std::to_string(r.nth) + " in " + StepName(r.step) + " fails with " +
                     std::to_string(code) + (handedOut ? ", handed out all the same" : ""));
        auto host = NewHost(frame.setup, false);
        host->storeSetOnFailure = handedOut;
        host->storeTableOnRefusal = handedOut;
        host->failCall(r.call.service, r.nth, code);

        const Returns returns = Live(*host);

        int32_t result = 0;
        switch (expectation->outcome) {
          case Outcome::Injected:
            result = code;
            break;
          case Outcome::OutOfMemory:
            result = 4;
            break;
          case Outcome::Zero:
            result = 0;
            break;
        }
        EXPECT_EQ(Describe(returns), Describe(ExpectedReturns(r.step, result)));
        EXPECT_GE(host->callNumber(r.call.service), r.nth) << "the failing call was not made";
        // What was handed out with a refusal comes back like anything else.
        EXPECT_TRUE(SameOutstanding(host->outstanding(), KeptByRefusal(r.call)));
        EXPECT_TRUE(NoViolations(*host));
        EXPECT_TRUE(host->guardsIntact());
      }
    }
    // Every place in the table was reached, and both kinds of table were refused both ways.
    EXPECT_EQ(met.size(), std::size(kExpectations));
    EXPECT_EQ(lookupKindsFailed, (std::set<int64_t>{LookupMultiplyTable, LookupSecondTable,
                                                    ReleaseMultiplyTable, ReleaseSecondTable}));
  }
  RecordProperty("injectedFailures", runs);
}

// Two failures in one composite render: the first is what the render returns, and releases
// still run after it.
TEST_F(HostFailureSweep, AReleaseErrorNeverReplacesAnEarlierOne) {
  struct Fault {
    Service service;
    int nth;
    int32_t code;
  };
  struct Case {
    const char* name;
    std::vector<Fault> faults;
    bool tablesHandedOut;  // a refused acquisition stores its table all the same
    int32_t expected;
    Outstanding kept;
  };
  // Lookup calls in a segment: acquire 2, acquire 3, release 6, release 7; 32 segments.
  const Case cases[] = {
      {"second table refused, then the first's release",
       {{Service::LookupTable, 2, 21}, {Service::LookupTable, 3, 22}},
       false,
       21,
       {0, 0, 1, 0}},
      {"both releases refused",
       {{Service::LookupTable, 3, 23}, {Service::LookupTable, 4, 24}},
       false,
       23,
       {0, 0, 2, 0}},
      {"abort in the first walk, then its release and the buffer's refused",
       {{Service::CheckAbort, 1, 25},
        {Service::LookupTable, 3, 26},
        {Service::DisposeBuffer, 1, 27}},
       false,
       25,
       {1, 0, 1, 0}},
      {"last segment's release refused, then the buffer's",
       {{Service::LookupTable, 128, 28}, {Service::DisposeBuffer, 1, 29}},
       false,
       28,
       {1, 0, 1, 0}},
      {"composite refused, then the buffer's release",
       {{Service::CompositeBuffer, 1, 30}, {Service::DisposeBuffer, 1, 31}},
       false,
       30,
       {1, 0, 0, 0}},
      {"multiply table refused but handed out: released, and its release's error dropped",
       {{Service::LookupTable, 1, 32}, {Service::LookupTable, 2, 33}},
       true,
       32,
       {0, 0, 1, 0}},
      {"second table refused but handed out: both released",
       {{Service::LookupTable, 6, 34}},
       true,
       34,
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = NewHost(RingInside(), true);
    host->storeTableOnRefusal = c.tablesHandedOut;
    for (const Fault& f : c.faults) {
      host->failCall(f.service, f.nth, f.code);
    }
    EXPECT_EQ(host->render(), c.expected);
    EXPECT_EQ(host->count(Service::DisposeBuffer), 1);
    EXPECT_TRUE(SameOutstanding(host->outstanding(), c.kept));
    EXPECT_TRUE(NoViolations(*host));
    EXPECT_TRUE(host->guardsIntact());
  }
}

TEST_F(HostFailureSweep, AnAbortAtAnyCheckEndsTheRenderWithItsCode) {
  int runs = 0;
  for (const SweptFrame& frame : SweptFrames()) {
    for (bool composite : {false, true}) {
      int checks = 0;
      {
        auto clean = NewHost(frame.setup, composite);
        ASSERT_EQ(clean->render(), 0);
        checks = clean->count(Service::CheckAbort);
      }
      // Every step of the ring is checked, and every column of every walk.
      EXPECT_GT(checks, 0) << frame.name;
      for (int k = 1; k <= checks; ++k) {
        ++runs;
        const int32_t code = (k % 2 == 0 ? -1 : 1) * (500 + k);
        SCOPED_TRACE(std::string(frame.name) + (composite ? ", composite" : ", direct") +
                     ", abort at check " + std::to_string(k));
        auto host = NewHost(frame.setup, composite);
        host->abortAt(k, code);

        EXPECT_EQ(host->render(), code);

        EXPECT_EQ(host->count(Service::CheckAbort), k) << "the host was asked again";
        EXPECT_TRUE(NothingOutstanding(host->outstanding()));
        EXPECT_TRUE(NoViolations(*host));
        EXPECT_TRUE(host->guardsIntact());
        if (composite) {
          // Nothing is composited: the output keeps the copy of the input layer where both
          // have the pixel.
          EXPECT_EQ(host->count(Service::CompositeBuffer), 0);
          const harness::Image output = host->outputImage();
          const harness::Image input = host->inputImage();
          for (int32_t y = 0; y < std::min(output.height, input.height); ++y) {
            for (int32_t x = 0; x < std::min(output.width, input.width); ++x) {
              const Pixel8 o = output.at(x, y);
              const Pixel8 p = input.at(x, y);
              ASSERT_TRUE(o.alpha == p.alpha && o.red == p.red && o.green == p.green &&
                          o.blue == p.blue)
                  << "pixel " << x << ", " << y;
            }
          }
        }
      }
    }
  }
  RecordProperty("abortChecks", runs);
}

// A ring of 32 short segments in a 9 x 7 frame: few calls, so that every pair of them can fail.
harness::FrameSetup PairFrame() {
  harness::FrameSetup setup;
  setup.outputWidth = setup.inputWidth = 9;
  setup.outputHeight = setup.inputHeight = 7;
  setup.params.centerX = 4 << 16;
  setup.params.centerY = 3 << 16;
  setup.params.width = 5 << 16;
  setup.params.height = 4 << 16;
  setup.params.thickness = 1 << 16;
  setup.rowPaddingPixels = 1;
  return setup;
}

// What a refused call keeps when it is a release: the host's log says which were refused.
Outstanding KeptByRefusals(const std::vector<Call>& calls, const std::set<int64_t>& codes) {
  Outstanding kept;
  for (const Call& call : calls) {
    if (codes.count(call.result) != 0) {
      const Outstanding one = KeptByRefusal(call);
      kept.buffers += one.buffers;
      kept.tables += one.tables;
    }
  }
  return kept;
}

// Any two calls of a render fail, each pair of them in turn. The rule decides the result
// without a model of the render's course: until the earlier failure the render goes as it went
// without failures; the first failure whose code is read is what the render returns (a later
// one never replaces it), and FillBuffer's code is not read, so after it the later failure is.
// Every resource comes back but those whose release the host refused.
TEST_F(HostFailureSweep, EveryPairOfFailuresInARenderReturnsTheFirstOneRead) {
  int pairs = 0;
  for (bool composite : {false, true}) {
    std::vector<std::pair<Service, int>> fallible;  // in order, with each call's number
    {
      auto clean = NewHost(PairFrame(), composite);
      ASSERT_EQ(clean->render(), 0);
      int numbers[harness::kServiceCount] = {};
      for (const Call& call : clean->calls()) {
        const int nth = ++numbers[static_cast<int>(call.service)];
        if (IsFallible(call.service) || call.service == Service::CheckAbort) {
          fallible.emplace_back(call.service, nth);
        }
      }
    }
    for (size_t i = 0; i < fallible.size(); ++i) {
      for (size_t j = i + 1; j < fallible.size(); ++j) {
        ++pairs;
        const int32_t first = 3000 + static_cast<int32_t>(i);
        const int32_t second = -4000 - static_cast<int32_t>(j);
        auto host = NewHost(PairFrame(), composite);
        host->failCall(fallible[i].first, fallible[i].second, first);
        host->failCall(fallible[j].first, fallible[j].second, second);

        const int32_t result = host->render();

        const int32_t expected = fallible[i].first == Service::FillBuffer ? second : first;
        const Outstanding kept = KeptByRefusals(host->calls(), {first, second});
        const bool right = result == expected && SameOutstanding(host->outstanding(), kept) &&
                           host->violations().empty() && host->guardsIntact();
        if (!right) {
          ADD_FAILURE() << (composite ? "composite" : "direct") << ": "
                        << harness::ServiceName(fallible[i].first) << " call " << fallible[i].second
                        << " fails with " << first << ", then "
                        << harness::ServiceName(fallible[j].first) << " call " << fallible[j].second
                        << " with " << second << ": returned " << result << ", expected "
                        << expected << "; " << SameOutstanding(host->outstanding(), kept).message()
                        << "; " << NoViolations(*host).message();
          return;
        }
      }
    }
  }
  RecordProperty("failurePairs", pairs);
}

}  // namespace
