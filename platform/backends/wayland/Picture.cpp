// Pictures kept a byte a pixel: the program's pictures have few colours.
#include <algorithm>
#include <unordered_map>

#include "platform/shared/Raster.h"
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

namespace {

constexpr std::size_t kMaxPalette = 256;

}  // namespace

WlPicture::WlPicture(const PixelImage& image) {
  Width = image.Width;
  Height = image.Height;
  const std::size_t count = static_cast<std::size_t>(Width) * Height;
  if (image.Pixels.size() < count) {
    Palette.assign(1, 0);
    Index.assign(count, 0);
    return;
  }
  std::unordered_map<Colour, uint8_t> slot;
  Index.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto [at, added] = slot.try_emplace(image.Pixels[i], static_cast<uint8_t>(Palette.size()));
    if (added && Palette.size() == kMaxPalette) {  // too many colours: kept whole
      Palette.clear();
      std::vector<uint8_t>().swap(Index);
      Full = image;
      Full.Opaque.clear();
      return;
    }
    if (added) Palette.push_back(image.Pixels[i]);
    Index[i] = at->second;
  }
}

Colour WlPicture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return -1;
  const std::size_t i = static_cast<std::size_t>(y) * Width + x;
  return Index.empty() ? Full.Pixels[i] : Palette[Index[i]];
}

void WlPicture::Draw(PixelImage& dst, const PxRect& area) const {
  const PxRect r = Intersection(area, Intersection({0, 0, Width, Height}, {0, 0, dst.Width, dst.Height}));
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) dst.Pixels[static_cast<std::size_t>(y) * dst.Width + x] = At(x, y);
}

void PaintBackground(PixelImage& image, const WlPicture* picture, Colour background, const PxRect& area) {
  raster::PaintBackground(image, nullptr, background, area);
  if (picture) picture->Draw(image, area);
}

}  // namespace platform::wayland
