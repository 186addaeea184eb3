// The software rasteriser of the headless backend: everything it does to a
// picture-pixel image (fills, pictures, lines as the X server draws them,
// text ink). The Wayland backend keeps palette images instead and draws
// into them by the same rules (LinePixels.h, the TextFace's runs), so
// their pixels are the same. Every call clips to the image.
#pragma once

#include <vector>

#include "platform/shared/Region.h"
#include "platform/Toolkit.h"

namespace platform::raster {

// Makes the image width x height (negative sizes are 0), all in one colour.
void Reset(PixelImage& image, int width, int height, Colour colour);
// Fills the whole image, keeping its size.
void Fill(PixelImage& image, Colour colour);
// Copies the picture with its top-left corner at (x0, y0).
void Blit(PixelImage& dst, const PixelImage& src, int x0, int y0);
// Sets every pixel of the runs (text ink, rectangles) to one colour.
void FillRuns(PixelImage& image, const std::vector<PxRect>& runs, Colour colour);
// A one-pixel line, both end points drawn.
void DrawLine(PixelImage& image, int x1, int y1, int x2, int y2, Colour colour);
// A window's own face in the area: the picture where it reaches, the
// background colour beyond it (picture may be null).
void PaintBackground(PixelImage& image, const PixelImage* picture, Colour background, const PxRect& area);
// The colour at (x, y), or -1 outside the image.
Colour PixelAt(const PixelImage& image, int x, int y);

}  // namespace platform::raster
