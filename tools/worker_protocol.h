// How the renderer and its worker processes talk, on every platform: a worker gets the run's
// own command line with its share of the frames added last, and reports each frame it has
// written as a line "frame N" on its standard output; anything else it says is its message.
#pragma once

#include <string>
#include <vector>

#include "tools/progress_report.h"

// The arguments of worker `index` of `count` after the program's name: argv's own, then
// --worker=I/J, last because a flag given twice takes its last value.
std::vector<std::string> WorkerArguments(char** argv, int index, int count);

// What a worker has written so far and not yet taken apart.
struct WorkerOutput {
  std::string pending;  // output not yet split into lines
  std::string message;  // what it said that is not a frame report
};

// Takes the complete lines out of `output->pending`: each frame report counts a frame in
// `progress`, every other line goes to the message.
void TakeLines(WorkerOutput* output, ProgressReport* progress);
