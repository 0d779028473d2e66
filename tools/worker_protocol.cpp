#include "tools/worker_protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

constexpr const char* kFramePrefix = "frame ";

void SendToMainProcess(const void* bytes, size_t size) {
  if (std::fwrite(bytes, 1, size, stdout) != size || std::fflush(stdout) != 0) {
    throw std::runtime_error(std::string("cannot send a frame to the main process (") +
                             std::strerror(errno) + ")");
  }
}

void DropCarriageReturns(std::string* text) {
  text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
}

}  // namespace

std::vector<std::string> WorkerArguments(char** argv, int index, int count) {
  std::vector<std::string> words;
  for (char** word = argv + 1; *word != nullptr; ++word) {
    words.push_back(*word);
  }
  words.push_back("--worker=" + std::to_string(index) + "/" + std::to_string(count));
  return words;
}

void ReportFrame(int frame) {
  const std::string line = kFramePrefix + std::to_string(frame) + "\n";
  SendToMainProcess(line.data(), line.size());
}

void SendFrame(int frame, const std::vector<uint8_t>& png) {
  const std::string line =
      kFramePrefix + std::to_string(frame) + " " + std::to_string(png.size()) + "\n";
  SendToMainProcess(line.data(), line.size());
  SendToMainProcess(png.data(), png.size());
}

FrameOrder::FrameOrder(int workers, std::function<void(const std::vector<uint8_t>&)> write)
    : workers_(workers), write_(std::move(write)) {}

void FrameOrder::add(int frame, std::vector<uint8_t> png) {
  waiting_.emplace(frame, std::move(png));
  for (auto next = waiting_.find(next_); next != waiting_.end(); next = waiting_.find(next_)) {
    write_(next->second);
    waiting_.erase(next);
    ++next_;
  }
}

bool FrameOrder::waitsOn(int index) const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [&](const auto& entry) { return entry.first % workers_ == index; });
}

void TakeLines(WorkerOutput* output, ProgressReport* progress, FrameOrder* order) {
  std::string& pending = output->pending;
  for (;;) {
    const auto end = pending.find('\n');
    if (end == std::string::npos) {
      return;
    }
    std::string line = pending.substr(0, end);
    DropCarriageReturns(&line);
    if (line.rfind(kFramePrefix, 0) != 0) {
      output->message += line + "\n";
      pending.erase(0, end + 1);
      continue;
    }
    int frame = 0;
    size_t size = 0;
    const bool sent = order != nullptr && std::sscanf(line.c_str() + std::strlen(kFramePrefix),
                                                      "%d %zu", &frame, &size) == 2;
    if (sent) {
      if (pending.size() - (end + 1) < size) {
        return;  // the rest of the frame is still on its way
      }
      const auto* bytes = reinterpret_cast<const uint8_t*>(pending.data() + end + 1);
      std::vector<uint8_t> png(bytes, bytes + size);
      pending.erase(0, end + 1 + size);
      progress->frameDone();
      order->add(frame, std::move(png));
      continue;
    }
    pending.erase(0, end + 1);
    progress->frameDone();
  }
}

void TakeRest(WorkerOutput* output) {
  DropCarriageReturns(&output->pending);
  output->message += output->pending;
  output->pending.clear();
}
