// Decodes the program's pictures from memory: GIFs through the platform's
// decoder (GifFile.h), and the window icon's .ico (one 8-bit image with an
// AND mask) by hand.
#include "platform/shared/GifFile.h"

#include <cstdint>
#include <utility>

#include "platform/Toolkit.h"

namespace platform {
namespace {

// Little-endian reads inside one bounded span; any read past its end fails.
class Span {
 public:
  Span(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool Has(std::size_t offset, std::size_t length) const { return offset <= size_ && length <= size_ - offset; }
  unsigned U8(std::size_t at) const { return data_[at]; }
  unsigned U16(std::size_t at) const { return data_[at] | (data_[at + 1] << 8); }
  uint32_t U32(std::size_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }
  Span Sub(std::size_t offset, std::size_t length) const { return Span(data_ + offset, length); }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

bool IsIco(const unsigned char* data, std::size_t size) {
  return size >= 6 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0;
}

// The first entry only, 8 bits per pixel, uncompressed: what the icon asset is.
bool DecodeIco(const unsigned char* data, std::size_t size, PixelImage& out) {
  const Span file(data, size);
  constexpr std::size_t kDirSize = 6, kEntrySize = 16, kHeaderSize = 40;
  if (!file.Has(0, kDirSize + kEntrySize) || file.U16(4) < 1) return false;
  const std::size_t length = file.U32(kDirSize + 8);
  const std::size_t offset = file.U32(kDirSize + 12);
  if (!file.Has(offset, length)) return false;
  const Span dib = file.Sub(offset, length);

  if (!dib.Has(0, kHeaderSize) || dib.U32(0) < kHeaderSize) return false;
  const uint32_t width = dib.U32(4);
  const uint32_t doubledHeight = dib.U32(8);  // colour rows, then mask rows
  if (dib.U16(14) != 8 || dib.U32(16) != 0) return false;
  if (width < 1 || width > 256 || doubledHeight < 2 || doubledHeight > 512 || doubledHeight % 2) return false;
  const std::size_t w = width, h = doubledHeight / 2;
  const std::size_t colours = dib.U32(32) ? dib.U32(32) : 256;
  if (colours > 256) return false;

  const std::size_t palette = dib.U32(0);
  const std::size_t pixels = palette + colours * 4;
  const std::size_t pixelStride = (w + 3) / 4 * 4;
  const std::size_t mask = pixels + pixelStride * h;
  const std::size_t maskStride = (w + 31) / 32 * 4;
  if (!dib.Has(palette, colours * 4) || !dib.Has(pixels, pixelStride * h) || !dib.Has(mask, maskStride * h))
    return false;

  PixelImage image;
  image.Width = static_cast<int>(w);
  image.Height = static_cast<int>(h);
  image.Pixels.resize(w * h);
  image.Opaque.resize(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::size_t row = h - 1 - y;  // bitmaps are stored bottom-up
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t index = dib.U8(pixels + row * pixelStride + x);
      if (index >= colours) return false;
      const std::size_t entry = palette + index * 4;  // blue, green, red, unused
      image.Pixels[y * w + x] = Rgb(dib.U8(entry + 2), dib.U8(entry + 1), dib.U8(entry));
      const bool transparent = dib.U8(mask + row * maskStride + x / 8) & (0x80 >> (x % 8));
      image.Opaque[y * w + x] = !transparent;
    }
  }
  out = std::move(image);
  return true;
}

}  // namespace

bool DecodeGif(const unsigned char* data, std::size_t size, PixelImage& out) {
  if (!data) return false;
  return IsIco(data, size) ? DecodeIco(data, size, out) : DecodeGifFile(data, size, out);
}

}  // namespace platform
