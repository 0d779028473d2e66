#include "bench/summary_table.h"

#include <cstdio>
#include <optional>

namespace {

std::string Cell(std::optional<double> value, const char* format) {
  if (!value) {
    return "-";
  }
  char text[32];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) {
    return std::nullopt;
  }
  return *a / *b;
}

}  // namespace

std::string BenchmarkName(const RingCase& ring, const char* variant) {
  return std::string(ring.name) + "/" + variant;
}

void PrintSummary(std::ostream& out, const MedianReporter& medians,
                  const std::array<uint64_t, kRingCases.size()>& shadedPixels) {
  char line[256];
  std::snprintf(line, sizeof line, "%-13s %11s %9s %9s %9s %8s %8s %8s %10s %8s\n", "case", "frame",
                "direct", "composite", "cairo", "direct/", "clear", "direct/", "shaded", "ns per");
  out << "\nMedian frame times in ms; ratios of medians measured in this run.\n" << line;
  std::snprintf(line, sizeof line, "%-13s %11s %9s %9s %9s %8s %8s %8s %10s %8s\n", "", "", "", "",
                "", "cairo", "", "clear", "pixels", "shaded");
  out << line;
  for (size_t i = 0; i < kRingCases.size(); ++i) {
    const RingCase& ring = kRingCases[i];
    const auto direct = medians.medianMs(BenchmarkName(ring, kDirect));
    const auto clear = medians.medianMs(BenchmarkName(ring, kClear));
    // The module's own work per shaded pixel: the frame less the clear it must make.
    std::optional<double> nsPerShaded;
    if (direct && clear && shadedPixels[i] > 0) {
      nsPerShaded = (*direct - *clear) * 1e6 / static_cast<double>(shadedPixels[i]);
    }
    const std::string frame =
        std::to_string(ring.frameWidth) + "x" + std::to_string(ring.frameHeight);
    std::snprintf(
        line, sizeof line, "%-13s %11s %9s %9s %9s %8s %8s %8s %10llu %8s\n", ring.name,
        frame.c_str(), Cell(direct, "%.4g").c_str(),
        Cell(medians.medianMs(BenchmarkName(ring, kComposite)), "%.4g").c_str(),
        Cell(medians.medianMs(BenchmarkName(ring, kCairo)), "%.4g").c_str(),
        Cell(Ratio(direct, medians.medianMs(BenchmarkName(ring, kCairo))), "%.2f").c_str(),
        Cell(clear, "%.4g").c_str(), Cell(Ratio(direct, clear), "%.2f").c_str(),
        static_cast<unsigned long long>(shadedPixels[i]), Cell(nsPerShaded, "%.2f").c_str());
    out << line;
  }
}
