#include "tests/tool/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tool_test {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlane-tool-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::list() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

namespace {

// The program's argument and environment vectors, kept alive for posix_spawn.
struct Launch {
  std::vector<std::string> words;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;

  Launch(const std::vector<std::string>& command, const std::vector<std::string>& args,
         const std::map<std::string, std::string>& env) {
    words = command;
    words.insert(words.end(), args.begin(), args.end());
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (env.count(text.substr(0, text.find('='))) == 0) {
        environment.push_back(text);
      }
    }
    for (const auto& [name, value] : env) {
      environment.push_back(name + "=" + value);
    }
    for (std::string& entry : environment) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
  }
};

pid_t Spawn(const ScratchDir& dir, Launch& launch, posix_spawn_file_actions_t* actions) {
  posix_spawn_file_actions_addchdir_np(actions, dir.path().c_str());
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, launch.argv[0], actions, nullptr, launch.argv.data(), launch.envp.data());
  posix_spawn_file_actions_destroy(actions);
  if (spawned != 0) {
    throw std::runtime_error(std::string("cannot run ") + launch.argv[0]);
  }
  return pid;
}

void Decode(int wstatus, ToolResult* result) {
  result->status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result->signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
}

void Collect(pid_t pid, ToolResult* result) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  Decode(wstatus, result);
}

// A pseudo-terminal's two ends: the program writes to `follower`, the test reads `leader`.
struct Terminal {
  int leader = -1;
  std::string follower;
};

Terminal OpenTerminal() {
  Terminal terminal;
  terminal.leader = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal.leader < 0 || grantpt(terminal.leader) != 0 || unlockpt(terminal.leader) != 0) {
    throw std::runtime_error("cannot open a pseudo-terminal");
  }
  terminal.follower = ptsname(terminal.leader);
  return terminal;
}

// Reads the terminal until the program has ended and nothing is left to read.
std::string DrainTerminal(int leader, pid_t pid, ToolResult* result) {
  std::string text;
  bool ended = false;
  for (;;) {
    pollfd poll_fd{leader, POLLIN, 0};
    const int ready = poll(&poll_fd, 1, 50);
    if (ready > 0 && (poll_fd.revents & POLLIN) != 0) {
      char chunk[4096];
      const ssize_t got = read(leader, chunk, sizeof chunk);
      if (got > 0) {
        text.append(chunk, static_cast<size_t>(got));
        continue;
      }
    }
    if (ended) {
      return text;
    }
    int wstatus = 0;
    if (waitpid(pid, &wstatus, WNOHANG) == pid) {
      Decode(wstatus, result);
      ended = true;  // one more round takes what is still buffered
    }
  }
}

}  // namespace

ToolResult RunTool(const ScratchDir& dir, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env, const Streams& streams) {
  return RunCommand(dir, {VORLANE_RENDER}, args, env, streams);
}

ToolResult RunCommand(const ScratchDir& dir, const std::vector<std::string>& command,
                      const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const Streams& streams) {
  // Captured output goes beside the scratch directory so that listings of it stay clean.
  const std::string outPath = streams.output.empty() ? dir.path() + ".stdout" : streams.output;
  const std::string errPath = dir.path() + ".stderr";
  Launch launch(command, args, env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(
      &actions, 0, streams.input.empty() ? "/dev/null" : streams.input.c_str(), O_RDONLY, 0);
  // One stream at most on a pseudo-terminal: standard error, or else standard output.
  Terminal terminal;
  const int onTerminal = streams.errorOnTerminal ? 2 : streams.outputOnTerminal ? 1 : -1;
  if (onTerminal != 1) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  if (onTerminal >= 0) {
    terminal = OpenTerminal();
    posix_spawn_file_actions_addopen(&actions, onTerminal, terminal.follower.c_str(),
                                     O_RDWR | O_NOCTTY, 0);
  }
  if (onTerminal != 2) {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  const pid_t pid = Spawn(dir, launch, &actions);

  ToolResult result;
  if (onTerminal >= 0) {
    (onTerminal == 2 ? result.err : result.out) = DrainTerminal(terminal.leader, pid, &result);
    close(terminal.leader);
  } else {
    Collect(pid, &result);
  }
  if (onTerminal != 2) {
    result.err = Slurp(errPath);
    std::remove(errPath.c_str());
  }
  if (streams.output.empty() && onTerminal != 1) {
    result.out = Slurp(outPath);
    std::remove(outPath.c_str());
  }
  return result;
}

RunningTool::RunningTool(const ScratchDir& dir, const std::vector<std::string>& args)
    : outPath_(dir.path() + ".stdout"), errPath_(dir.path() + ".stderr") {
  Launch launch({VORLANE_RENDER}, args, {});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_ = Spawn(dir, launch, &actions);
}

RunningTool::~RunningTool() {
  if (!waited_) {
    kill(pid_, SIGKILL);
    wait();
  }
}

bool RunningTool::ended() {
  if (!ended_ && waitpid(pid_, &wstatus_, WNOHANG) == pid_) {
    ended_ = true;
  }
  return ended_;
}

ToolResult RunningTool::wait() {
  ToolResult result;
  if (ended_) {
    Decode(wstatus_, &result);
  } else {
    Collect(pid_, &result);
  }
  waited_ = true;
  result.out = Slurp(outPath_);
  result.err = Slurp(errPath_);
  std::remove(outPath_.c_str());
  std::remove(errPath_.c_str());
  return result;
}

}  // namespace tool_test
