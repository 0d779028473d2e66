// Runs the fuzz target's life over files without libFuzzer, so that a finding replays in any
// build, and sends the same inputs through built modules to check that they agree with it:
//   render_fuzz_replay [--module PATH]... [--outcomes FILE] [--expect FILE] INPUT...
// Each INPUT is a file or a directory, read one level deep; inputs run in order of name.
//   --module PATH   also send every input through PATH's main (vorlane.so, vorlane.dll); its
//                   results, polls, frames and calls must equal the entry point built in.
//   --outcomes FILE write the built-in entry point's outcomes, one line per input.
//   --expect FILE   the built-in entry point's outcomes must equal FILE's, written by
//                   --outcomes in another build (the fuzz build's, say).
// A finding aborts as it does under the fuzzer; a disagreement is reported and fails the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/entry.h"
#include "fuzz/effect_life.h"
#include "fuzz/frame_input.h"
#include "harness/stand_in_host.h"

namespace {

struct Options {
  std::vector<std::string> modules;
  std::string outcomesFile;
  std::string expectFile;
  std::vector<std::filesystem::path> inputs;
};

[[noreturn]] void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--module PATH]... [--outcomes FILE] [--expect FILE] "
               "FILE_OR_DIRECTORY...\n",
               program);
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool valued = arg == "--module" || arg == "--outcomes" || arg == "--expect";
    if (valued && i + 1 == argc) {
      Usage(argv[0]);
    }
    if (arg == "--module") {
      options.modules.push_back(argv[++i]);
    } else if (arg == "--outcomes") {
      options.outcomesFile = argv[++i];
    } else if (arg == "--expect") {
      options.expectFile = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      Usage(argv[0]);
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        if (entry.is_regular_file()) {
          options.inputs.push_back(entry.path());
        }
      }
    } else {
      options.inputs.push_back(arg);
    }
  }
  if (options.inputs.empty()) {
    Usage(argv[0]);
  }
  std::sort(options.inputs.begin(), options.inputs.end());
  return options;
}

bool ReadBytes(const std::filesystem::path& path, std::vector<uint8_t>* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// Lines of "name<TAB>outcome", as --outcomes writes them.
std::map<std::string, std::string> ReadOutcomes(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    throw std::runtime_error("cannot read outcomes from " + path);
  }
  std::map<std::string, std::string> outcomes;
  std::string line;
  while (std::getline(file, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) {
      outcomes[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  return outcomes;
}

void ReportDisagreement(const std::string& input, const std::string& who,
                        const std::string& expected, const std::string& actual) {
  std::fprintf(stderr, "%s: %s disagrees with the entry point built in\n  built in: %s\n  %s: %s\n",
               input.c_str(), who.c_str(), expected.c_str(), who.c_str(), actual.c_str());
}

int Replay(const Options& options) {
  fuzz::LifeRunner core(VorlaneMain, "built in");
  std::vector<std::unique_ptr<harness::Module>> modules;
  std::vector<std::unique_ptr<fuzz::LifeRunner>> runners;
  for (const std::string& path : options.modules) {
    modules.push_back(std::make_unique<harness::Module>(path));
    runners.push_back(std::make_unique<fuzz::LifeRunner>(modules.back()->entry(), path));
  }
  std::map<std::string, std::string> expected;
  if (!options.expectFile.empty()) {
    expected = ReadOutcomes(options.expectFile);
  }
  std::unique_ptr<std::ofstream> outcomes;
  if (!options.outcomesFile.empty()) {
    outcomes = std::make_unique<std::ofstream>(options.outcomesFile);
  }

  bool ok = true;
  int runs = 0;
  for (const std::filesystem::path& path : options.inputs) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, &bytes)) {
      ok = false;
      continue;
    }
    ++runs;
    const std::string name = path.filename().string();
    const fuzz::FrameInput input = fuzz::ReadFrameInput(bytes.data(), bytes.size());
    const fuzz::Outcome outcome = core.run(input);
    for (size_t i = 0; i < runners.size(); ++i) {
      const fuzz::Outcome other = runners[i]->run(input);
      if (other != outcome) {
        ReportDisagreement(name, options.modules[i], outcome, other);
        ok = false;
      }
    }
    if (!options.expectFile.empty()) {
      const auto found = expected.find(name);
      const std::string theirs = found == expected.end() ? "(none)" : found->second;
      if (theirs != outcome) {
        ReportDisagreement(name, options.expectFile, outcome, theirs);
        ok = false;
      }
    }
    if (outcomes) {
      *outcomes << name << '\t' << outcome << '\n';
    }
  }
  std::printf("replayed %d inputs through the entry point built in", runs);
  for (const std::string& module : options.modules) {
    std::printf(" and %s", module.c_str());
  }
  std::printf("%s: %s\n", options.expectFile.empty() ? "" : ", against the expected outcomes",
              ok ? "all agree" : "DISAGREEMENT");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Replay(ParseOptions(argc, argv));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
