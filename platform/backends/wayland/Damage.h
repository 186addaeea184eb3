// What changed in a window since a buffer was last drawn, in tiles of 8 x 8
// picture pixels: a trail that crosses a plot box marks the few tiles it
// passes through, where one rectangle around it would take in the whole box.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shared/Region.h"

namespace platform::wayland {

class Damage {
 public:
  static constexpr int kTile = 8;
  static constexpr int kJoinGap = 2;  // tiles between runs of a row that are joined
  // An empty mask over a width x height window.
  void Resize(int width, int height);
  void Add(const PxRect& area);  // clipped to the window
  void AddAll() { Add({0, 0, width_, height_}); }
  void Add(const Damage& other);     // of the same size
  void Remove(const Damage& other);  // of the same size
  void Clear();
  bool Empty() const { return !any_; }
  // The marked tiles as rectangles clipped to the window: each row of
  // tiles' runs (with gaps of up to kJoinGap tiles taken in), a run joined
  // with the one above when they are alike.
  std::vector<PxRect> Rects() const;

 private:
  int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0, words_ = 0;  // words_ a row of tiles
  std::vector<uint64_t> tiles_;  // a bit a tile
  bool any_ = false;
};

}  // namespace platform::wayland
