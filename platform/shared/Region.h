// A window outline in pixels: the union of rectangles, right and bottom edges
// exclusive. Built by joining rectangles, handed whole to the window.
#pragma once

#include <algorithm>
#include <vector>

namespace platform {

struct PxRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const PxRect&) const = default;
};

// The area both rectangles cover (empty when they do not meet).
inline PxRect Intersection(const PxRect& a, const PxRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
}

// The smallest rectangle holding both; an empty one adds nothing.
inline PxRect Enclosing(const PxRect& a, const PxRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

class Region {
 public:
  Region() = default;
  static Region FromRect(int left, int top, int right, int bottom);
  void Union(const Region& other);  // empty rectangles add nothing
  bool Empty() const { return rects_.empty(); }
  bool Contains(int x, int y) const;
  // The same area as y-x bands: sorted, non-overlapping, rows with equal
  // spans merged. This is the form a window system keeps a shape in.
  std::vector<PxRect> Bands() const;
  const std::vector<PxRect>& Rects() const { return rects_; }

 private:
  std::vector<PxRect> rects_;
};

}  // namespace platform
