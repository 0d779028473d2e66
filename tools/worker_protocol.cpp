#include "tools/worker_protocol.h"

std::vector<std::string> WorkerArguments(char** argv, int index, int count) {
  std::vector<std::string> words;
  for (char** word = argv + 1; *word != nullptr; ++word) {
    words.push_back(*word);
  }
  words.push_back("--worker=" + std::to_string(index) + "/" + std::to_string(count));
  return words;
}

void TakeLines(WorkerOutput* output, ProgressReport* progress) {
  for (;;) {
    const auto end = output->pending.find('\n');
    if (end == std::string::npos) {
      return;
    }
    const std::string line = output->pending.substr(0, end + 1);
    output->pending.erase(0, end + 1);
    if (line.rfind("frame ", 0) == 0) {
      progress->frameDone();
    } else {
      output->message += line;
    }
  }
}
