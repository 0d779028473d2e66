// The manifest of the golden frames' pixels (tests/data/corpus/pixels.txt): for every picture its
// size and a hash of its decoded pixels, so that a build without a PNG decoder can still compare
// its frames with the accepted pictures. One line per picture, "name width height hash", the
// hash in 16 hexadecimal digits; lines starting with '#' are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness/stand_in_host.h"

namespace test_support {

// 64-bit FNV-1a over the pixels' bytes in buffer order (alpha, red, green, blue), top row first.
uint64_t HashPixels(const harness::Image& image);

struct ManifestEntry {
  std::string name;
  int32_t width = 0;
  int32_t height = 0;
  uint64_t hash = 0;
};

// The entry describing `image` under `name`.
ManifestEntry EntryOf(const std::string& name, const harness::Image& image);

// "name width height hash".
std::string ManifestLine(const ManifestEntry& entry);

struct Manifest {
  std::vector<ManifestEntry> entries;
  std::string problem;  // empty, or why the file could not be read
  const ManifestEntry* find(const std::string& name) const;  // null when not listed
};

Manifest ReadManifest(const std::string& path);

// Writes the header comment and one line per entry; false when the file cannot be written.
bool WriteManifest(const std::string& path, const std::vector<ManifestEntry>& entries);

}  // namespace test_support
