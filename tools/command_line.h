// The renderer's command line: what to render, how often and where the pixels go.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"
#include "tools/animation.h"
#include "tools/flag_values.h"
#include "tools/frame_name.h"
#include "tools/png_io.h"
#include "tools/ring_parameters.h"

// Which frames of a sequence one worker process renders: every `count`th from `index`.
struct WorkerShare {
  int index = 0;
  int count = 1;
};

struct RenderOptions {
  harness::FrameSetup setup;         // still-frame values; size and centre once the input is in
  std::optional<FrameSize> size;     // --size
  bool centerGiven = false;          // otherwise the centre is the frame's middle
  std::optional<std::string> input;  // the input layer's file, "-" for standard input
  std::optional<std::string> out;    // a single frame's file, or "-" for a sequence's stream
  bool sequence = false;             // --frames: named by sequenceNames, or all to out ("-")
  std::optional<FrameNamePattern> sequenceNames;  // set for --frames with a file name
  bool force = false;                             // -o - even when standard output is a terminal
  int frames = 1;
  int firstNumber = 0;  // the number in the first frame's file name
  int jobs = 1;         // worker processes for a sequence
  bool quiet = false;
  int compressionLevel = kFastestCompression;
  std::vector<Animation> animations;
  int timeRuns = 0;  // 0: no timing
  bool about = false;
  bool version = false;
  std::optional<WorkerShare> worker;  // set in a worker process
};

// Parses argv into `options`. Returns -1 to go on, or the exit status to end with at once:
// 0 after --help, 2 after a mistake in the command line, which it has reported on standard
// error. Files are not touched here.
int ParseCommandLine(int argc, char** argv, RenderOptions* options);

// The number of cores this process may run on.
int AvailableCores();
