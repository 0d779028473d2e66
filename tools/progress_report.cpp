#include "tools/progress_report.h"

#include <unistd.h>

#include <cstdio>

ProgressReport::ProgressReport(int frames, bool quiet)
    : frames_(frames),
      quiet_(quiet),
      terminal_(!quiet && isatty(STDERR_FILENO) != 0),
      start_(std::chrono::steady_clock::now()) {}

double ProgressReport::elapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressReport::frameDone() {
  ++done_;
  if (!terminal_) {
    return;
  }
  const double elapsed = elapsedSeconds();
  const double left = elapsed / done_ * (frames_ - done_);
  // Trailing spaces wipe what a longer line before it left.
  std::fprintf(stderr, "\rframe %d of %d, %.1f s elapsed, about %.1f s left   ", done_, frames_,
               elapsed, left);
  std::fflush(stderr);
}

void ProgressReport::finish(const std::string& where, int jobs) {
  if (quiet_) {
    return;
  }
  if (terminal_) {
    std::fputc('\n', stderr);
  }
  std::fprintf(stderr, "wrote %d frames%s in %.2f s with %d job%s\n", done_, where.c_str(),
               elapsedSeconds(), jobs, jobs == 1 ? "" : "s");
}
