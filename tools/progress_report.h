// What a sequence tells the person waiting for it, on standard error: a progress line kept up
// to date on a terminal (frame, of, elapsed, estimated time left), and one summary line at the
// end. --quiet silences both; a progress line never goes to a file or a pipe.
#pragma once

#include <chrono>
#include <string>

class ProgressReport {
 public:
  ProgressReport(int frames, bool quiet);
  // One more frame is written.
  void frameDone();
  // Ends the progress line and prints the summary; `where` says where the frames went, as
  // ", f0.png to f9.png," or " to standard output".
  void finish(const std::string& where, int jobs);

 private:
  double elapsedSeconds() const;

  int frames_;
  int done_ = 0;
  bool quiet_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_;
};
