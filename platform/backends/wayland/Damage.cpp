#include "platform/backends/wayland/Damage.h"

#include <algorithm>
#include <bit>

namespace platform::wayland {

void Damage::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  columns_ = (width_ + kTile - 1) / kTile;
  rows_ = (height_ + kTile - 1) / kTile;
  words_ = (columns_ + 63) / 64;
  tiles_.assign(static_cast<std::size_t>(words_) * rows_, 0);
  any_ = false;
}

void Damage::Add(const PxRect& area) {
  const PxRect r = Intersection(area, {0, 0, width_, height_});
  if (r.Empty()) return;
  any_ = true;
  const int first = r.Left / kTile, last = (r.Right - 1) / kTile;
  for (int row = r.Top / kTile; row <= (r.Bottom - 1) / kTile; ++row)
    for (int column = first; column <= last; ++column)
      tiles_[static_cast<std::size_t>(row) * words_ + column / 64] |= uint64_t{1} << (column % 64);
}

void Damage::Add(const Damage& other) {
  if (other.tiles_.size() != tiles_.size() || other.words_ != words_) return AddAll();
  for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i] |= other.tiles_[i];
  any_ = any_ || other.any_;
}

void Damage::Remove(const Damage& other) {
  if (other.tiles_.size() != tiles_.size() || other.words_ != words_) return;  // keeps all: nothing is lost
  any_ = false;
  for (std::size_t i = 0; i < tiles_.size(); ++i) any_ = (tiles_[i] &= ~other.tiles_[i]) || any_;
}

void Damage::Clear() {
  std::fill(tiles_.begin(), tiles_.end(), 0);
  any_ = false;
}

std::vector<PxRect> Damage::Rects() const {
  std::vector<PxRect> rects;
  if (!any_) return rects;
  for (int row = 0; row < rows_; ++row) {
    const uint64_t* words = &tiles_[static_cast<std::size_t>(row) * words_];
    const int top = row * kTile, bottom = std::min(height_, top + kTile);
    // The next marked column from `column`, or columns_ when none is; the next unmarked one.
    auto next = [&](int column, bool marked) {
      while (column < columns_) {
        const uint64_t word = marked ? words[column / 64] : ~words[column / 64];
        const uint64_t ahead = word >> (column % 64);
        if (ahead) return std::min(columns_, column + std::countr_zero(ahead));
        column = (column / 64 + 1) * 64;
      }
      return columns_;
    };
    for (int first = next(0, true); first < columns_;) {
      int end = next(first, false);
      // A gap of a tile or two is taken in: a request less to the
      // compositor costs more than the few pixels drawn again.
      for (int after = next(end, true); after < columns_ && after - end <= kJoinGap; after = next(end, true))
        end = next(after, false);
      const PxRect run{first * kTile, top, std::min(width_, end * kTile), bottom};
      // A rectangle that ends where this row begins, over the same columns, grows instead.
      const auto alike = std::find_if(rects.begin(), rects.end(), [&](const PxRect& r) {
        return r.Bottom == top && r.Left == run.Left && r.Right == run.Right;
      });
      if (alike != rects.end()) alike->Bottom = bottom;
      else rects.push_back(run);
      first = next(end, true);
    }
  }
  return rects;
}

}  // namespace platform::wayland
