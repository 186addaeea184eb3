/*
 * Keeps an outline as a plain list of rectangles that may overlap or repeat. Union only appends,
 * and FromRect leaves empty rectangles out, so a list with entries always covers some area. The
 * sorting and merging wait until Bands is called, which works on copies and leaves the list as it
 * was.
 */
#include "platform/shared/Region.h"

#include <algorithm>

namespace platform {

Region Region::FromRect(int left, int top, int right, int bottom) {
  Region r;
  const PxRect rect{left, top, right, bottom};
  if (!rect.Empty()) r.rects_.push_back(rect);
  return r;
}

void Region::Union(const Region& other) {
  rects_.insert(rects_.end(), other.rects_.begin(), other.rects_.end());
}

bool Region::Contains(int x, int y) const {
  return std::any_of(rects_.begin(), rects_.end(), [&](const PxRect& r) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
  });
}

std::vector<PxRect> Region::Bands() const {
  std::vector<int> edges;
  for (const PxRect& r : rects_) {
    edges.push_back(r.Top);
    edges.push_back(r.Bottom);
  }
  // No rectangle begins or ends between neighbouring edges, so each spans a strip fully or not at
  // all. (0,0,4,4) and (2,2,6,6) give edges 0, 2, 4, 6 and spans 0-4, 0-6, 2-6.
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<PxRect> out;
  std::vector<PxRect> prevRow;  // the spans of the band above, to merge equal rows
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int top = edges[i], bottom = edges[i + 1];
    std::vector<std::pair<int, int>> spans;
    for (const PxRect& r : rects_)
      if (r.Top <= top && r.Bottom >= bottom) spans.emplace_back(r.Left, r.Right);
    std::sort(spans.begin(), spans.end());
    std::vector<PxRect> row;
    for (const auto& [l, rt] : spans) {
      // Sorted by left edge, a span can only join the last one; touching spans join too, and max
      // keeps the wider end when one lies inside another.
      if (!row.empty() && l <= row.back().Right)
        row.back().Right = std::max(row.back().Right, rt);
      else
        row.push_back({l, top, rt, bottom});
    }
    const bool continues = !prevRow.empty() && prevRow.size() == row.size() &&
                           prevRow.front().Bottom == top &&
                           std::equal(row.begin(), row.end(), prevRow.begin(), [](const PxRect& a, const PxRect& b) {
                             return a.Left == b.Left && a.Right == b.Right;
                           });
    if (continues) {
      // The band above is the last row.size() entries of out. prevRow grows with it, or the next
      // strip would fail the Bottom == top test.
      for (std::size_t k = 0; k < row.size(); ++k) out[out.size() - row.size() + k].Bottom = bottom;
      for (PxRect& p : prevRow) p.Bottom = bottom;
    } else {
      out.insert(out.end(), row.begin(), row.end());
      prevRow = row;
    }
  }
  return out;
}

}  // namespace platform
