/*
 * Builds and animates a single start-up window held in gLoad. LoadForm creates it on demand, and
 * Form_Load sets the captions and starts the timer. Each tick then changes the loading line until
 * CloseSplash stops the timer and frees the form.
 */
#include "splash/frmLoad.h"

#include <memory>

#include "assets/Assets.h"
#include "platform/Platform.h"

namespace {

std::unique_ptr<frmLoad> gLoad;

constexpr const char* kLoading = "Идет загрузка";
constexpr const char* kCredit = "Quarnview 1.0";
constexpr uint8_t kMaxDots = 10;

platform::FormStyle SplashStyle() {
  platform::FormStyle style;
  style.ShowInTaskbar = false;
  style.Splash = true;
  return style;
}

}  // namespace

frmLoad& LoadForm() {
  if (!gLoad) gLoad = std::make_unique<frmLoad>();
  return *gLoad;
}

frmLoad::frmLoad() : Form(SplashStyle()) {
  Move(0, 0, kWidth, kHeight);
  SetPicture(platform::Picture::FromGif(assets::Splash.Data, assets::Splash.Size));
  lblName.Move(240, 240, 2415, 255);
  lblName.Centred = true;
  lblName.ForeColor = platform::SystemColour(12);
  lblStat.Move(120, 1200, 2775, 255);
  lblStat.Centred = true;
  lblStat.ForeColor = platform::SystemColour(16);
  tmrMirror.Interval = 250;
  tmrMirror.OnTimer = [this] { tmrMirror_Timer(); };
}

void frmLoad::Form_Load() {
  DotCount = 0;
  lblStat.SetCaption(kLoading);
  lblName.SetCaption(kCredit);
  tmrMirror.SetEnabled(true);
}

void frmLoad::tmrMirror_Timer() {
  // Ticks one to ten each add a dot and the eleventh restores the bare text, so a full cycle takes
  // 11 x 250 = 2750 ms.
  if (DotCount < kMaxDots) {
    lblStat.SetCaption(lblStat.Caption() + ".");
    platform::DoEvents();
    ++DotCount;
  } else {
    lblStat.SetCaption(kLoading);
    platform::DoEvents();
    DotCount = 0;
  }
}

void CloseSplash() {
  // The timer stops before the form goes, because its handler works on the form's own members.
  LoadForm().tmrMirror.SetEnabled(false);
  LoadForm().Unload();
  gLoad.reset();  // released once it is unloaded; nothing uses the splash again
}
