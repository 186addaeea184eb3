// The form: its window, its controls in z-order, and its showing, hiding and unloading.
#include <algorithm>

#include "platform/toolkit/Sink.h"

namespace platform {

std::vector<Form*>& LoadedForms() {
  static auto& forms = *new std::vector<Form*>;  // never destroyed, so windows that outlive main() still find it
  return forms;
}

// ---- Form

Form::Form(FormStyle style) : style_(std::move(style)) {}

Form::~Form() {
  if (Loaded()) {
    TheToolkit().Forget(this);
    for (Control* c : controls_) c->Unrealise();
    TheBackend().DestroyWindow(native_);
    std::erase(LoadedForms(), this);
  }
}

void Form::Attach(Control* c) { controls_.push_back(c); }
void Form::Detach(Control* c) {
  std::erase(controls_, c);
  if (TheToolkit().captured == c) TheToolkit().captured = nullptr;
  if (TheToolkit().hover == c) TheToolkit().hover = nullptr;
}

void Form::Load() {
  if (Loaded()) return;
  WindowOptions options;
  options.Caption = style_.Caption;
  options.ShowInTaskbar = style_.ShowInTaskbar;
  options.Splash = style_.Splash;
  options.Icon = style_.Icon.Width > 0 ? &style_.Icon : nullptr;
  options.Background = ResolveColour(style_.BackColor);
  options.Width = std::max(1, TwipsToPixels(static_cast<float>(width_)));
  options.Height = std::max(1, TwipsToPixels(static_cast<float>(height_)));
  native_ = TheBackend().CreateWindow(options);
  LoadedForms().push_back(this);
  // Images (child windows of their own) and labels (drawn on the window)
  // lie below the picture boxes.
  for (Control* c : controls_)
    if (c->ControlKind() != Control::Kind::PictureBox) c->Realise();
  for (Control* c : controls_)
    if (c->ControlKind() == Control::Kind::PictureBox) c->Realise();
  if (picture_) TheBackend().SetWindowPicture(native_, picture_.Native());
  Form_Load();
}

void Form::Show() {
  Load();
  if (!Loaded()) return;  // unloaded by its own Load
  TheBackend().ShowWindow(native_, !shown_before_);
  shown_before_ = true;
}

void Form::Unload() {
  if (!Loaded() || unloading_) return;
  unloading_ = true;
  Form_QueryUnload();
  Form_Unload();
  TheToolkit().Forget(this);
  for (Control* c : controls_) c->Unrealise();
  TheBackend().DestroyWindow(native_);
  native_ = nullptr;
  std::erase(LoadedForms(), this);
  unloading_ = false;
  hidden_ = false;
}

void Form::Move(int, int, int width, int height) {
  // The position is the window system's: a form is centred at its first display.
  width_ = width;
  height_ = height;
  if (Loaded())
    TheBackend().ResizeWindow(native_, std::max(1, TwipsToPixels(static_cast<float>(width))),
                              std::max(1, TwipsToPixels(static_cast<float>(height))));
}

void Form::SetPicture(const Picture& picture) {
  picture_ = picture;
  if (Loaded()) TheBackend().SetWindowPicture(native_, picture_.Native());
}

void Form::Minimise() {
  if (Loaded()) TheBackend().MinimiseWindow(native_);
}

void Form::SetShape(const Region& region) {
  if (Loaded()) TheBackend().SetWindowShape(native_, region);
}

void Form::DragMove() {
  if (Loaded()) TheBackend().DragMove(native_);
}

// Showing again draws what was held back: the images' new pictures, then
// whatever the retained boxes' Paint handlers draw.
void Form::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (hidden) return;
  for (Control* c : controls_)
    if (c->ControlKind() == Control::Kind::Image && static_cast<Image*>(c)->held_) static_cast<Image*>(c)->ShowPicture();
  for (Control* c : controls_) {
    if (c->ControlKind() != Control::Kind::PictureBox) continue;
    const auto* box = static_cast<PictureBox*>(c);
    if (box->AutoRedraw && box->Paint) {
      auto paint = box->Paint;
      paint();
    }
  }
}

Control* Form::HitTest(int xPx, int yPx) const {
  auto hits = [&](const Control* c) {
    if (!c->Visible()) return false;
    const PxRect r = PlaceOf(*c);
    return xPx >= r.Left && xPx < r.Right && yPx >= r.Top && yPx < r.Bottom;
  };
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->ControlKind() == Control::Kind::PictureBox && hits(*it)) return *it;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->ControlKind() != Control::Kind::PictureBox && hits(*it)) return *it;
  return nullptr;
}

}  // namespace platform
