// Timers: each fires every Interval while enabled, only inside DoEvents.
#include <algorithm>

#include "platform/toolkit/Sink.h"

namespace platform {

namespace {
std::vector<TimerControl*>& Timers() {
  static auto& timers = *new std::vector<TimerControl*>;  // never destroyed, as timers may outlive main()
  return timers;
}
}  // namespace

TimerControl::TimerControl() { Timers().push_back(this); }
TimerControl::~TimerControl() { std::erase(Timers(), this); }

void TimerControl::SetEnabled(bool enabled) {
  if (enabled && !enabled_ && HaveBackend()) due_ = TheBackend().MonotonicSeconds() + Interval / 1000.0;
  enabled_ = enabled;
}

// A timer fires at most once per pass, never inside its own handler.
void FireDueTimers() {
  const std::vector<TimerControl*> timers = Timers();
  for (TimerControl* t : timers) {
    if (std::find(Timers().begin(), Timers().end(), t) == Timers().end()) continue;  // gone meanwhile
    if (!t->enabled_ || t->firing_ || t->Interval <= 0) continue;
    const double now = TheBackend().MonotonicSeconds();
    if (now < t->due_) continue;
    t->due_ = now + t->Interval / 1000.0;
    t->firing_ = true;
    if (t->OnTimer) t->OnTimer();
    t->firing_ = false;
  }
}

}  // namespace platform
