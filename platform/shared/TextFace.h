// Text as ink: a face measures a line of UTF-8 text and gives its ink as
// one-pixel-high runs, which a backend fills in one colour. The controls'
// text goes through a face. The program's own is a bitmap font compiled in
// from assets/quarn-small.bdf, so it looks the same everywhere; the Windows
// backend takes the system's face of the font asked for where the system
// has it. The Windows tooltip is the system's, in its tooltip font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/Region.h"

namespace platform {

class TextFace {
 public:
  virtual ~TextFace() = default;
  // The height of a line, pixels: where the next printed line starts.
  virtual int LineHeight() const = 0;
  // The advance of the whole line, pixels.
  virtual int Width(std::string_view utf8) const = 0;
  // Appends the line's ink with the top-left of its first cell at (x, y).
  virtual void Ink(std::string_view utf8, int x, int y, std::vector<PxRect>& runs) const = 0;
};

// One glyph of a bitmap font. Its bitmap is Height rows of (Width + 7) / 8
// bytes each, high bit first, starting Left pixels right of the pen and Top
// rows below the top of the line.
struct FontGlyph {
  char32_t Code;
  int8_t Advance, Left, Top;
  uint8_t Width, Height;
  uint16_t Offset;  // into FontTable::Bits
};

// A bitmap font: glyphs in ascending code-point order, and one for every
// character it lacks.
struct FontTable {
  int Ascent, Descent;
  const FontGlyph* Glyphs;
  int Count;
  FontGlyph Missing;
  const unsigned char* Bits;
};

class BitmapFace : public TextFace {
 public:
  explicit constexpr BitmapFace(const FontTable& table) : table_(table) {}
  int LineHeight() const override { return table_.Ascent + table_.Descent; }
  int Width(std::string_view utf8) const override;
  void Ink(std::string_view utf8, int x, int y, std::vector<PxRect>& runs) const override;
  const FontGlyph& GlyphFor(char32_t code) const;

 private:
  const FontTable& table_;
};

// The program's own face, "Quarn Small": a 9-pixel em, lines 11 pixels high.
const TextFace& ProgramFace();

// The characters of UTF-8 text, by the system's converter; what is not
// well-formed comes out as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

// Appends the runs of one bitmap row, high bit first, whose pixels are ink
// where the bit is `ink`; the row's first pixel goes to (x, y).
void RowRuns(const unsigned char* row, int width, bool ink, int x, int y, std::vector<PxRect>& runs);

// Keeps the part of each run inside `clip`, dropping runs left empty.
void ClipRuns(std::vector<PxRect>& runs, const PxRect& clip);

// Where a line of text starts so that it sits centred in a box (or at its
// left edge), its first cell's top at the box's top.
int LineLeft(const TextFace& face, std::string_view utf8, const PxRect& box, bool centred);

}  // namespace platform
