// The tooltip: a control's ToolTipText shows once the pointer has rested on
// it for kTooltipDelay with no button down, and goes with the next move off
// it, a press or the form.
#include "platform/toolkit/Sink.h"

namespace platform {

namespace {
constexpr double kTooltipDelay = 0.5;  // seconds the pointer rests before a tooltip shows
}

void Toolkit::HideTooltip() {
  if (tooltipShown) TheBackend().HideTooltip();
  tooltipShown = false;
}

void Toolkit::Track(Form* form, Control* c, int x, int y) {
  if (form != hoverForm || c != hover) HideTooltip();
  if (!tooltipShown) restSince = TheBackend().MonotonicSeconds();
  hoverForm = form;
  hover = c;
  hoverX = x;
  hoverY = y;
}

void Toolkit::UpdateTooltip() {
  if (tooltipShown || !hover || hover->ToolTipText.empty() || buttonsDown) return;
  if (TheBackend().MonotonicSeconds() - restSince < kTooltipDelay) return;
  TheBackend().ShowTooltip(hoverForm->Native(), hoverX, hoverY, hover->ToolTipText);
  tooltipShown = true;
}

}  // namespace platform
