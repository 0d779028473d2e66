// vorlane-render: loads the built module into the stand-in host, sends it global set-up,
// parameter set-up, one render per frame and global tear-down, and writes each frame's output
// buffer as an RGBA PNG. A sequence is shared among worker processes.
#if defined(__linux__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "tools/command_line.h"
#include "tools/flag_values.h"
#include "tools/frame_input.h"
#include "tools/interrupt_cleanup.h"
#include "tools/module_file.h"
#include "tools/output_file.h"
#include "tools/progress_report.h"
#include "tools/render_session.h"
#include "tools/worker_pool.h"

namespace {

// The project's version, the module's path, what the module says of its own version (the
// version it reports at global set-up and its about text) and its file's version resource where
// the platform has one.
void PrintVersion() {
  std::cout << "vorlane-render " << VORLANE_VERSION << "\n";
  RenderSession session;
  const std::string about = session.aboutText();
  std::ostringstream version;
  version << "0x" << std::hex << session.reportedVersion();
  std::cout << "module: " << AbsolutePath(session.modulePath()) << "\n"
            << "module version: " << version.str()
            << " (reported at global set-up; about text: " << about.substr(0, about.find('\n'))
            << ")\n"
            << ModuleFileVersionLine(session.modulePath()) << "\n";
  session.finish();
}

// A frame's file, or "-" when the sequence goes to standard output.
std::string FramePath(const RenderOptions& options, int frame) {
  return options.sequenceNames ? FrameName(*options.sequenceNames, options.firstNumber + frame)
                               : *options.out;
}

// Where the sequence went, for its summary line.
std::string Written(const RenderOptions& options) {
  if (!options.sequenceNames) {
    return " to standard output";
  }
  return ", " + FramePath(options, 0) + " to " + FramePath(options, options.frames - 1) + ",";
}

// Frames of the sequence in this process: all of them, or a worker's share, each reported on
// standard output to the process that shares them out.
int RenderHere(const RenderOptions& options, const FrameInput& input) {
  RenderSession session;
  if (options.timeRuns > 0) {
    session.timeRenders(options, input.pixels);
  } else if (!options.sequence) {
    session.renderFrame(options, input.pixels, 0, *options.out);
  } else if (options.worker) {
    if (!options.sequenceNames) {
      MakeStandardOutputBinary();
    }
    for (int frame = options.worker->index; frame < options.frames;
         frame += options.worker->count) {
      if (options.sequenceNames) {
        session.renderFrame(options, input.pixels, frame, FramePath(options, frame));
        ReportFrame(frame);
      } else {
        SendFrame(frame, session.renderFramePng(options, input.pixels, frame));
      }
    }
  } else {
    ProgressReport progress(options.frames, options.quiet);
    for (int frame = 0; frame < options.frames; ++frame) {
      session.renderFrame(options, input.pixels, frame, FramePath(options, frame));
      progress.frameDone();
    }
    progress.finish(Written(options), 1);
  }
  session.finish();
  return 0;
}

int RenderSequenceWithWorkers(char** argv, const RenderOptions& options, const FrameInput& input) {
  // Load the module once here, so that a module that cannot be loaded is reported once.
  { const harness::Module check = LoadModule(); }
  const int workers = std::min(options.jobs, options.frames);
  ProgressReport progress(options.frames, options.quiet);
  const bool fromStandardInput = options.input && *options.input == "-";
  FrameOrder order(workers, [](const std::vector<uint8_t>& png) { WriteFrame("-", png); });
  const int status =
      RunWorkers(argv, workers, fromStandardInput ? input.file : std::vector<uint8_t>{}, &progress,
                 options.sequenceNames ? nullptr : &order);
  if (status == 0) {
    progress.finish(Written(options), workers);
  }
  return status;
}

int Run(char** argv, RenderOptions& options) {
  if (options.version) {
    PrintVersion();
    return 0;
  }
  if (options.about) {
    RenderSession session;
    std::cout << session.aboutText() << "\n";
    session.finish();
    return 0;
  }
  if (options.out == "-" && !options.force && !options.worker && StandardOutputIsTerminal()) {
    throw FlagError(
        "--out", "standard output is a terminal",
        "-o - with standard output sent to a file or a pipe (> ring.png, | ffmpeg ...), "
        "or --force to write the PNG to the terminal all the same");
  }
  const FrameInput input = LoadFrameInput(&options);
  if (options.sequence && !options.worker && options.jobs > 1 && options.frames > 1) {
    return RenderSequenceWithWorkers(argv, options, input);
  }
  return RenderHere(options, input);
}

}  // namespace

int main(int argc, char** argv) {
  // Every frame allocates and frees buffers of megabytes; kept in the heap instead of being
  // mapped and unmapped each time, they cost page faults only on the first frame.
#if defined(__linux__)
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  InstallInterruptCleanup();
  RenderOptions options;
  if (const int status = ParseCommandLine(argc, argv, &options); status >= 0) {
    return status;
  }
  try {
    return Run(argv, options);
  } catch (const FlagError& error) {
    std::cerr << "vorlane-render: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "vorlane-render: " << error.what() << "\n";
    return 1;
  }
}
