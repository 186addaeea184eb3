// The scale rule: the factor asked for, and the one that fits the monitor.
#include "platform/shared/Scale.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr double kBaseDpi = 96.0;

// The text without the spaces a resource file may leave after a value.
const char* TrimmedEnd(const char* text) {
  const char* end = text + std::strlen(text);
  while (end > text && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  return end;
}

// A whole number written alone.
bool ParseWhole(const char* text, int& value) {
  if (!text) return false;
  const char* end = TrimmedEnd(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc{} && stop == end && stop != text;
}

// from_chars, not strtod: the decimal point stays '.' whatever the locale.
bool ParseDpi(const char* text, double& dpi) {
  if (!text) return false;
  const char* end = TrimmedEnd(text);
  const auto [stop, error] = std::from_chars(text, end, dpi);
  return error == std::errc{} && stop == end && stop != text && std::isfinite(dpi) && dpi > 0;
}

// The dpi over 96, rounded, 1 to kMaxScale; 0 for a dpi that is no density.
// Clamped before rounding: a dpi far past the range (1e30) would not fit a long.
int DpiScale(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0) return 0;
  return static_cast<int>(std::lround(std::clamp(dpi / kBaseDpi, 1.0, static_cast<double>(kMaxScale))));
}

}  // namespace

int OwnScale(const char* text) {
  int value = 0;
  return ParseWhole(text, value) && value >= 1 && value <= kMaxScale ? value : 0;
}

int ChooseScale(const char* quarnviewScale, const char* xftDpi, const char* gdkScale) {
  if (const int own = OwnScale(quarnviewScale)) return own;
  if (double dpi = 0; ParseDpi(xftDpi, dpi)) return DpiScale(dpi);
  if (int value = 0; ParseWhole(gdkScale, value) && value >= 1) return std::min(value, kMaxScale);
  return 1;
}

int ChooseScale(const char* quarnviewScale, double dpi) {
  if (const int own = OwnScale(quarnviewScale)) return own;
  return std::max(1, DpiScale(dpi));
}

int FittingScale(int requested, PxSize monitor, PxSize window) {
  const int across = monitor.Width / std::max(1, window.Width), down = monitor.Height / std::max(1, window.Height);
  return std::max(1, std::min({requested, across, down}));
}

void WarnOfIgnoredScale(const char* quarnviewScale) {
  if (quarnviewScale && *quarnviewScale && !OwnScale(quarnviewScale))
    std::fputs("quarnview: QUARNVIEW_SCALE is not a whole number from 1 to 4; ignored\n", stderr);
}

int StartingScale(const char* quarnviewScale, int requested, PxSize monitor, PxSize window) {
  WarnOfIgnoredScale(quarnviewScale);
  const int scale = FittingScale(requested, monitor, window);
  if (scale < requested && OwnScale(quarnviewScale))
    std::fprintf(stderr, "quarnview: QUARNVIEW_SCALE=%d does not fit the %dx%d monitor; using %d\n", requested,
                 monitor.Width, monitor.Height, scale);
  return scale;
}

}  // namespace platform
