// Input and capture: each kind of event the backends report goes to its own
// handler through one table. A press captures the control under it until the
// last button is up; Click is a left button's release over the captured control.
#include <array>

#include "platform/toolkit/Sink.h"

namespace platform {

namespace {

Form* FormOf(NativeWindow* w) {
  for (Form* f : LoadedForms())
    if (f->Native() == w) return f;
  return nullptr;
}

MouseArgs ArgsFor(const Control* c, const InputEvent& e) {
  MouseArgs a;
  a.Button = static_cast<int16_t>(e.Button);
  a.Shift = static_cast<int16_t>(e.Shift);
  a.X = static_cast<float>(e.X) * kTwipsPerPixel - static_cast<float>(c ? c->Left() : 0);
  a.Y = static_cast<float>(e.Y) * kTwipsPerPixel - static_cast<float>(c ? c->Top() : 0);
  return a;
}

// A control's handler, or with no control the form's own MouseDown.
void Raise(Form& form, Control* c, std::function<void(const MouseArgs&)> Control::*handler, const InputEvent& e) {
  const MouseArgs args = ArgsFor(c, e);
  if (c) {
    if (auto h = c->*handler) h(args);
  } else if (handler == &Control::MouseDown && form.MouseDown) {
    auto h = form.MouseDown;
    h(args);
  }
}

using Handler = void (Toolkit::*)(Form&, const InputEvent&);
constexpr std::size_t kKinds = static_cast<std::size_t>(InputEvent::Kind::Terminate) + 1;

}  // namespace

Toolkit& TheToolkit() {
  static Toolkit& toolkit = *new Toolkit;  // never destroyed: windows may outlive main()
  return toolkit;
}

void Toolkit::Input(const InputEvent& e) {
  static const auto handlers = [] {
    std::array<Handler, kKinds> h{};
    h[static_cast<std::size_t>(InputEvent::Kind::MouseDown)] = &Toolkit::OnMouseDown;
    h[static_cast<std::size_t>(InputEvent::Kind::MouseMove)] = &Toolkit::OnMouseMove;
    h[static_cast<std::size_t>(InputEvent::Kind::MouseUp)] = &Toolkit::OnMouseUp;
    h[static_cast<std::size_t>(InputEvent::Kind::Leave)] = &Toolkit::OnLeave;
    h[static_cast<std::size_t>(InputEvent::Kind::Expose)] = &Toolkit::OnExpose;
    h[static_cast<std::size_t>(InputEvent::Kind::Visibility)] = &Toolkit::OnVisibility;
    h[static_cast<std::size_t>(InputEvent::Kind::CloseRequest)] = &Toolkit::OnCloseRequest;
    return h;
  }();
  // The one event that belongs to no window.
  if (e.What == InputEvent::Kind::Terminate) return Terminate();
  Form* form = FormOf(e.Window);
  const auto kind = static_cast<std::size_t>(e.What);
  if (form && kind < kKinds && handlers[kind]) (this->*handlers[kind])(*form, e);
}

void Toolkit::OnMouseDown(Form& form, const InputEvent& e) {
  HideTooltip();
  hover = nullptr;  // the tooltip comes back only after the pointer moves and rests again
  if (!buttonsDown) {
    captureForm = &form;
    captured = form.HitTest(e.X, e.Y);
  }
  buttonsDown |= e.Button;
  Raise(*captureForm, captured, &Control::MouseDown, e);
}

void Toolkit::OnMouseMove(Form& form, const InputEvent& e) {
  Control* hit = form.HitTest(e.X, e.Y);
  Track(&form, hit, e.X, e.Y);
  if (buttonsDown && captureForm == &form) Raise(form, captured, &Control::MouseMove, e);
  else if (!buttonsDown) Raise(form, hit, &Control::MouseMove, e);
}

void Toolkit::OnMouseUp(Form& form, const InputEvent& e) {
  if (!(buttonsDown & e.Button) || captureForm != &form) return;  // capture was released
  Control* target = captured;
  buttonsDown &= ~e.Button;
  if (!buttonsDown) {
    captureForm = nullptr;
    captured = nullptr;
  }
  Raise(form, target, &Control::MouseUp, e);
  const PxRect r = target ? PlaceOf(*target) : PxRect{};
  const bool over = e.X >= r.Left && e.X < r.Right && e.Y >= r.Top && e.Y < r.Bottom;
  if (target && e.Button == 1 && over && target->Click) {
    auto click = target->Click;
    click();
  }
}

void Toolkit::OnLeave(Form&, const InputEvent&) { Track(nullptr, nullptr, 0, 0); }

void Toolkit::OnExpose(Form& form, const InputEvent&) {
  for (Control* c : form.controls_)
    if (c->ControlKind() == Control::Kind::Label && c->Visible()) static_cast<Label*>(c)->Paint();
}

void Toolkit::OnVisibility(Form& form, const InputEvent& e) { form.SetHidden(!e.Visible); }

void Toolkit::OnCloseRequest(Form& form, const InputEvent&) { form.Unload(); }

void Toolkit::Forget(const Form* form) {
  if (captureForm == form) {
    captureForm = nullptr;
    captured = nullptr;
    buttonsDown = 0;
  }
  if (hoverForm == form) {
    HideTooltip();
    hoverForm = nullptr;
    hover = nullptr;
  }
}

void ReleaseCapture() {
  Toolkit& t = TheToolkit();
  t.captureForm = nullptr;
  t.captured = nullptr;
  t.buttonsDown = 0;
}

}  // namespace platform
