// The renderer's --help: one line per flag, within 100 columns, then notes and examples.
#pragma once

#include <string>
#include <vector>

// One line of the flag list: a section title when `names` is empty.
struct HelpEntry {
  std::string names;  // "-o, --out"
  std::string value;  // "FILE", or empty for a switch
  std::string text;
};

std::string HelpText(const std::vector<HelpEntry>& entries);
