#include "tools/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/interrupt_cleanup.h"
#include "tools/worker_protocol.h"

extern char** environ;

namespace {

struct Worker {
  pid_t pid = -1;
  int output = -1;  // read end of its standard output and error
  WorkerOutput said;
  bool reaped = false;
  int status = 0;  // its exit status, as the run's
};

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe MakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot start workers (") + std::strerror(errno) + ")");
  }
  return {fds[0], fds[1]};
}

std::string ProgramPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) == sizeof path) {
    throw std::runtime_error("cannot find the running program to start workers");
  }
  return std::string(path, static_cast<size_t>(length));
}

Worker Start(const std::string& program, char** argv, int index, int count, bool feedInput,
             Pipe* input) {
  std::vector<std::string> words = WorkerArguments(argv, index, count);
  std::vector<char*> args = {const_cast<char*>(program.c_str())};
  for (std::string& word : words) {
    args.push_back(word.data());
  }
  args.push_back(nullptr);

  const Pipe output = MakePipe();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (feedInput) {
    *input = MakePipe();
    posix_spawn_file_actions_adddup2(&actions, input->read, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, output.write, 1);
  posix_spawn_file_actions_adddup2(&actions, output.write, 2);
  Worker worker;
  int spawned = 0;
  {
    const InterruptHold hold;
    spawned = posix_spawn(&worker.pid, program.c_str(), &actions, nullptr, args.data(), environ);
    if (spawned == 0) {
      NoteWorker(worker.pid);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  close(output.write);
  if (feedInput) {
    close(input->read);
  }
  if (spawned != 0) {
    close(output.read);
    throw std::runtime_error(std::string("cannot start a worker (") + std::strerror(spawned) + ")");
  }
  worker.output = output.read;
  return worker;
}

// Writes all of `bytes`; a worker that has ended early reads no more, and says why itself.
void Feed(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  close(fd);
}

void Reap(Worker* worker) {
  int wstatus = 0;
  {
    const InterruptHold hold;
    while (waitpid(worker->pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    ForgetWorker(worker->pid);
  }
  worker->reaped = true;
  if (WIFEXITED(wstatus)) {
    worker->status = WEXITSTATUS(wstatus);
  } else {
    worker->status = 1;
    worker->said.message += "vorlane-render: a worker process ended by signal " +
                            std::to_string(WTERMSIG(wstatus)) + "\n";
  }
}

void StopOthers(std::vector<Worker>* workers) {
  for (Worker& worker : *workers) {
    if (!worker.reaped) {
      kill(worker.pid, SIGTERM);
    }
  }
  for (Worker& worker : *workers) {
    if (!worker.reaped) {
      Reap(&worker);
    }
    if (worker.output >= 0) {
      close(worker.output);
      worker.output = -1;
    }
  }
}

// Reads every worker's output until all have ended, or one has failed; returns the run's status.
int FollowWorkers(std::vector<Worker>* workers, ProgressReport* progress, FrameOrder* order) {
  int open = static_cast<int>(workers->size());
  std::vector<char> chunk(1 << 16);
  while (open > 0) {
    std::vector<pollfd> polls;
    std::vector<Worker*> polled;
    for (size_t index = 0; index < workers->size(); ++index) {
      Worker& worker = (*workers)[index];
      if (worker.output >= 0 && !(order && order->waitsOn(static_cast<int>(index)))) {
        polls.push_back({worker.output, POLLIN, 0});
        polled.push_back(&worker);
      }
    }
    if (polls.empty()) {
      throw std::runtime_error("a worker ended without sending all of its frames");
    }
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error(std::string("cannot follow the workers (") + std::strerror(errno) +
                               ")");
    }
    for (size_t i = 0; i < polls.size(); ++i) {
      if (polls[i].revents == 0) {
        continue;
      }
      Worker& worker = *polled[i];
      const ssize_t got = read(worker.output, chunk.data(), chunk.size());
      if (got > 0) {
        worker.said.pending.append(chunk.data(), static_cast<size_t>(got));
        TakeLines(&worker.said, progress, order);
        continue;
      }
      if (got < 0 && errno == EINTR) {
        continue;
      }
      // The worker has closed its output: it has ended, or is about to.
      close(worker.output);
      worker.output = -1;
      --open;
      TakeRest(&worker.said);
      Reap(&worker);
      if (worker.status != 0) {
        StopOthers(workers);
        std::fputs(worker.said.message.c_str(), stderr);
        return worker.status;
      }
      std::fputs(worker.said.message.c_str(), stderr);
    }
  }
  return 0;
}

}  // namespace

int RunWorkers(char** argv, int count, const std::vector<uint8_t>& standardInput,
               ProgressReport* progress, FrameOrder* order) {
  const std::string program = ProgramPath();
  const bool feedInput = !standardInput.empty();
  std::vector<Worker> workers;
  std::vector<int> inputs;
  // A worker gone early must not end this process with SIGPIPE while its input is fed.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  try {
    for (int index = 0; index < count; ++index) {
      Pipe input;
      workers.push_back(Start(program, argv, index, count, feedInput, &input));
      inputs.push_back(input.write);
    }
  } catch (...) {
    StopOthers(&workers);
    sigaction(SIGPIPE, &previous, nullptr);
    throw;
  }
  for (const int fd : inputs) {
    if (fd >= 0) {
      Feed(fd, standardInput);
    }
  }
  sigaction(SIGPIPE, &previous, nullptr);

  try {
    return FollowWorkers(&workers, progress, order);
  } catch (...) {
    StopOthers(&workers);
    throw;
  }
}
