#include "web/program/newer_change_abort.h"

#include <emscripten.h>

namespace {

// The worker tells, from the generation counter that the page shares with it, whether a change
// newer than the frame being rendered has arrived. It never blocks.
// (JavaScript inside: kept from the C++ formatter.)
// clang-format off
EM_JS(int, NewerChangeWaiting, (), {
  return Module.newerChangeWaiting !== undefined && Module.newerChangeWaiting() ? 1 : 0;
});
// clang-format on

// One host per program, so its own CheckAbort can live here.
CheckAbortFn gHostCheckAbort = nullptr;

int32_t CheckAbortOrNewerChange(EffectRef ref) {
  if (NewerChangeWaiting() != 0) {
    return kNewerChangeWaiting;
  }
  return gHostCheckAbort(ref);
}

}  // namespace

void AbortOnNewerChange(harness::StandInHost& host) {
  gHostCheckAbort = host.inData().checkAbort;
  host.inData().checkAbort = CheckAbortOrNewerChange;
}
