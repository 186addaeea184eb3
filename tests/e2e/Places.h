// The program's windows in their pixels, taken from the layout's twips
// (skin/Layout.h, the splash's size) at 15 twips a pixel, rounded: their
// sizes, places on the main window, and the colours the pictures show there.
// The tests and the measuring tools (tools/places.cpp) read them here.
#pragma once

#include <cstdint>
#include <vector>

#include "skin/Layout.h"
#include "splash/frmLoad.h"

namespace e2e::places {

// Twips to the nearest pixel, as the program rounds them.
constexpr int Px(int twips) { return (2 * twips + 15) / 30; }

struct Box {
  int X, Y, Width, Height;
  int CentreX() const { return X + Width / 2; }
  int CentreY() const { return Y + Height / 2; }
};

constexpr Box Pixels(const skin::Place& p) { return {Px(p.Left), Px(p.Top), Px(p.Width), Px(p.Height)}; }

constexpr int kWidth = Px(skin::kMainWindow.Width), kHeight = Px(skin::kMainWindow.Height);
constexpr int kSplashWidth = Px(frmLoad::kWidth), kSplashHeight = Px(frmLoad::kHeight);

constexpr Box kRec = Pixels(skin::kRecord);
constexpr Box kStp = Pixels(skin::kStop);
constexpr Box kMin = Pixels(skin::kMinimise);
constexpr Box kExt = Pixels(skin::kClose);
constexpr Box kProc = Pixels(skin::kProcPlot);
constexpr Box kMem = Pixels(skin::kMemPlot);
constexpr Box kStat = Pixels(skin::kStrip);
constexpr Box kDesk = Pixels(skin::kPanel);

// Plain skin on the top band, under the grip and clear of the buttons: the
// window is dragged from here.
constexpr int kSkinX = 200, kSkinY = 24;
// The panel between the two upper plot fields.
constexpr int kPanelX = kDesk.X + 225, kPanelY = kDesk.Y + 40;
// Inside the memory plot's hover zone (more than 190 twips right of and 100 below its corner).
constexpr int kMemZoneX = kMem.X + 40, kMemZoneY = kMem.Y + 30;

constexpr uint32_t kSkinGrey = 0xCECECE;
constexpr uint32_t kPanelGrey = 0xCCCCCC;
constexpr uint32_t kStripGrey = 0xCCCCCC;
constexpr uint32_t kBevelLight = 0xDEDEDE;  // a released button's top-left
constexpr uint32_t kBevelDark = 0x898989;   // a pressed button's top-left
constexpr uint32_t kRecordFill = 0x409D81;  // inside the engaged Record diamond
constexpr int kRecordFillX = kRec.X + 10, kRecordFillY = kRec.Y + 6;

// A place in the window and the colour it should show there.
struct PixelSample {
  const char* What;
  int X, Y;
  uint32_t Colour;
};
// The pictures at their places, as every build shows them from the start:
// the pens start at the left, so the plots' right parts stay black for seconds.
inline const std::vector<PixelSample> kPictureSamples = {
    {"skin, top band", kSkinX, kSkinY, kSkinGrey},
    {"skin, left of the panel", 7, 100, kSkinGrey},
    {"skin, grip ridge", 20, 10, 0xFFFFFF},
    {"skin, grip furrow", 20, 11, 0x797979},
    {"panel between the plots", kPanelX, kPanelY, kPanelGrey},
    {"panel left of the plots", kDesk.X + 5, kDesk.Y + 50, kPanelGrey},
    {"CPU plot, right", kProc.X + 190, kProc.Y + 10, 0x000000},
    {"CPU plot, low", kProc.X + 190, kProc.Y + 70, 0x000000},
    {"memory plot, right", kMem.X + 190, kMem.Y + 40, 0x000000},
    {"status strip", kStat.X + 100, kStat.Y + 5, kStripGrey},
    {"Record bevel", kRec.X, kRec.Y, kBevelLight},
    {"minimise bevel", kMin.X, kMin.Y, kBevelLight},
};

}  // namespace e2e::places
