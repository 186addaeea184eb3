// The event pump and the loop's pause.
#include <cmath>

#include "platform/toolkit/Sink.h"

namespace platform {

// A press or release that comes during the pause is handled at once, so that
// a quick drag's press reaches the window system's move while the button is
// still down; then the rest of the pause is slept.
void Sleep(int ms) {
  Backend& b = TheBackend();
  const double end = b.MonotonicSeconds() + ms / 1000.0;
  for (int left = ms; left > 0 && b.WaitForButton(left);
       left = static_cast<int>(std::ceil((end - b.MonotonicSeconds()) * 1000.0)))
    b.PumpEvents(TheToolkit());
}

void DoEvents() {
  TheBackend().PumpEvents(TheToolkit());
  FireDueTimers();
  TheToolkit().UpdateTooltip();
  TheBackend().Flush();
}

}  // namespace platform
