// Where everything sits on the main window, twips: the one place the skin's
// positions are written.
#pragma once

#include "platform/Toolkit.h"

namespace skin {

struct Place {
  int Left, Top, Width, Height;
};

inline constexpr Place kMainWindow{0, 0, 7190, 4090};
inline constexpr Place kDragSurface{0, 0, 7196, 4096};  // the label over the whole skin
inline constexpr Place kPanel{140, 420, 6810, 3150};    // the four plot fields

inline constexpr Place kMinimise{6570, 151, 195, 195};
inline constexpr Place kClose{6790, 151, 195, 195};
inline constexpr Place kRecord{5980, 3696, 315, 195};
inline constexpr Place kPause{6330, 3696, 315, 195};
inline constexpr Place kStop{6680, 3696, 315, 195};

inline constexpr Place kProcPlot{340, 540, 3080, 1160};
inline constexpr Place kMemPlot{3640, 540, 3080, 1160};
inline constexpr Place kMemOsPlot{340, 2140, 3080, 1160};
inline constexpr Place kSwpPlot{3640, 2140, 3080, 1160};
inline constexpr Place kStrip{1360, 3720, 3420, 150};

void Put(platform::Control& control, const Place& place);

// The window at its size, the drag surface over it and the panel on it.
// Labels are transparent: the skin shows through the drag surface.
void LayOutFrame(platform::Form& form, platform::Label& dragSurface, platform::Image& panel);

}  // namespace skin
