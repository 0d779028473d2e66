// Ctrl-C (SIGINT) or SIGTERM while a frame is being written: the program ends by that signal,
// leaves no temporary file, and keeps the frames already finished, whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

using test_support::ReadPng;
namespace {

struct InterruptCase {
  const char* name;
  std::vector<std::string> args;
  int signal;
  bool waitForAFinishedFrame;  // signal only once a frame is whole, so one is there to keep
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
  *os << c.name;
}

bool IsTemporary(const std::string& name) {
  return name.find(".tmp") != std::string::npos;
}

bool AnyFinished(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!IsTemporary(name)) {
      return true;
    }
  }
  return false;
}

bool AnyTemporary(const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), IsTemporary);
}

class Interrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupt, LeavesNoTemporaryFileAndKeepsTheFinishedFrames) {
  const InterruptCase& c = GetParam();
  ScratchDir dir;
  RunningTool tool(dir, c.args);
  // Wait until a frame is being written, the moment a signal can leave a temporary file.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool ready = false;
  while (!ready && !tool.ended() && std::chrono::steady_clock::now() < deadline) {
    const auto names = dir.list();
    ready = AnyTemporary(names) && (!c.waitForAFinishedFrame || AnyFinished(names));
    if (!ready) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ASSERT_TRUE(ready) << "no frame was being written: " << tool.wait().err;
  kill(tool.pid(), c.signal);
  const ToolResult result = tool.wait();
  EXPECT_EQ(result.signal, c.signal) << result.status << " " << result.err;

  const auto names = dir.list();
  EXPECT_FALSE(AnyTemporary(names)) << testing::PrintToString(names);
  EXPECT_EQ(AnyFinished(names), c.waitForAFinishedFrame) << testing::PrintToString(names);
  for (const std::string& name : names) {
    const auto png = ReadPng(dir.file(name));
    ASSERT_TRUE(png) << name << " is not a whole PNG";
  }
  // Workers ended with the program: nothing more is written afterwards.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(dir.list(), names);
}

// Large frames at the slowest compression, so that each is written for a while; a sequence's
// smaller, so that a first frame is soon finished.
#define SLOW_FRAME(side)                                                                       \
  "--size=" side "x" side, "--width=2000", "--height=1800", "--thickness=500", "--softness=1", \
      "--compression=9"

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupt,
    testing::Values(
        InterruptCase{"CtrlCDuringAFrame", {SLOW_FRAME("4000"), "-o", "out.png"}, SIGINT, false},
        InterruptCase{"TermDuringAFrame", {SLOW_FRAME("4000"), "-o", "out.png"}, SIGTERM, false},
        InterruptCase{"CtrlCDuringASequence",
                      {SLOW_FRAME("2000"), "--frames=50", "--jobs=1", "-o", "f%02d.png"},
                      SIGINT,
                      true},
        InterruptCase{"TermDuringASequenceInWorkers",
                      {SLOW_FRAME("2000"), "--frames=50", "--jobs=3", "-o", "f%02d.png"},
                      SIGTERM,
                      true}),
    [](const testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tool_test
