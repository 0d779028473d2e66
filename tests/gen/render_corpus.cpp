// Renders every golden frame with the built module into a folder as <name>.png and writes the
// folder's manifest of decoded pixels, pixels.txt. scripts/regenerate_corpus.sh runs it; the
// tests only read what it wrote.
//   render_corpus tests/data/corpus
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tests/support/corpus_cases.h"
#include "tests/support/image_compare.h"
#include "tests/support/pixel_manifest.h"
#include "tests/support/png_files.h"

namespace corpus = test_support::corpus;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  try {
    harness::Module module;
    std::vector<test_support::ManifestEntry> entries;
    for (const corpus::Case& c : corpus::kCases) {
      const corpus::Rendered frame = corpus::Render(module, c);
      if (!frame.failure.empty() || !frame.outstanding.none() || !frame.guardsIntact) {
        std::fprintf(stderr, "%s: %s\n", c.name,
                     !frame.failure.empty() ? frame.failure.c_str()
                     : frame.guardsIntact   ? "resources left with the host"
                                            : "a write outside a buffer");
        return 1;
      }
      const std::string path = folder + "/" + c.name + ".png";
      test_support::WritePng(path, frame.image.width, frame.image.height,
                             test_support::RgbaOf(frame.image), test_support::PngLayout::Rgba);
      // The tests compare with the picture as they decode it: it must be the frame exactly.
      const auto written = test_support::ReadPng(path);
      if (!written ||
          !test_support::CompareImages(test_support::ImageOf(*written), frame.image).same()) {
        std::fprintf(stderr, "%s: %s does not read back as the frame\n", c.name, path.c_str());
        return 1;
      }
      entries.push_back(test_support::EntryOf(c.name, frame.image));
      std::printf("%s\n", test_support::ManifestLine(entries.back()).c_str());
    }
    if (!test_support::WriteManifest(folder + "/pixels.txt", entries)) {
      std::fprintf(stderr, "cannot write %s/pixels.txt\n", folder.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
