// An image kept as indices into a palette of the colours it holds: a
// picture packed 1, 2, 4 or 8 bits a pixel (the program's have 2 to 16
// colours), an image to draw into a byte a pixel (a plot's trails take a few
// dozen), so each takes a thirty-second to a quarter of the memory whole
// colours would. The packing widens as colours come; a palette that is full
// is first cleared of colours no pixel shows any more, and past 256 colours
// in use the image keeps whole colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Toolkit.h"

namespace platform::wayland {

// 0x00BBGGRR as the buffers hold it: ARGB8888, opaque.
inline uint32_t Argb(Colour c) {
  const auto v = static_cast<uint32_t>(c);
  return 0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
}

class IndexedImage {
 public:
  IndexedImage() = default;
  explicit IndexedImage(const PixelImage& image);  // packed as tightly as its colours allow
  // Makes it width x height (negative sizes are 0), all in one colour.
  void Reset(int width, int height, Colour colour);
  void Clear() { *this = IndexedImage(); }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bits() const { return bits_; }  // a pixel's; 32 when whole colours are kept

  Colour At(int x, int y) const;  // -1 outside
  void Set(int x, int y, Colour colour);  // nothing outside
  // Pixels x0 .. x1 - 1 of row y, clipped to the image.
  void FillRow(int y, int x0, int x1, Colour colour);
  // A one-pixel line as the X server draws it, both end points drawn,
  // clipped; whether any pixel took another colour.
  bool Line(int x1, int y1, int x2, int y2, Colour colour);
  // The other image over this one, top-left corners together, clipped.
  void Paste(const IndexedImage& other);
  // Reads pixels x0 .. x1 - 1 of row y, which lie in the image, into out as
  // ARGB8888: the palette is kept so too, and a row is read as it is shown.
  void ReadRow(int y, int x0, int x1, uint32_t* out) const;

 private:
  unsigned Index(std::size_t i) const;
  void Store(std::size_t i, unsigned index);
  unsigned SlotOf(Colour colour);  // adding it, and making room where needed
  void SetPalette(std::vector<Colour> colours);
  void Repack(int bits);           // bits_ to `bits` (32: whole colours)
  bool DropUnused();               // false when every slot is in use

  int width_ = 0, height_ = 0;
  int bits_ = 1;
  std::vector<Colour> palette_;
  std::vector<uint32_t> argb_;   // the palette in ARGB8888
  std::vector<uint8_t> packed_;  // row-major, no padding between rows
  std::vector<Colour> whole_;    // when bits_ is 32
  // Slots by a hash of their colour, as SlotOf last found them, checked
  // against the palette before use: a trail's colours alternate, segment by
  // segment, and a search each time would cost more than the drawing.
  std::array<int16_t, 64> found_{};
};

}  // namespace platform::wayland
