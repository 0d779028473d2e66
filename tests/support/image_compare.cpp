/*
 * Compares two frames and puts the outcome into words for a failing test. CompareImages gathers
 * the facts in an ImageDifference, Describe turns them into one line, and SameImage joins the two
 * into a test assertion. SamePixels wraps bare pixel lists as images first, so both kinds of input
 * go through the same comparison.
 */
#include "tests/support/image_compare.h"

#include <cstdlib>
#include <sstream>

namespace test_support {

namespace {

int LargestChannelDifference(Pixel8 a, Pixel8 b) {
  int largest = 0;
  // The bytes are promoted to int before subtracting, so a difference keeps its sign: 40 against
  // 200 gives -160, which counts as 160 below.
  const int differences[4] = {a.alpha - b.alpha, a.red - b.red, a.green - b.green, a.blue - b.blue};
  for (int d : differences) {
    largest = std::abs(d) > largest ? std::abs(d) : largest;
  }
  return largest;
}

harness::Image RowsOf(const std::vector<Pixel8>& pixels, int32_t width) {
  harness::Image image;
  image.width = width;
  // Whole rows only: 10 pixels at width 4 give height 2. A width of zero or less gives height 0
  // instead of a division.
  image.height = width > 0 ? static_cast<int32_t>(pixels.size() / static_cast<size_t>(width)) : 0;
  image.pixels = pixels;
  return image;
}

}  // namespace

std::string PixelText(Pixel8 p) {
  std::ostringstream text;
  text << int{p.alpha} << "," << int{p.red} << "," << int{p.green} << "," << int{p.blue};
  return text.str();
}

ImageDifference CompareImages(const harness::Image& actual, const harness::Image& expected) {
  ImageDifference difference;
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.pixels.size() != expected.pixels.size()) {
    // The differing count stays 0 here, so same() has to test sameSize as well.
    difference.sameSize = false;
    return difference;
  }
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    const Pixel8 a = actual.pixels[i];
    const Pixel8 e = expected.pixels[i];
    if (SamePixel(a, e)) {
      continue;
    }
    // The count is still 0 only at the first mismatch, so later ones leave the position and the
    // two pixels alone. Index 205 at width 100 is reported as (5, 2).
    if (difference.differing == 0) {
      difference.firstX = static_cast<int32_t>(i % static_cast<size_t>(actual.width));
      difference.firstY = static_cast<int32_t>(i / static_cast<size_t>(actual.width));
      difference.actualPixel = a;
      difference.expectedPixel = e;
    }
    ++difference.differing;
    const int largest = LargestChannelDifference(a, e);
    if (largest > difference.largestChannelDifference) {
      difference.largestChannelDifference = largest;
    }
  }
  return difference;
}

std::string Describe(const ImageDifference& difference, const harness::Image& actual,
                     const harness::Image& expected) {
  std::ostringstream text;
  // Sizes come first, because a size mismatch also has a differing count of 0 and would otherwise
  // read as equal.
  if (!difference.sameSize) {
    text << "sizes differ: " << actual.width << " x " << actual.height << " where "
         << expected.width << " x " << expected.height << " was expected";
  } else if (difference.differing == 0) {
    text << "the same " << actual.width << " x " << actual.height << " pixels";
  } else {
    text << difference.differing << " of " << actual.pixels.size() << " pixels differ; the first, ("
         << difference.firstX << ", " << difference.firstY << "), is "
         << PixelText(difference.actualPixel) << " where " << PixelText(difference.expectedPixel)
         << " (a,r,g,b) was expected; largest channel difference "
         << difference.largestChannelDifference;
  }
  return text.str();
}

testing::AssertionResult SameImage(const harness::Image& actual, const harness::Image& expected) {
  const ImageDifference difference = CompareImages(actual, expected);
  if (difference.same()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << Describe(difference, actual, expected);
}

testing::AssertionResult SamePixels(const std::vector<Pixel8>& actual,
                                    const std::vector<Pixel8>& expected, int32_t width) {
  // Compared before the rows are formed, since rounding down can hide the mismatch: 10 and 11
  // pixels at width 4 would both be described as 4 x 2.
  if (actual.size() != expected.size()) {
    return testing::AssertionFailure()
           << "sizes differ: " << actual.size() << " and " << expected.size() << " pixels";
  }
  return SameImage(RowsOf(actual, width), RowsOf(expected, width));
}

}  // namespace test_support
