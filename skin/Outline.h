// The main window's outline, cut from the mask picture: every horizontal run
// of pixels that differ from the key colour becomes a one-pixel-high
// rectangle of the window's region.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/shared/Region.h"
#include "platform/Toolkit.h"

namespace skin {

// The region given to the main window; empty until ApplySkinRegion has run.
extern platform::Region SkinRegion;

// Scans a mask of `rows` x `columns` pixels. `pump` runs after every run of
// non-key pixels and at the end of a row that ends in key pixels.
platform::Region ScanMask(int32_t rows, int32_t columns, const std::function<platform::Colour(int, int)>& pixel,
                          platform::Colour key, const std::function<void()>& pump);

// A size in twips as whole pixels, halves to even.
int32_t PixelCount(float twips, float twipsPerPixel);

// The region of the mask held by `box`. A key of 0 or less stands for the
// colour of the top-left pixel, which is then written back into `key`.
platform::Region MakeRegion(platform::PictureBox& box, platform::Colour& key);

// Gives the window the outline of the mask held in `mask`.
void ApplySkinRegion(platform::Form& form, platform::PictureBox& mask);

}  // namespace skin
