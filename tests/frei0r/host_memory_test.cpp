// The plugin's memory over a long run in ffmpeg: 10,000 frames take no more than 500 do.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Finished {
  int status = -1;
  long maxRssKiB = 0;
};

// Runs ffmpeg on the plugin over `frames` frames of 320 x 240 into nothing, and takes its
// peak resident memory from the kernel's account of the child.
Finished RunFrames(int frames) {
  const std::vector<std::string> args = {
      "ffmpeg", "-nostdin", "-v", "error",
      // One thread throughout, so that the peak does not move with how far a busy machine's
      // threads let frames queue up.
      "-filter_threads", "1", "-f", "lavfi", "-i", "color=c=0x336699c0:s=320x240,format=rgba",
      "-frames:v", std::to_string(frames), "-vf",
      "frei0r=filter_name=vorlane:filter_params=0.5|0.5|0.5|0.5|0.1|0.5|#befab9|#191996|y",
      "-threads", "1", "-f", "null", "-"};
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("FREI0R_PATH", VORLANE_FREI0R_DIR, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Finished finished;
  int wstatus = 0;
  rusage usage{};
  if (pid > 0 && wait4(pid, &wstatus, 0, &usage) == pid && WIFEXITED(wstatus)) {
    finished.status = WEXITSTATUS(wstatus);
    finished.maxRssKiB = usage.ru_maxrss;
  }
  return finished;
}

TEST(HostMemory, TenThousandFramesInFfmpegKeepThePluginsMemoryFlat) {
  const Finished shortRun = RunFrames(500);
  const Finished longRun = RunFrames(10000);
  ASSERT_EQ(shortRun.status, 0);
  ASSERT_EQ(longRun.status, 0);
  // A kilobyte kept per frame would be ten megabytes; ffmpeg's own peak moves by far less.
  EXPECT_LT(longRun.maxRssKiB - shortRun.maxRssKiB, 2048)
      << "500 frames peaked at " << shortRun.maxRssKiB << " KiB, 10,000 at " << longRun.maxRssKiB
      << " KiB";
}

}  // namespace
