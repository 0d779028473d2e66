// The stand-in host's buffer services on a UHD frame beside memset and memcpy of the same
// bytes, the memory-speed floor each is held to.
#pragma once

#include <ostream>

#include "bench/median_reporter.h"

void RegisterServiceBenchmarks();

// The services' medians and their ratios to the floor; "-" where a benchmark did not run.
void PrintServiceSummary(std::ostream& out, const MedianReporter& medians);
