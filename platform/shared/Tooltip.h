// The button tooltip as every backend draws it: pale yellow, a one-pixel
// black frame, the text in the program's own face, below the pointer.
#pragma once

#include <string>
#include <vector>

#include "platform/shared/Region.h"
#include "platform/shared/TextFace.h"
#include "platform/Toolkit.h"

namespace platform {

constexpr Colour kTooltipBack = 0xE1FFFF;  // 0x00BBGGRR
constexpr Colour kTooltipText = 0x000000;
constexpr int kTooltipBelow = 20;         // picture pixels below the pointer, clear of its shape

struct TooltipInk {
  int Width = 0, Height = 0;  // picture pixels, frame included
  std::vector<PxRect> Runs;   // the frame and the text, in kTooltipText
};

inline TooltipInk InkTooltip(const TextFace& face, const std::string& text) {
  constexpr int kPad = 2;  // between the frame and the text
  TooltipInk t;
  t.Width = face.Width(text) + 2 * (kPad + 1);
  t.Height = face.LineHeight() + 2 * (kPad + 1);
  const int w = t.Width, h = t.Height;
  t.Runs = {{0, 0, w, 1}, {0, h - 1, w, h}, {0, 1, 1, h - 1}, {w - 1, 1, w, h - 1}};
  face.Ink(text, kPad + 1, kPad + 1, t.Runs);
  return t;
}

}  // namespace platform
