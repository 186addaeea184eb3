/*
 * Draws into a PixelImage whose pixels lie row by row in one vector, Width to a row. Rectangle
 * work is first cut to the image with Intersection, after which the index arithmetic runs
 * unchecked; lines are tested pixel by pixel instead. Reset sets the size and the vector together,
 * and the rest relies on the two agreeing.
 */
#include "platform/shared/Raster.h"

#include <algorithm>
#include <cstddef>

#include "platform/shared/LinePixels.h"

namespace platform::raster {

namespace {

// No bounds check: callers clip first. The cast makes the product a size_t, not an int.
Colour& At(PixelImage& image, int x, int y) { return image.Pixels[static_cast<std::size_t>(y) * image.Width + x]; }

PxRect Bounds(const PixelImage& image) { return {0, 0, image.Width, image.Height}; }

}  // namespace

void Reset(PixelImage& image, int width, int height, Colour colour) {
  image.Width = std::max(0, width);
  image.Height = std::max(0, height);
  image.Pixels.assign(static_cast<std::size_t>(image.Width) * image.Height, colour);
}

void Fill(PixelImage& image, Colour colour) { std::fill(image.Pixels.begin(), image.Pixels.end(), colour); }

void Blit(PixelImage& dst, const PixelImage& src, int x0, int y0) {
  const PxRect r = Intersection({x0, y0, x0 + src.Width, y0 + src.Height}, Bounds(dst));
  if (r.Empty()) return;
  for (int y = r.Top; y < r.Bottom; ++y) {
    // Skips what the clip cut off the source: with x0 = -3 and a source 10 wide, r.Left is 0, so
    // copying starts at source column 3.
    const Colour* from = &src.Pixels[static_cast<std::size_t>(y - y0) * src.Width + (r.Left - x0)];
    std::copy(from, from + (r.Right - r.Left), &At(dst, r.Left, y));
  }
}

void FillRuns(PixelImage& image, const std::vector<PxRect>& runs, Colour colour) {
  for (const PxRect& run : runs) {
    const PxRect r = Intersection(run, Bounds(image));
    if (r.Empty()) continue;
    for (int y = r.Top; y < r.Bottom; ++y) std::fill(&At(image, r.Left, y), &At(image, r.Left, y) + (r.Right - r.Left), colour);
  }
}

void DrawLine(PixelImage& image, int x1, int y1, int x2, int y2, Colour colour) {
  VisitLinePixels(x1, y1, x2, y2, [&](int x, int y) {
    // Testing each pixel, rather than moving the end points inside, keeps the visible part of the
    // line on the same pixels.
    if (x >= 0 && y >= 0 && x < image.Width && y < image.Height) At(image, x, y) = colour;
  });
}

void PaintBackground(PixelImage& image, const PixelImage* picture, Colour background, const PxRect& area) {
  const PxRect r = Intersection(area, Bounds(image));
  if (r.Empty()) return;
  FillRuns(image, {r}, background);
  if (!picture) return;
  // The picture's corner is the image's corner, so one rectangle serves both.
  const PxRect shown = Intersection(r, Bounds(*picture));
  if (shown.Empty()) return;
  for (int y = shown.Top; y < shown.Bottom; ++y) {
    const Colour* from = &picture->Pixels[static_cast<std::size_t>(y) * picture->Width + shown.Left];
    std::copy(from, from + (shown.Right - shown.Left), &At(image, shown.Left, y));
  }
}

Colour PixelAt(const PixelImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return -1;
  return image.Pixels[static_cast<std::size_t>(y) * image.Width + x];
}

}  // namespace platform::raster
