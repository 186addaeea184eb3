/*
 * Turns text into runs: each decoded character is looked up in the font table, and its bitmap rows
 * go through RowRuns into the caller's vector. Width adds up the same advances by which Ink moves
 * the pen, so LineLeft can centre by it.
 */
#include "platform/shared/TextFace.h"

#include <algorithm>

namespace platform {

extern const FontTable kQuarnSmall;  // generated from assets/quarn-small.bdf

const FontGlyph& BitmapFace::GlyphFor(char32_t code) const {
  const FontGlyph* end = table_.Glyphs + table_.Count;
  const FontGlyph* g = std::lower_bound(table_.Glyphs, end, code,
                                        [](const FontGlyph& glyph, char32_t c) { return glyph.Code < c; });
  // lower_bound stops at the first code not below the one sought, so a match must still be
  // checked.
  return g != end && g->Code == code ? *g : table_.Missing;
}

int BitmapFace::Width(std::string_view utf8) const {
  int width = 0;
  for (const char32_t c : DecodeUtf8(utf8)) width += GlyphFor(c).Advance;
  return width;
}

void BitmapFace::Ink(std::string_view utf8, int x, int y, std::vector<PxRect>& runs) const {
  for (const char32_t c : DecodeUtf8(utf8)) {
    const FontGlyph& g = GlyphFor(c);
    const int rowBytes = (g.Width + 7) / 8;
    for (int r = 0; r < g.Height; ++r)
      RowRuns(table_.Bits + g.Offset + r * rowBytes, g.Width, true, x + g.Left, y + g.Top + r, runs);
    x += g.Advance;
  }
}

// One run for every stretch of ink.
void RowRuns(const unsigned char* row, int width, bool ink, int x, int y, std::vector<PxRect>& runs) {
  int start = -1;
  // Runs one step past the row, where set is false, to close a run that reaches the right edge.
  // Bits 01101 give runs 1-3 and 4-5.
  for (int i = 0; i <= width; ++i) {
    const bool set = i < width && static_cast<bool>(row[i / 8] >> (7 - i % 8) & 1) == ink;
    if (set && start < 0) start = i;
    if (!set && start >= 0) {
      runs.push_back({x + start, y, x + i, y + 1});
      start = -1;
    }
  }
}

const TextFace& ProgramFace() {
  static const BitmapFace face(kQuarnSmall);
  return face;
}

void ClipRuns(std::vector<PxRect>& runs, const PxRect& clip) {
  for (PxRect& r : runs) r = Intersection(r, clip);
  std::erase_if(runs, [](const PxRect& r) { return r.Empty(); });
}

int LineLeft(const TextFace& face, std::string_view utf8, const PxRect& box, bool centred) {
  if (!centred) return box.Left;
  // Text wider than the box overhangs both sides: 14 pixels in a box of 10 start 2 left of it.
  return box.Left + (box.Right - box.Left - face.Width(utf8)) / 2;
}

}  // namespace platform
