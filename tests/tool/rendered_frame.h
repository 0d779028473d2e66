// One frame rendered by vorlane-render to a file and read back, for tests that look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_files.h"
#include "tests/tool/run_tool.h"

namespace tool_test {

// Runs vorlane-render in `dir` with `args` and -o frame.png; the frame it wrote, or a failure
// with the tool's message.
inline testing::AssertionResult RenderedFrame(const ScratchDir& dir, std::vector<std::string> args,
                                              test_support::PngFile* frame) {
  args.insert(args.end(), {"-o", "frame.png"});
  const ToolResult result = RunTool(dir, args);
  if (result.status != 0) {
    return testing::AssertionFailure() << "exit status " << result.status << ": " << result.err;
  }
  std::optional<test_support::PngFile> png = test_support::ReadPng(dir.file("frame.png"));
  if (!png) {
    return testing::AssertionFailure() << "frame.png is missing or not a PNG";
  }
  *frame = std::move(*png);
  return testing::AssertionSuccess();
}

}  // namespace tool_test
