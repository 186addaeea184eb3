// What the toolkit's files share: the one event sink, which turns the
// backends' raw input into control events and keeps the capture and the
// tooltip's state, and the registers of loaded forms and timers.
#pragma once

#include <vector>

#include "platform/Toolkit.h"
#include "platform/toolkit/Backend.h"

namespace platform {

struct Toolkit : EventSink {
  Form* captureForm = nullptr;
  Control* captured = nullptr;  // null with captureForm set: the form's own surface
  int buttonsDown = 0;

  Form* hoverForm = nullptr;
  Control* hover = nullptr;
  int hoverX = 0, hoverY = 0;
  double restSince = 0;
  bool tooltipShown = false;

  // Input.cpp: one named handler per kind of event.
  void Input(const InputEvent& e) override;
  void OnMouseDown(Form& form, const InputEvent& e);
  void OnMouseMove(Form& form, const InputEvent& e);
  void OnMouseUp(Form& form, const InputEvent& e);
  void OnLeave(Form& form, const InputEvent& e);
  void OnExpose(Form& form, const InputEvent& e);
  void OnVisibility(Form& form, const InputEvent& e);
  void OnCloseRequest(Form& form, const InputEvent& e);
  // Drops whatever the sink holds of a form that goes away.
  void Forget(const Form* form);

  // Tooltip.cpp.
  void HideTooltip();
  void Track(Form* form, Control* c, int x, int y);
  void UpdateTooltip();

  // Terminate.cpp.
  void Terminate();
};

Toolkit& TheToolkit();

// The loaded forms, oldest first (Form.cpp).
std::vector<Form*>& LoadedForms();

// A control's place in pixels (Controls.cpp).
PxRect PlaceOf(const Control& c);

// Fires the timers that are due (Timers.cpp).
void FireDueTimers();

}  // namespace platform
