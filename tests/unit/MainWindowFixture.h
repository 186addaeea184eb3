// A main window on a fresh headless backend, with a fixed clock, a fake
// performance source and the sampler's state reset, plus ways to drive it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/FaceInk.h"
#include "app/frmQuarnGL.h"
#include "platform/Platform.h"
#include "platform/shared/TextFace.h"
#include "platform/backends/headless/Headless.h"
#include "stats/modApi.h"
#include "stats/modVars.h"

class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr int64_t kMiB = 1024 * 1024;

  void SetUp() override {
    hb = &platform::headless::Install();
    modApi::LastReadTime = 0;
    modVars::SystemStats = {};
    hb->SetClock(1000.0);
    hb->Perf.Memory = {1000 * kMiB, 500 * kMiB};
    form = std::make_unique<frmQuarnGL>();
    form->Load();
  }
  void TearDown() override {
    platform::FileClose(1);
    form.reset();
  }
  // A fresh window and backend, for tables whose rows each need one.
  void Restart() {
    TearDown();
    SetUp();
  }

  // Runs the loop for `iterations`; `each(i)` runs in the event processing
  // that ends iteration i.
  void Run(int iterations, const std::function<void(int)>& each = [](int) {}) {
    int n = 0;
    form->State.StopRequested = VbFalse;  // an earlier run ended with it
    hb->OnPump = [&] {
      each(n);
      if (++n == iterations) form->State.StopRequested = VbTrue;
    };
    form->StartStat();
    hb->OnPump = nullptr;
  }

  // Presses and releases a mouse button over a control, then processes the events.
  void Click(const platform::Control& c, int button = 1) {
    const int x = platform::TwipsToPixels(static_cast<float>(c.Left())) + 3;
    const int y = platform::TwipsToPixels(static_cast<float>(c.Top())) + 3;
    hb->QueueMouse(platform::InputEvent::Kind::MouseDown, *form, x, y, button);
    hb->QueueMouse(platform::InputEvent::Kind::MouseUp, *form, x, y, button);
    platform::DoEvents();
  }

  // Moves the pointer to (x, y) twips inside a control.
  void MoveOver(const platform::Control& c, float x, float y) {
    hb->QueueMouse(platform::InputEvent::Kind::MouseMove, *form,
                   platform::TwipsToPixels(static_cast<float>(c.Left()) + x),
                   platform::TwipsToPixels(static_cast<float>(c.Top()) + y), 0);
    platform::DoEvents();
  }

  // Whether the status strip shows exactly `text` as a readout prints it
  // (nothing at all for ""), pixel for pixel.
  ::testing::AssertionResult StripShows(const std::string& text) const { return StripMatches(text, false); }
  // Whether the strip's line starts with `text`.
  ::testing::AssertionResult StripStartsWith(const std::string& text) const { return StripMatches(text, true); }

  platform::headless::HeadlessBackend* hb = nullptr;
  std::unique_ptr<frmQuarnGL> form;

 private:
  ::testing::AssertionResult StripMatches(const std::string& text, bool prefix) const {
    const platform::PixelImage& strip = platform::headless::HeadlessBackend::Of(form->picStat).Pixels;
    const auto pixel = [&](int x, int y) { return strip.Pixels[static_cast<std::size_t>(y) * strip.Width + x]; };
    return faceink::ShowsText(pixel, strip.Width, strip.Height, text, platform::TwipsToPixels(10),
                              platform::TwipsToPixels(-10), prefix, platform::ResolveColour(form->picStat.ForeColor),
                              platform::ResolveColour(form->picStat.BackColor()));
  }
};
