// places: prints, as NAME=value lines for a shell, the window's places in
// pixels that the measuring tools act on, from the ones the tests use
// (tests/e2e/Places.h, itself from skin/Layout.h). Built and run by
// tools/preamble.sh.
#include <cstdio>

#include "tests/e2e/Places.h"

int main() {
  using namespace e2e::places;
  std::printf("WIDTH=%d\nHEIGHT=%d\n", kWidth, kHeight);
  std::printf("SKIN_X=%d\nSKIN_Y=%d\n", kSkinX, kSkinY);
  std::printf("MINIMISE_X=%d\nMINIMISE_Y=%d\n", kMin.CentreX(), kMin.CentreY());
  std::printf("PROC_X=%d\nPROC_Y=%d\nPROC_WIDTH=%d\nPROC_HEIGHT=%d\n", kProc.X, kProc.Y, kProc.Width, kProc.Height);
  std::printf("PROC_CENTRE_X=%d\nPROC_CENTRE_Y=%d\n", kProc.CentreX(), kProc.CentreY());
}
