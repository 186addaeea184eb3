#include "platform/backends/wayland/Scale.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace platform::wayland {

namespace {

constexpr int kMaxPad = 16;

int Whole(double scale) {
  return static_cast<int>(std::lround(std::clamp(scale, 1.0, static_cast<double>(kMaxScale))));
}

}  // namespace

int WindowScale(const char* quarnviewScale, int preferred120, bool viewport, const std::vector<OutputFacts>& outputs,
                PxSize window) {
  int desktop = 1, outputScale = 0;
  for (const OutputFacts& o : outputs) outputScale = std::max(outputScale, o.Scale);
  if (preferred120 > 0) desktop = Whole(preferred120 / 120.0);
  else desktop = Whole(outputScale);
  // The desktop's whole factor takes the place GDK_SCALE has under X11.
  const std::string text = std::to_string(desktop);
  const int requested = ChooseScale(quarnviewScale, nullptr, text.c_str());
  // The smallest output's size on the desktop, where the window must fit.
  PxSize area{0, 0};
  for (const OutputFacts& o : outputs) {
    if (o.Width <= 0 || o.Height <= 0) continue;
    const double per = preferred120 > 0 ? std::min(preferred120, 120 * 1000) / 120.0 : std::max(1, o.Scale);
    const PxSize logical{static_cast<int>(o.Width / per), static_cast<int>(o.Height / per)};
    if (area.Width == 0 || logical.Width * logical.Height < area.Width * area.Height) area = logical;
  }
  if (area.Width == 0) return requested;
  // The largest factor up to the requested one at which the window fits;
  // where none does, the one at which it is smallest on the desktop.
  int best = requested, bestWidth = 0;
  for (int S = requested; S >= 1; --S) {
    const SurfaceScale fit = FitSurface(S, preferred120, viewport, window.Width, window.Height, outputScale);
    if (fit.Width <= area.Width && fit.Height <= area.Height) return S;
    if (bestWidth == 0 || fit.Width < bestWidth) {
      best = S;
      bestWidth = fit.Width;
    }
  }
  return best;
}

SurfaceScale FitSurface(int S, int preferred120, bool viewport, int width, int height, int outputScale) {
  S = std::clamp(S, 1, kMaxScale);
  width = std::max(1, width);
  height = std::max(1, height);
  if (viewport && preferred120 > 0) {
    const int scale = std::clamp(preferred120, 1, 120 * 1000);
    // Sizes of buffer pixels that are whole points; a scale that needs more
    // padding than kMaxPad pixels is left to the compositor's stretching.
    const int step = scale / std::gcd(scale, 120);
    SurfaceScale fit;
    auto points = [&](int pixels, int& pad) {
      pad = step <= kMaxPad ? (step - pixels % step) % step : 0;
      return std::max(1, static_cast<int>(std::lround((pixels + pad) * 120.0 / scale)));
    };
    fit.Width = points(width * S, fit.PadRight);
    fit.Height = points(height * S, fit.PadBottom);
    return fit;
  }
  const int out = std::clamp(outputScale, 1, kMaxScale);
  const int buffer = S % out == 0 ? out : 1;
  return {viewport ? 1 : buffer, width * S / buffer, height * S / buffer};
}

PxRect OnSurface(const PxRect& band, double perX, double perY, bool whole) {
  if (!whole)
    return {static_cast<int>(band.Left * perX), static_cast<int>(band.Top * perY), static_cast<int>(band.Right * perX),
            static_cast<int>(band.Bottom * perY)};
  return {static_cast<int>(std::ceil(band.Left * perX)), static_cast<int>(std::ceil(band.Top * perY)),
          static_cast<int>(std::floor(band.Right * perX)), static_cast<int>(std::floor(band.Bottom * perY))};
}

}  // namespace platform::wayland
