// The program's windows in their pixels (the layout's twips / 15, rounded):
// their sizes, places on the main window, and the colours the pictures show
// there.
#pragma once

#include <cstdint>

namespace e2e::places {

constexpr int kWidth = 479, kHeight = 273;  // the whole window: 7190 x 4090 twips
constexpr int kSplashWidth = 200, kSplashHeight = 101;  // the splash: 3000 x 1515 twips

struct Box {
  int X, Y, Width, Height;
  int CentreX() const { return X + Width / 2; }
  int CentreY() const { return Y + Height / 2; }
};

constexpr Box kRec{399, 246, 21, 13};
constexpr Box kStp{445, 246, 21, 13};
constexpr Box kMin{438, 10, 13, 13};
constexpr Box kExt{453, 10, 13, 13};
constexpr Box kProc{23, 36, 205, 77};
constexpr Box kMem{243, 36, 205, 77};
constexpr Box kStat{91, 248, 228, 10};
constexpr Box kDesk{9, 28, 454, 210};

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

}  // namespace e2e::places
