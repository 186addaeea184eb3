// A window's text over its face: the runs of each fill, in the order they
// came, until an area is cleared. A window keeps this in place of a copy of
// its face: the face is its picture and background colour, and the text
// upon it takes a few hundred runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shared/Region.h"
#include "platform/Toolkit.h"

namespace platform::wayland {

class InkLayer {
 public:
  void Fill(const std::vector<PxRect>& runs, Colour colour, const PxRect& bounds);
  // Keeps of each run what lies outside the area.
  void Clear(const PxRect& area);
  void ClearAll() { strokes_.clear(); }
  // Inks pixels x0 .. x1 - 1 of row y over out (out[0] is pixel x0), in
  // ARGB8888 as the buffers hold them.
  void PaintRow(int y, int x0, int x1, uint32_t* out) const;

 private:
  struct Stroke {
    std::vector<PxRect> Runs;
    PxRect Around;
    Colour Ink = 0;
  };
  std::vector<Stroke> strokes_;
};

}  // namespace platform::wayland
