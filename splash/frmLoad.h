// The splash window that covers start-up: the program's name, a credit line
// and a "loading" line that grows a dot every 250 ms while events are processed.
#pragma once

#include <cstdint>

#include "platform/Toolkit.h"

class frmLoad : public platform::Form {
 public:
  frmLoad();

  static constexpr int kWidth = 3000, kHeight = 1515;  // twips

  platform::Label lblName{*this};
  platform::Label lblStat{*this};
  platform::TimerControl tmrMirror;

  uint8_t DotCount = 0;  // dots appended since the line was last reset; at most 10

 private:
  void Form_Load() override;
  void tmrMirror_Timer();
};

// The splash window, created on first use.
frmLoad& LoadForm();

// Stops the splash's timer and unloads the splash window.
void CloseSplash();
