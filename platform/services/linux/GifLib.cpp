// GIFs through giflib: the first frame, its colours and its transparent index.
#include <gif_lib.h>

#include <cstring>
#include <utility>

#include "platform/shared/GifFile.h"

namespace platform {
namespace {

struct MemoryReader {
  const unsigned char* Data;
  std::size_t Size;
  std::size_t Pos;
};

int ReadMemory(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* in = static_cast<MemoryReader*>(gif->UserData);
  std::size_t n = static_cast<std::size_t>(wanted);
  // Pos never exceeds Size, so the subtraction cannot wrap; with 10 bytes left and 255 wanted, 10
  // are copied, and giflib takes the short count as a failed read.
  if (n > in->Size - in->Pos) n = in->Size - in->Pos;
  std::memcpy(buffer, in->Data + in->Pos, n);
  in->Pos += n;
  return static_cast<int>(n);
}

bool DecodeFirstFrame(GifFileType* gif, PixelImage& out) {
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) return false;
  const SavedImage& frame = gif->SavedImages[0];
  // The frame's own colour table wins over the file's shared one; either may be absent.
  const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
  const int width = frame.ImageDesc.Width;
  const int height = frame.ImageDesc.Height;
  if (!map || !frame.RasterBits || width <= 0 || height <= 0) return false;

  GraphicsControlBlock gcb;
  const bool keyed = DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK && gcb.TransparentColor != NO_TRANSPARENT_COLOR;

  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  PixelImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(count);
  // Opaque stays empty when the first frame has no transparent index.
  if (keyed) image.Opaque.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int index = frame.RasterBits[i];
    // Pixels may index past a short table: with 4 colours, index 4 rejects the image.
    if (index >= map->ColorCount) return false;
    const GifColorType& c = map->Colors[index];
    image.Pixels[i] = Rgb(c.Red, c.Green, c.Blue);
    if (keyed) image.Opaque[i] = index != gcb.TransparentColor;
  }
  // Written only here, so a failed decode leaves the caller's image untouched.
  out = std::move(image);
  return true;
}

}  // namespace

bool DecodeGifFile(const unsigned char* data, std::size_t size, PixelImage& out) {
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadMemory, &error);
  if (!gif) return false;
  const bool ok = DecodeFirstFrame(gif, out);
  // This frees the raster and the colour tables, so it must follow the copying of the pixels.
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace platform
