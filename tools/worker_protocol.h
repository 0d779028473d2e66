// How the renderer and its worker processes talk, on every platform: a worker gets the run's
// own command line with its share of the frames added last, and reports each frame it has
// written as a line "frame N" on its standard output. For a sequence on standard output it sends
// the frame itself instead: a line "frame N SIZE", then the SIZE bytes of its PNG file. Anything
// else it says is its message.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/progress_report.h"

// The arguments of worker `index` of `count` after the program's name: argv's own, then
// --worker=I/J, last because a flag given twice takes its last value.
std::vector<std::string> WorkerArguments(char** argv, int index, int count);

// In a worker: frame `frame` is written to its file.
void ReportFrame(int frame);
// In a worker: frame `frame`'s PNG, sent whole on standard output (in binary mode).
void SendFrame(int frame, const std::vector<uint8_t>& png);

// The frames that workers send, passed on in frame order whichever worker sends one first.
// Worker I of J renders frames I, I + J, I + 2J and so on, in that order.
class FrameOrder {
 public:
  FrameOrder(int workers, std::function<void(const std::vector<uint8_t>&)> write);
  // Frame `frame` has come; it and every waiting frame now next in order are written.
  void add(int frame, std::vector<uint8_t> png);
  // Whether a frame of worker `index` waits for an earlier frame of another. Its output is then
  // left unread, so that a worker ahead of the rest waits instead of filling this process's
  // memory; the worker of the next frame never waits, so the run always moves on.
  bool waitsOn(int index) const;

 private:
  int workers_;
  std::function<void(const std::vector<uint8_t>&)> write_;
  int next_ = 0;
  std::map<int, std::vector<uint8_t>> waiting_;
};

// What a worker has written so far and not yet taken apart.
struct WorkerOutput {
  std::string pending;  // output not yet split into lines and frames
  std::string message;  // what it said that is not a frame report
};

// Takes the complete lines and frames out of `output->pending`: each frame report or frame
// counts a frame in `progress`, each frame goes to `order` (null when frames go to files), every
// other line goes to the message. Carriage returns, which Windows' text mode adds to what a
// worker says, are dropped from its lines.
void TakeLines(WorkerOutput* output, ProgressReport* progress, FrameOrder* order);
// Adds what is left in `output->pending`, once the worker has ended, to its message.
void TakeRest(WorkerOutput* output);
