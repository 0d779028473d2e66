// Runs vorlane-render as a separate process in a scratch directory of its own.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tool_test {

// A fresh empty directory, removed with its contents when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names of the files in it, sorted.
  std::vector<std::string> list() const;

 private:
  std::string path_;
};

// Where the program's standard streams go, beyond the defaults: standard input empty,
// standard output and error captured.
struct Streams {
  std::string input;              // a file to read standard input from
  std::string output;             // a file to send standard output to instead of capturing it
  bool errorOnTerminal = false;   // standard error on a pseudo-terminal, captured from it
  bool outputOnTerminal = false;  // standard output on a pseudo-terminal, captured from it
};

struct ToolResult {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, when one did
  std::string out;
  std::string err;
};

// Runs the program with `args` in `dir`, environment as ours plus `env`.
ToolResult RunTool(const ScratchDir& dir, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env = {}, const Streams& streams = {});

// Runs `command` (a program, found on the PATH, and its first arguments) with `args`, as RunTool
// runs vorlane-render: the Windows renderer under Wine, say.
ToolResult RunCommand(const ScratchDir& dir, const std::vector<std::string>& command,
                      const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {},
                      const Streams& streams = {});

// A run going on in the background; Wait() collects it.
class RunningTool {
 public:
  RunningTool(const ScratchDir& dir, const std::vector<std::string>& args);
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  pid_t pid() const { return pid_; }
  // Whether it has ended already; wait() then collects at once.
  bool ended();
  ToolResult wait();

 private:
  std::string outPath_, errPath_;
  pid_t pid_ = -1;
  bool waited_ = false;
  bool ended_ = false;
  int wstatus_ = 0;
};

// The bytes of a file; empty when it cannot be read.
std::string Slurp(const std::string& path);

// A text's lines, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

}  // namespace tool_test
