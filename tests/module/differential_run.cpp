#include "tests/module/differential_run.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

#include "tests/support/bits.h"
#include "tests/support/image_compare.h"

namespace differential {
namespace {

using harness::Call;
using harness::Service;

// Which arguments of a service are addresses; the rest are integers compared as they are.
std::vector<bool> AddressArguments(Service service, size_t count) {
  std::vector<bool> address(count, true);
  auto integers = [&address](std::initializer_list<size_t> which) {
    for (size_t i : which) {
      if (i < address.size()) {
        address[i] = false;
      }
    }
  };
  switch (service) {
    case Service::AddParam:
      integers({1});
      break;
    case Service::RegisterStrings:
      integers({1, 3});
      break;
    case Service::GetString:
      integers({1});
      break;
    case Service::NewBuffer:
      integers({1, 2, 3});
      break;
    case Service::CompositeBuffer:
      integers({1, 2, 3, 8, 9});
      break;
    case Service::NewHandle:
      integers({0});
      break;
    case Service::LookupTable:
      integers({1});
      break;
    default:
      break;
  }
  return address;
}

// Names addresses by what they reach, numbering the ones the host does not know in the order
// they first appear, so that two runs that use their own records alike read alike.
class AddressNames {
 public:
  explicit AddressNames(harness::StandInHost& host)
      : ref_(Address(host.inData().ref)),
        output_(Address(&host.output())),
        layer_(Address(&host.slot(0).u.layer)) {}

  std::string name(int64_t address) {
    if (address == 0) {
      return "null";
    }
    if (address == ref_) {
      return "ref";
    }
    if (address == output_) {
      return "output";
    }
    if (address == layer_) {
      return "layer";
    }
    auto found = others_.find(address);
    if (found == others_.end()) {
      found = others_.emplace(address, static_cast<int>(others_.size()) + 1).first;
    }
    return "#" + std::to_string(found->second);
  }

 private:
  static int64_t Address(const void* p) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p));
  }
  int64_t ref_;
  int64_t output_;
  int64_t layer_;
  std::map<int64_t, int> others_;
};

bool IsMaths(Service service) {
  return service == Service::Ceil || service == Service::Cos || service == Service::Sin ||
         service == Service::Sqrt;
}

std::string CallText(const Call& call, AddressNames& names) {
  std::ostringstream text;
  text << harness::ServiceName(call.service) << "(";
  const std::vector<bool> address = AddressArguments(call.service, call.args.size());
  for (size_t i = 0; i < call.args.size(); ++i) {
    text << (i == 0 ? "" : ", ")
         << (address[i] ? names.name(call.args[i]) : std::to_string(call.args[i]));
  }
  text << ")";
  if (!call.bytes.empty()) {
    text << " bytes";
    static const char kHex[] = "0123456789abcdef";
    for (uint8_t byte : call.bytes) {
      text << ' ' << kHex[byte >> 4] << kHex[byte & 15];
    }
  }
  text << " -> " << call.result;
  return text.str();
}

// Where two lists of lines first differ, with a few lines of each from there.
std::string FirstDifference(const std::vector<std::string>& module,
                            const std::vector<std::string>& oracle) {
  size_t i = 0;
  while (i < module.size() && i < oracle.size() && module[i] == oracle[i]) {
    ++i;
  }
  std::ostringstream text;
  text << "first difference at entry " << i << " of " << module.size() << " (module) and "
       << oracle.size() << " (oracle)";
  for (size_t k = i; k < i + 3; ++k) {
    text << "\n      module: " << (k < module.size() ? module[k] : "(none)")
         << "\n      oracle: " << (k < oracle.size() ? oracle[k] : "(none)");
  }
  return text.str();
}

std::string OutstandingText(const harness::Outstanding& o) {
  std::ostringstream text;
  text << o.buffers << " buffers, " << o.handles << " handles, " << o.tables << " tables, "
       << o.stringSets << " string sets";
  return text.str();
}

// Lays pixels, top row first, into a buffer as it stores its rows.
void LayPixels(const PixelBuffer& buffer, const std::vector<Pixel8>& pixels) {
  for (int32_t y = 0; y < buffer.height; ++y) {
    std::memcpy(buffer.data + static_cast<std::ptrdiff_t>(y) * buffer.rowBytes,
                &pixels[static_cast<size_t>(y) * static_cast<size_t>(buffer.width)],
                sizeof(Pixel8) * static_cast<size_t>(buffer.width));
  }
}

}  // namespace

Observation Observe(harness::EntryPoint entry, bool setUp, const DifferentialCase& c,
                    int abortPoll) {
  harness::StandInHost host(entry);
  Observation seen;
  if (setUp) {
    seen.setUpResult = host.globalSetUp();
    if (seen.setUpResult == 0) {
      seen.setUpResult = host.paramSetUp();
    }
  }
  host.setFrame(c.setup);
  host.setInputPixels(InputPixels(c));
  host.clearCalls();
  host.clearFaults();
  if (abortPoll > 0) {
    host.abortAt(abortPoll, c.abortCode);
  }
  if (c.fillFails) {
    host.failCall(Service::FillBuffer, 1, harness::kHostOutOfMemory);
    LayPixels(host.output(), StaleOutputPixels(c));
  }
  // The maths arguments through onCall rather than the log: a thick ring asks millions of
  // square roots, which the log would keep.
  host.logMaths = false;
  host.onCall = [&seen](const Call& call) {
    if (call.service == Service::Ceil || call.service == Service::Cos ||
        call.service == Service::Sin) {
      seen.maths.push_back(std::string(harness::ServiceName(call.service)) + " " +
                           test_support::HexOf(call.real));
    }
  };
  seen.result = host.render();
  host.onCall = nullptr;
  seen.polls = host.count(Service::CheckAbort);
  seen.output = host.outputImage();
  AddressNames names(host);
  for (const Call& call : host.calls()) {
    if (!IsMaths(call.service)) {
      seen.calls.push_back(CallText(call, names));
    }
  }
  seen.guardsIntact = host.guardsIntact();
  if (setUp) {
    host.clearFaults();
    host.globalTearDown();
  }
  seen.outstanding = host.outstanding();
  return seen;
}

testing::AssertionResult SameObservation(const Observation& module, const Observation& oracle) {
  std::ostringstream why;
  if (module.setUpResult != 0) {
    why << "\n  the module's set-up failed with " << module.setUpResult;
  }
  if (module.result != oracle.result) {
    why << "\n  result: module " << module.result << ", oracle " << oracle.result;
  }
  const testing::AssertionResult pixels = test_support::SameImage(module.output, oracle.output);
  if (!pixels) {
    why << "\n  output (module against oracle): " << pixels.message();
  }
  if (module.polls != oracle.polls) {
    why << "\n  CheckAbort polls: module " << module.polls << ", oracle " << oracle.polls;
  }
  if (module.calls != oracle.calls) {
    why << "\n  host calls: " << FirstDifference(module.calls, oracle.calls);
  }
  if (module.maths != oracle.maths) {
    why << "\n  ceil/sin/cos arguments: " << FirstDifference(module.maths, oracle.maths);
  }
  if (!module.outstanding.none() || !oracle.outstanding.none()) {
    why << "\n  left with the host: module " << OutstandingText(module.outstanding) << "; oracle "
        << OutstandingText(oracle.outstanding);
  }
  if (!module.guardsIntact || !oracle.guardsIntact) {
    why << "\n  guards broken: module " << !module.guardsIntact << ", oracle "
        << !oracle.guardsIntact;
  }
  const std::string text = why.str();
  if (text.empty()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << text;
}

}  // namespace differential
