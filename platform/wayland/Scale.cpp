/*
 * Works out the whole factor a window is drawn at and how its pixels map onto the Wayland surface.
 * WindowScale turns the desktop's preference into a requested factor and fits it to the smallest
 * output; FitSurface takes a factor S and returns a buffer scale with the surface's size. Both
 * work from their arguments alone.
 */
#include "platform/wayland/Scale.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::wayland {

namespace {

int Whole(double scale) {
  return static_cast<int>(std::lround(std::clamp(scale, 1.0, static_cast<double>(x11::kMaxScale))));
}

}  // namespace

int WindowScale(const char* quarnviewScale, int preferred120, const std::vector<OutputFacts>& outputs,
                x11::PxSize window) {
  int desktop = 1;
  if (preferred120 > 0) desktop = Whole(preferred120 / 120.0);
  else
    for (const OutputFacts& o : outputs) desktop = std::max(desktop, Whole(o.Scale));
  // The desktop's whole factor takes the place GDK_SCALE has under X11.
  const std::string text = std::to_string(desktop);
  const int requested = x11::ChooseScale(quarnviewScale, nullptr, text.c_str());
  x11::PxSize smallest{0, 0};
  for (const OutputFacts& o : outputs)
    if (o.Width > 0 && o.Height > 0 && (smallest.Width == 0 || o.Width * o.Height < smallest.Width * smallest.Height))
      smallest = {o.Width, o.Height};
  // With no output of known size there is nothing to fit against, so the request stands.
  return smallest.Width ? x11::FittingScale(requested, smallest, window) : requested;
}

SurfaceScale FitSurface(int S, int preferred120, bool viewport, int width, int height, int outputScale) {
  S = std::clamp(S, 1, x11::kMaxScale);
  width = std::max(1, width);
  height = std::max(1, height);
  if (viewport && preferred120 > 0) {
    // For S 2 and preferred120 180, per is 240/180, so a width of 100 becomes 133.
    const double per = S * 120.0 / std::clamp(preferred120, 1, 120 * 1000);
    return {1, std::max(1, static_cast<int>(std::lround(width * per))),
            std::max(1, static_cast<int>(std::lround(height * per)))};
  }
  const int out = std::clamp(outputScale, 1, x11::kMaxScale);
  // The buffer scale must divide S evenly: S 3 on an output of 2 falls back to 1.
  const int buffer = S % out == 0 ? out : 1;
  return {viewport ? 1 : buffer, width * S / buffer, height * S / buffer};
}

}  // namespace platform::wayland
