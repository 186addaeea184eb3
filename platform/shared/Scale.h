// The one place where picture pixels become device pixels. The toolkit gives
// the backend every place and size in picture pixels (the pictures' own, 15
// twips each); on a dense screen the backend draws each of them as an S x S
// block of device pixels, and input comes back divided by S.
#pragma once

#include "platform/shared/Region.h"

namespace platform {

constexpr int kMaxScale = 4;

// QUARNVIEW_SCALE's factor, or 0 when it is not a whole number from 1 to kMaxScale.
int OwnScale(const char* text);

// The factor for the run: QUARNVIEW_SCALE when it is a whole number from 1 to
// kMaxScale, else the X resources' Xft.dpi over 96, rounded (at least 1),
// else GDK_SCALE, else 1. A null argument is a setting that is not there.
int ChooseScale(const char* quarnviewScale, const char* xftDpi, const char* gdkScale);

// The same rule where the system gives its density as a number (Windows: a
// monitor's dpi): QUARNVIEW_SCALE when it is valid, else the dpi over 96
// rounded as Xft.dpi is, else (no usable dpi) 1.
int ChooseScale(const char* quarnviewScale, double dpi);

struct PxSize {
  int Width = 0, Height = 0;
};

// The factor actually used: the requested one, cut back to the largest at
// which a window of `window` picture pixels fits the monitor of `monitor`
// device pixels; never below 1, even where the window does not fit at 1.
int FittingScale(int requested, PxSize monitor, PxSize window);

// A word on stderr when QUARNVIEW_SCALE is set but is no factor, and so ignored.
void WarnOfIgnoredScale(const char* quarnviewScale);

// The factor a backend starts with: FittingScale's, with a word on stderr
// where the user's own QUARNVIEW_SCALE is ignored or cut back (the desktop's
// dpi is only a hint, and is cut back silently).
int StartingScale(const char* quarnviewScale, int requested, PxSize monitor, PxSize window);

struct DeviceScale {
  int S = 1;

  int ToDevice(int v) const { return v * S; }
  PxRect ToDevice(const PxRect& r) const { return {r.Left * S, r.Top * S, r.Right * S, r.Bottom * S}; }
  // The picture pixel a device position lies in (positions left of or above
  // the window stay negative).
  int ToPicture(int v) const { return v >= 0 ? v / S : -((-v + S - 1) / S); }
  // The picture pixels a device area touches.
  PxRect Covering(const PxRect& r) const {
    return {ToPicture(r.Left), ToPicture(r.Top), ToPicture(r.Right + S - 1), ToPicture(r.Bottom + S - 1)};
  }
};

}  // namespace platform
