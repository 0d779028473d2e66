#include "bench/service_bench.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "harness/guarded_buffer.h"
#include "harness/stand_in_host.h"

namespace {

constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;

// A layer as the ring leaves one: mostly clear, a band of opaque pixels, soft edges between.
std::vector<Pixel8> RingLikeLayer() {
  std::vector<Pixel8> pixels(static_cast<size_t>(kWidth) * kHeight, Pixel8{0, 0, 0, 0});
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const double dx = (x - kWidth / 2) / 1500.0;
      const double dy = (y - kHeight / 2) / 900.0;
      const double off = (dx * dx + dy * dy - 1) * 900.0;  // about pixels from the centre line
      const double edge = off < 0 ? -off : off;
      if (edge < 60) {
        const uint8_t alpha = edge < 50 ? 255 : static_cast<uint8_t>((60 - edge) * 25.5);
        pixels[static_cast<size_t>(y) * kWidth + x] = Pixel8{alpha, 190, 250, 185};
      }
    }
  }
  return pixels;
}

// Every pixel partly transparent: the composite's arithmetic on every one.
std::vector<Pixel8> PartialLayer() {
  std::mt19937 random(7);
  std::vector<Pixel8> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (Pixel8& p : pixels) {
    const uint32_t bits = static_cast<uint32_t>(random());
    p = Pixel8{static_cast<uint8_t>(1 + bits % 254), static_cast<uint8_t>(bits >> 8),
               static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  }
  return pixels;
}

// Two UHD buffers and a host to ask for the services; the destination holds a half-transparent
// pattern, the source what the benchmark sets (clear when it sets nothing).
struct ServiceFrame {
  explicit ServiceFrame(const std::vector<Pixel8>& source)
      : from(kWidth, kHeight, false), to(kWidth, kHeight, false) {
    host.logCalls = false;
    host.lendBuffer(from);
    host.lendBuffer(to);
    if (!source.empty()) {
      from.setPixels(source);
    }
    std::vector<Pixel8> pattern(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < pattern.size(); ++i) {
      pattern[i] = ((i / 16) % 2 == 0) ? Pixel8{255, 200, 40, 40} : Pixel8{128, 20, 40, 200};
    }
    to.setPixels(pattern);
    fromRecord = from.record();
    toRecord = to.record();
  }
  const HostUtilityTable& utility() { return *host.inData().utility; }
  EffectRef ref() { return host.inData().ref; }

  harness::StandInHost host;
  harness::GuardedBuffer from, to;
  PixelBuffer fromRecord{}, toRecord{};
};

constexpr size_t kBytes = static_cast<size_t>(kWidth) * kHeight * 4;

void Clear(benchmark::State& state) {
  ServiceFrame frame({});
  for (auto _ : state) {
    if (frame.utility().fillBuffer(frame.ref(), nullptr, nullptr, &frame.toRecord) != 0) {
      state.SkipWithError("the clear failed");
    }
  }
}

void Memset(benchmark::State& state) {
  std::vector<uint8_t> bytes(kBytes, 1);
  for (auto _ : state) {
    std::memset(bytes.data(), 0, bytes.size());
    benchmark::ClobberMemory();
  }
}

void Copy(benchmark::State& state) {
  ServiceFrame frame(PartialLayer());
  for (auto _ : state) {
    if (frame.utility().copyBuffer(frame.ref(), &frame.fromRecord, &frame.toRecord, nullptr,
                                   nullptr) != 0) {
      state.SkipWithError("the copy failed");
    }
  }
}

void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 1);
  std::vector<uint8_t> to(kBytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  }
}

// The composite as a render asks for it; the destination goes back to its pattern before each
// frame (outside the timing), so every frame composites the same pixels.
void Composite(benchmark::State& state, bool partial) {
  ServiceFrame frame(partial ? PartialLayer() : RingLikeLayer());
  const std::vector<Pixel8> pattern = frame.to.pixels();
  const HostRect rect{0, 0, static_cast<int16_t>(kHeight), static_cast<int16_t>(kWidth)};
  const BlendRecord over{2, 0, 255, 0, 0x8000};
  for (auto _ : state) {
    state.PauseTiming();
    frame.to.setPixels(pattern);
    state.ResumeTiming();
    if (frame.utility().compositeBuffer(frame.ref(), 1, 1, 0, &rect, &frame.fromRecord, &over,
                                        nullptr, 0, 0, &frame.toRecord) != 0) {
      state.SkipWithError("the composite failed");
    }
  }
}

const char* const kServices[][2] = {
    {"clear", "memset"},
    {"copy", "memcpy"},
    {"composite_ring_like", "memcpy"},
    {"composite_partial", "memcpy"},
};

std::string ServiceName(const char* variant) {
  return std::string("uhd_services/") + variant;
}

}  // namespace

void RegisterServiceBenchmarks() {
  ConfigureRepetitions(benchmark::RegisterBenchmark(ServiceName("clear").c_str(), Clear));
  ConfigureRepetitions(benchmark::RegisterBenchmark(ServiceName("memset").c_str(), Memset));
  ConfigureRepetitions(benchmark::RegisterBenchmark(ServiceName("copy").c_str(), Copy));
  ConfigureRepetitions(benchmark::RegisterBenchmark(ServiceName("memcpy").c_str(), Memcpy));
  ConfigureRepetitions(
      benchmark::RegisterBenchmark(ServiceName("composite_ring_like").c_str(), Composite, false));
  ConfigureRepetitions(
      benchmark::RegisterBenchmark(ServiceName("composite_partial").c_str(), Composite, true));
}

void PrintServiceSummary(std::ostream& out, const MedianReporter& medians) {
  out << "\nThe host's services on a 3840x2160 frame, median ms, beside the memory floor:\n";
  char line[160];
  std::snprintf(line, sizeof line, "%-20s %8s %8s %8s %7s\n", "service", "ms", "floor", "ms",
                "ratio");
  out << line;
  for (const auto& service : kServices) {
    const auto ms = medians.medianMs(ServiceName(service[0]));
    const auto floor = medians.medianMs(ServiceName(service[1]));
    char cells[3][16] = {"-", "-", "-"};
    if (ms) {
      std::snprintf(cells[0], sizeof cells[0], "%.3f", *ms);
    }
    if (floor) {
      std::snprintf(cells[1], sizeof cells[1], "%.3f", *floor);
    }
    if (ms && floor) {
      std::snprintf(cells[2], sizeof cells[2], "%.2f", *ms / *floor);
    }
    std::snprintf(line, sizeof line, "%-20s %8s %8s %8s %7s\n", service[0], cells[0], service[1],
                  cells[1], cells[2]);
    out << line;
  }
}
