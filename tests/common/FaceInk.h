// The program's face as the tests expect to find it in pixels: which pixels
// a line's ink covers, and pixels read back compared with that.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shared/TextFace.h"

namespace faceink {

// Marks, in an area `width` x `height` stored row by row, the pixels the
// program's face inks when it sets `text` from (left, top).
inline void Mark(const std::string& text, int left, int top, int width, int height, std::vector<bool>& inked) {
  std::vector<platform::PxRect> runs;
  platform::ProgramFace().Ink(text, left, top, runs);
  for (const platform::PxRect& r : runs)
    for (int y = std::max(0, r.Top); y < std::min(height, r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(width, r.Right); ++x)
        inked[static_cast<std::size_t>(y) * width + x] = true;
}

// Whether pixel(x, y) over an area `width` x `height` shows `text` set from
// (left, top): `ink` where the face inks it, `back` everywhere else. With
// `prefix` only the columns up to the text's end are compared.
template <typename Pixel, typename Colour>
::testing::AssertionResult ShowsText(const Pixel& pixel, int width, int height, const std::string& text, int left,
                                     int top, bool prefix, Colour ink, Colour back) {
  std::vector<bool> inked(static_cast<std::size_t>(width) * height, false);
  Mark(text, left, top, width, height, inked);
  const int columns = prefix ? std::min(width, left + platform::ProgramFace().Width(text)) : width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < columns; ++x)
      if (pixel(x, y) != (inked[static_cast<std::size_t>(y) * width + x] ? ink : back))
        return ::testing::AssertionFailure() << "the pixels differ from \"" << text << "\" at (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace faceink
