// The render's abort check on the page: a newer change of the controls stops the render in
// progress, through the host's CheckAbort, so that the worker can start on the newer one.
#pragma once

#include <cstdint>

#include "harness/stand_in_host.h"

// What CheckAbort answers, and so the render returns, when a newer change is waiting.
constexpr int32_t kNewerChangeWaiting = 0x4e455752;  // "NEWR"

// Puts the page's check in front of the host's own CheckAbort, which still counts every call
// and answers armed faults when no newer change is waiting.
void AbortOnNewerChange(harness::StandInHost& host);
