// A sequence rendered by worker processes: each is this program run again with the same
// command line and a share of the frames (--worker=I/J), so each loads its own stand-in host
// and module, as a host renders on one thread per module. The frames come out with the same
// bytes as from one process. Workers report each written frame on their standard output; the
// first one to fail ends the others, and its message and status become the run's. For a
// sequence on standard output the workers send the frames themselves, which this process writes
// out in frame order.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/progress_report.h"
#include "tools/worker_protocol.h"

// Runs `workers` workers of the command line `argv` and returns the run's exit status.
// `standardInput` is handed to each worker's standard input (the input PNG when it came from
// there), so that every worker reads the same bytes. `order` takes the frames the workers send;
// null when they write their frames to files.
int RunWorkers(char** argv, int workers, const std::vector<uint8_t>& standardInput,
               ProgressReport* progress, FrameOrder* order);
