// A main window on a fresh headless backend, with a fixed clock, a fake
// performance source and the sampler's state reset, plus ways to drive it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    const platform::TextFace& face = platform::ProgramFace();
    const int left = platform::TwipsToPixels(10), top = platform::TwipsToPixels(-10);
    std::vector<platform::PxRect> runs;
    face.Ink(text, left, top, runs);
    const platform::Colour back = platform::ResolveColour(form->picStat.BackColor());
    const platform::Colour ink = platform::ResolveColour(form->picStat.ForeColor);
    const int columns = prefix ? std::min(strip.Width, left + face.Width(text)) : strip.Width;
    for (int y = 0; y < strip.Height; ++y)
      for (int x = 0; x < columns; ++x) {
        const bool set = std::any_of(runs.begin(), runs.end(), [&](const platform::PxRect& r) {
          return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
        });
        if (strip.Pixels[static_cast<std::size_t>(y) * strip.Width + x] != (set ? ink : back))
          return ::testing::AssertionFailure() << "the strip differs from \"" << text << "\" at (" << x << ", " << y << ")";
      }
    return ::testing::AssertionSuccess();
  }
};
