/*
 * Turns a mask picture into a window shape. ApplySkinRegion gets the region from MakeRegion, which
 * converts the box's size to pixels and hands ScanMask a pixel reader and an event pump. The
 * result is kept in SkinRegion and set on the form.
 */
#include "skin/Outline.h"

#include "platform/Platform.h"

namespace skin {

platform::Region SkinRegion;

int32_t PixelCount(float twips, float twipsPerPixel) { return platform::RoundToInt32(twips / twipsPerPixel); }

platform::Region ScanMask(int32_t rows, int32_t columns, const std::function<platform::Colour(int, int)>& pixel,
                          platform::Colour key, const std::function<void()>& pump) {
  platform::Region region = platform::Region::FromRect(0, 0, 0, 0);
  for (int32_t y = 0; y < rows; ++y) {
    int32_t x = 0;
    while (x < columns) {
      while (x < columns && pixel(x, y) == key) ++x;
      if (x < columns) {
        const int32_t start = x;
        while (x < columns && pixel(x, y) != key) ++x;
        // Right and bottom edges are exclusive: in a four-pixel row with the key at 0 and 3, start
        // is 1 and x is 3, a run two pixels wide.
        region.Union(platform::Region::FromRect(start, y, x, y + 1));
      }
      pump();
    }
  }
  return region;
}

platform::Region MakeRegion(platform::PictureBox& box, platform::Colour& key) {
  if (key <= 0) key = box.Point(0, 0);
  const int32_t rows = PixelCount(static_cast<float>(box.Height()), platform::kTwipsPerPixel);
  const int32_t columns = PixelCount(static_cast<float>(box.Width()), platform::kTwipsPerPixel);
  return ScanMask(rows, columns, [&](int x, int y) { return box.Point(x, y); }, key, [] { platform::DoEvents(); });
}

void ApplySkinRegion(platform::Form& form, platform::PictureBox& mask) {
  // Without its mask picture the window keeps its rectangle rather than vanish.
  if (!mask.GetPicture()) return;
  // Zero makes MakeRegion take the top-left pixel's colour as the key.
  platform::Colour key = 0;
  SkinRegion = MakeRegion(mask, key);
  form.SetShape(SkinRegion);
}

}  // namespace skin
