// One frame of a case under valgrind's callgrind tool, with collection switched on for that
// frame alone, so that its instruction count does not move with the machine's load.
#pragma once

#include "bench/ring_cases.h"

// Renders the frame once to warm up, then once with collection on. Run under
// `valgrind --tool=callgrind --collect-atstart=no`. After a direct frame it prints
// "visible pixels: N", the output's pixels with non-zero alpha, the pixels the ring drew, by
// which the frame's instructions are measured. Returns the process's exit status.
int RunCallgrindFrame(const RingCase& ring, bool composite);
