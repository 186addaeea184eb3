/*
 * Puts forms and their controls on the screen through an installed Backend, and turns the
 * backend's raw events into calls of the controls' handlers. A form keeps its controls in a list;
 * loading it creates the native window and then the controls' surfaces, and drawing calls convert
 * twips to pixels before they reach the backend. Events come back to one Toolkit object, which
 * looks up the form by its window, hit-tests its controls and keeps the capture and tooltip state.
 * DoEvents drives this from the program's loop. A backend must be installed before a form loads or
 * a picture is made.
 */
#include "platform/Toolkit.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/Backend.h"
#include "platform/Platform.h"
#include "platform/shared/SchemeColours.h"

namespace platform {

namespace {

// Never destroyed, so windows that outlive main() still find them at exit.
Backend* gBackend = nullptr;
std::vector<Form*>& gLoaded = *new std::vector<Form*>;
std::vector<TimerControl*>& gTimers = *new std::vector<TimerControl*>;
std::vector<PxRect>& gInk = *new std::vector<PxRect>;  // the text being drawn, reused

constexpr double kTooltipDelay = 0.5;  // seconds the pointer rests before a tooltip shows
constexpr int kLineLimit = 16000;      // pixels; keeps far-off points inside the window system's range

// The size is rounded apart from the position, so a control keeps the same pixel size wherever it
// is moved. Right and Bottom lie just outside it, as the hit tests expect.
PxRect PlaceOf(const Control& c) {
  const int l = TwipsToPixels(static_cast<float>(c.Left()));
  const int t = TwipsToPixels(static_cast<float>(c.Top()));
  return {l, t, l + TwipsToPixels(static_cast<float>(c.Width())), t + TwipsToPixels(static_cast<float>(c.Height()))};
}

// Nearest pixel, halves away from zero; the values are within kLineLimit.
int RoundPx(double v) { return v < 0 ? -static_cast<int>(0.5 - v) : static_cast<int>(v + 0.5); }

// Clips a segment to the square of side 2 * kLineLimit; false when nothing is left.
bool ClipToLimit(double& x1, double& y1, double& x2, double& y2) {
  // t0 and t1 bound the part that is kept, as fractions of the way from the first point to the
  // second.
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  // One entry per side of the square, in the order left, right, top, bottom: the point at fraction
  // t is within a side when t * p <= q.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 + kLineLimit, kLineLimit - x1, y1 + kLineLimit, kLineLimit - y1};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side, so it is either wholly outside or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    // A negative p means the segment enters across this side, otherwise it leaves. From x = -32000
    // to 32000 with y = 0, the left side gives t0 = 16000 / 64000 = 0.25 and the right side t1 =
    // 48000 / 64000 = 0.75, so the ends become -16000 and 16000.
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  // Both new ends are measured from the old start, which the next lines overwrite.
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

}  // namespace

// The one event sink: turns the backends' raw input into control events.
struct Toolkit : EventSink {
  Form* captureForm = nullptr;
  Control* captured = nullptr;  // null with captureForm set: the form's own surface
  // Mask of the buttons held. It is cleared together with captureForm, so a press with buttons
  // already down can rely on captureForm being set.
  int buttonsDown = 0;

  Form* hoverForm = nullptr;
  Control* hover = nullptr;
  int hoverX = 0, hoverY = 0;
  // Restarted by each Track while no tooltip shows, so the delay counts from the pointer's last
  // movement.
  double restSince = 0;
  bool tooltipShown = false;

  // Gives null for a window whose form is no longer loaded; Input then drops the event.
  static Form* FormOf(NativeWindow* w) {
    for (Form* f : gLoaded)
      if (f->native_ == w) return f;
    return nullptr;
  }

  static MouseArgs ArgsFor(const Control* c, const InputEvent& e) {
    MouseArgs a;
    a.Button = static_cast<int16_t>(e.Button);
    a.Shift = static_cast<int16_t>(e.Shift);
    // The event counts pixels from the window's corner, the handler gets twips from the control's.
    // During a capture the result can be negative or beyond the control's size.
    a.X = static_cast<float>(e.X) * kTwipsPerPixel - static_cast<float>(c ? c->Left() : 0);
    a.Y = static_cast<float>(e.Y) * kTwipsPerPixel - static_cast<float>(c ? c->Top() : 0);
    return a;
  }

  // The handler is named by member pointer so that one routine serves all three mouse events. On
  // the bare form a press alone is reported; moves and releases there raise nothing.
  static void Raise(Form& form, Control* c, std::function<void(const MouseArgs&)> Control::*handler,
                    const InputEvent& e) {
    const MouseArgs args = ArgsFor(c, e);
    if (c) {
      // A copy is called, so the function being run stays alive even if the handler assigns a new
      // one to the control.
      if (auto h = c->*handler) h(args);
    } else if (handler == &Control::MouseDown && form.MouseDown) {
      auto h = form.MouseDown;
      h(args);
    }
  }

  void HideTooltip() {
    if (tooltipShown) TheBackend().HideTooltip();
    tooltipShown = false;
  }

  void Track(Form* form, Control* c, int x, int y) {
    // Movement within the same control leaves a visible tooltip up; a change of control or form
    // takes it down.
    if (form != hoverForm || c != hover) HideTooltip();
    if (!tooltipShown) restSince = TheBackend().MonotonicSeconds();
    hoverForm = form;
    hover = c;
    hoverX = x;
    hoverY = y;
  }

  void UpdateTooltip() {
    if (tooltipShown || !hover || hover->ToolTipText.empty() || buttonsDown) return;
    if (TheBackend().MonotonicSeconds() - restSince < kTooltipDelay) return;
    TheBackend().ShowTooltip(hoverForm->native_, hoverX, hoverY, hover->ToolTipText);
    tooltipShown = true;
  }

  void Input(const InputEvent& e) override {
    if (e.What == InputEvent::Kind::Terminate) return Terminate();
    Form* form = FormOf(e.Window);
    if (!form) return;
    switch (e.What) {
      case InputEvent::Kind::MouseDown: {
        HideTooltip();
        hover = nullptr;  // the tooltip comes back only after the pointer moves and rests again
        // The first press alone chooses the target; further buttons pressed before all are up go
        // to the same control.
        if (!buttonsDown) {
          captureForm = form;
          captured = form->HitTest(e.X, e.Y);
        }
        buttonsDown |= e.Button;
        Raise(*captureForm, captured, &Control::MouseDown, e);
        break;
      }
      case InputEvent::Kind::MouseMove: {
        Control* hit = form->HitTest(e.X, e.Y);
        Track(form, hit, e.X, e.Y);
        // While a button is held, moves go to the captured control even when the pointer is
        // outside it, and moves over another form raise nothing. With no button held they go to
        // whatever lies under the pointer.
        if (buttonsDown && captureForm == form) Raise(*form, captured, &Control::MouseMove, e);
        else if (!buttonsDown) Raise(*form, hit, &Control::MouseMove, e);
        break;
      }
      case InputEvent::Kind::MouseUp: {
        if (!(buttonsDown & e.Button) || captureForm != form) break;  // capture was released
        // The target is kept aside because the capture ends before the handlers run, so events
        // pumped from a handler start from the new state. With buttons 1 and 2 held the mask is 3;
        // releasing 1 leaves 2 and the capture stays until that one is up too.
        Control* target = captured;
        buttonsDown &= ~e.Button;
        if (!buttonsDown) {
          captureForm = nullptr;
          captured = nullptr;
        }
        Raise(*form, target, &Control::MouseUp, e);
        const PxRect r = target ? PlaceOf(*target) : PxRect{};
        const bool over = e.X >= r.Left && e.X < r.Right && e.Y >= r.Top && e.Y < r.Bottom;
        if (target && e.Button == 1 && over && target->Click) {
          auto click = target->Click;
          click();
        }
        break;
      }
      case InputEvent::Kind::Leave:
        // Ends the hovering but not the capture, so a drag may leave the window and go on.
        Track(nullptr, nullptr, 0, 0);
        break;
      case InputEvent::Kind::Expose:
        for (Control* c : form->controls_)
          if (c->ControlKind() == Control::Kind::Label && c->Visible()) static_cast<Label*>(c)->Paint();
        break;
      case InputEvent::Kind::Visibility:
        form->SetHidden(!e.Visible);
        break;
      case InputEvent::Kind::CloseRequest:
        form->Unload();
        break;
      case InputEvent::Kind::Terminate:
        break;
    }
  }

  // A request to end from outside (a signal, the display gone): every form
  // unloads, newest first, as if closed; the main window's Unload ends the
  // process, and if nothing did, the process ends here.
  void Terminate() {
    // Unload takes the form out of gLoaded, so the last entry is read afresh each round. A form
    // already in the middle of its own Unload returns at once and stays in the list; the check
    // below keeps that from looping for ever.
    while (!gLoaded.empty()) {
      Form* f = gLoaded.back();
      f->Unload();
      if (!gLoaded.empty() && gLoaded.back() == f) break;  // could not unload
    }
    TheBackend().EndProcess();
  }

  // Must run before the form's window is destroyed, since it may have to hide a tooltip there, and
  // no later event may find a pointer to the form.
  void Forget(const Form* form) {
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
};

namespace {
Toolkit& gToolkit = *new Toolkit;
}

// Takes ownership and deletes the previous backend. The sink starts afresh because its capture and
// tooltip belonged to the old backend's windows.
void InstallBackend(std::unique_ptr<Backend> backend) {
  gToolkit = Toolkit{};
  delete gBackend;
  gBackend = backend.release();
}
// Dereferences without a check: code that may run before InstallBackend asks HaveBackend first, as
// TimerControl::SetEnabled does.
Backend& TheBackend() { return *gBackend; }
bool HaveBackend() { return gBackend != nullptr; }

const TextFace& Backend::FaceFor(const FontDesc&) { return ProgramFace(); }

// A colour with the top bit set is the system's colour of the index in its low byte.
Colour ResolveColour(Colour c) {
  // Tested as unsigned because the top bit is the sign bit of a 32-bit int. 0x8000000F gives index
  // 15; a colour without the bit passes through unchanged.
  if (!(static_cast<uint32_t>(c) & 0x80000000u)) return c;
  return SchemeColour(c & 0xFF);
}

// Halves round away from zero, so negative positions round as the mirror of positive ones.
int TwipsToPixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

// ---- Picture

int Picture::WidthPx() const { return native_ ? native_->Width : 0; }
int Picture::HeightPx() const { return native_ ? native_->Height : 0; }

// Data that cannot be decoded gives an empty Picture, which tests false and measures 0 by 0.
Picture Picture::FromGif(const unsigned char* data, std::size_t size) {
  PixelImage image;
  return DecodeGif(data, size, image) ? FromImage(image) : Picture{};
}

Picture Picture::FromImage(const PixelImage& image) {
  Picture p;
  p.native_ = TheBackend().CreatePicture(image);
  return p;
}

// ---- Control

Control::Control(Form& owner, Kind kind) : owner_(owner), kind_(kind) { owner_.Attach(this); }
// Detaching uses the owner, so the form's own part must outlive its controls.
Control::~Control() { owner_.Detach(this); }

void Control::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Before loading, the values are only stored; Realise reads them when the form loads.
  if (owner_.Loaded()) Placed();
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  if (owner_.Loaded()) Placed();
}

// ---- PictureBox

PictureBox::~PictureBox() { Unrealise(); }

// A hidden box gets its surface too, unlike a hidden Image, so it can be drawn on before it is
// seen.
void PictureBox::Realise() {
  SurfaceOptions options;
  options.Retained = AutoRedraw;
  options.Place = PlaceOf(*this);
  options.Visible = visible_;
  options.Background = ResolveColour(backColor_);
  native_ = TheBackend().CreateSurface(owner_.Native(), options);
  if (picture_) TheBackend().SetSurfacePicture(native_, picture_.Native());
}

void PictureBox::Unrealise() {
  // Runs both when the form unloads and when the box is destroyed; the null handle makes the
  // second call do nothing.
  if (native_) TheBackend().DestroySurface(native_);
  native_ = nullptr;
}

void PictureBox::Placed() {
  if (native_) TheBackend().PlaceSurface(native_, PlaceOf(*this), visible_);
}

void PictureBox::SetBackColor(Colour c) {
  backColor_ = c;
  if (native_) TheBackend().SetSurfaceBackground(native_, ResolveColour(c));
}

void PictureBox::Line(float x1, float y1, float x2, float y2, Colour colour) {
  // Lines drawn while the form is hidden are dropped, not queued; Form::SetHidden calls Paint
  // again for the boxes that have AutoRedraw.
  if (!native_ || owner_.Hidden()) return;
  double ax = x1 / kTwipsPerPixel, ay = y1 / kTwipsPerPixel, bx = x2 / kTwipsPerPixel, by = y2 / kTwipsPerPixel;
  const auto near = [](double v) { return std::fabs(v) <= kLineLimit; };
  // Clipping is done only if an end is beyond the limit, so ordinary lines keep their exact
  // coordinates.
  if (!(near(ax) && near(ay) && near(bx) && near(by)) && !ClipToLimit(ax, ay, bx, by)) return;
  TheBackend().DrawLine(native_, RoundPx(ax), RoundPx(ay), RoundPx(bx), RoundPx(by), ResolveColour(colour));
}

void PictureBox::Cls() {
  if (native_ && !owner_.Hidden()) TheBackend().ClearSurface(native_);
  CurrentX = 0;
  CurrentY = 0;
}

void PictureBox::Print(const std::string& text) {
  int height = 0;
  // A hidden form still measures the line, so the cursor advances as if the text had been drawn.
  // With no surface the height stays 0 and CurrentY does not move.
  if (native_) {
    const TextFace& face = TheBackend().FaceFor(Font);
    height = face.LineHeight();
    if (!owner_.Hidden()) {
      gInk.clear();
      face.Ink(text, TwipsToPixels(CurrentX), TwipsToPixels(CurrentY), gInk);
      TheBackend().FillSurfaceInk(native_, gInk, ResolveColour(ForeColor));
    }
  }
  CurrentX = 0;
  CurrentY += static_cast<float>(height) * kTwipsPerPixel;
}

void PictureBox::SetPicture(const Picture& picture) {
  picture_ = picture;
  // An empty picture leaves the box at its present size.
  if (AutoSize && picture_)
    Move(left_, top_, static_cast<int>(picture_.WidthPx() * kTwipsPerPixel),
         static_cast<int>(picture_.HeightPx() * kTwipsPerPixel));
  if (native_) TheBackend().SetSurfacePicture(native_, picture_.Native());
}

Colour PictureBox::Point(int xPx, int yPx) { return native_ ? TheBackend().GetPixel(native_, xPx, yPx) : -1; }

// ---- Image

Image::~Image() { Unrealise(); }

void Image::Realise() {
  if (!visible_) return;  // a hidden store only holds its picture
  SurfaceOptions options;
  options.IsImage = true;
  options.Place = PlaceOf(*this);
  native_ = TheBackend().CreateSurface(owner_.Native(), options);
  if (picture_) TheBackend().SetSurfacePicture(native_, picture_.Native());
}

void Image::Unrealise() {
  if (native_) TheBackend().DestroySurface(native_);
  native_ = nullptr;
}

void Image::Placed() {
  // An image hidden at load has no surface yet; it is made here once the image is visible. Later
  // hiding keeps the surface and only passes on the flag.
  if (!native_) return Realise();
  TheBackend().PlaceSurface(native_, PlaceOf(*this), visible_);
}

void Image::SetPicture(const Picture& picture) {
  picture_ = picture;
  // An image always takes its picture's size, so an empty picture shrinks it to 0 by 0.
  width_ = static_cast<int>(picture_.WidthPx() * kTwipsPerPixel);
  height_ = static_cast<int>(picture_.HeightPx() * kTwipsPerPixel);
  if (!owner_.Loaded()) return;
  held_ = owner_.Hidden();  // shown with the window
  if (!held_) ShowPicture();
}

void Image::ShowPicture() {
  held_ = false;
  // Comes first because the size may have changed and the surface may not exist yet. An image that
  // was never visible still has none afterwards, hence the test below.
  Placed();
  if (native_) TheBackend().SetSurfacePicture(native_, picture_.Native());
}

// ---- Label

Label::~Label() = default;

void Label::SetCaption(const std::string& text) {
  caption_ = text;
  if (owner_.Loaded()) Paint();
}

void Label::Placed() {
  if (owner_.Loaded()) Paint();
}

// Labels paint on the window's first Expose at the latest, so a window is not
// held up by its text (and the fonts it needs) before it is on the screen.
void Label::Paint() {
  if (!visible_ || !owner_.Shown() || owner_.Hidden()) return;  // the Expose on showing paints it
  const PxRect r = PlaceOf(*this);
  // Clearing comes before the empty-caption test, so that setting an empty caption wipes the old
  // text.
  TheBackend().ClearArea(owner_.Native(), r);
  if (caption_.empty()) return;
  const TextFace& face = TheBackend().FaceFor(Font);
  gInk.clear();
  face.Ink(caption_, LineLeft(face, caption_, r, Centred), r.Top, gInk);
  // The text goes straight onto the window, so nothing but this clipping stops a long caption from
  // running outside the label.
  ClipRuns(gInk, r);
  TheBackend().FillWindowInk(owner_.Native(), gInk, ResolveColour(ForeColor));
}

// ---- Timer

TimerControl::TimerControl() { gTimers.push_back(this); }
TimerControl::~TimerControl() { std::erase(gTimers, this); }

void TimerControl::SetEnabled(bool enabled) {
  // The period starts only on the change from off to on; enabling a running timer again does not
  // postpone it.
  if (enabled && !enabled_ && HaveBackend()) due_ = TheBackend().MonotonicSeconds() + Interval / 1000.0;
  enabled_ = enabled;
}

// A timer fires at most once per pass, never inside its own handler.
void FireDueTimers() {
  // Handlers may create or destroy timers, so the pass walks a copy and checks each entry against
  // the live list. A timer created meanwhile waits for the next pass.
  const std::vector<TimerControl*> timers = gTimers;
  for (TimerControl* t : timers) {
    if (std::find(gTimers.begin(), gTimers.end(), t) == gTimers.end()) continue;  // gone meanwhile
    if (!t->enabled_ || t->firing_ || t->Interval <= 0) continue;
    const double now = TheBackend().MonotonicSeconds();
    if (now < t->due_) continue;
    // Counted from now and not from the old due time, so missed periods are not made up: with
    // Interval 100, due at 1.00 s and reached at 1.35 s, it fires once and is next due at 1.45 s.
    t->due_ = now + t->Interval / 1000.0;
    t->firing_ = true;
    if (t->OnTimer) t->OnTimer();
    t->firing_ = false;
  }
}

// ---- Form

Form::Form(FormStyle style) : style_(std::move(style)) {}

// Destroying a loaded form frees its native parts without calling Form_QueryUnload or Form_Unload.
Form::~Form() {
  if (Loaded()) {
    gToolkit.Forget(this);
    for (Control* c : controls_) c->Unrealise();
    TheBackend().DestroyWindow(native_);
    std::erase(gLoaded, this);
  }
}

// The order of attaching is the z-order within a kind: HitTest searches from the end, so later
// controls win.
void Form::Attach(Control* c) { controls_.push_back(c); }
void Form::Detach(Control* c) {
  std::erase(controls_, c);
  // captureForm and buttonsDown stay, so the rest of the drag counts as one on the form's own
  // surface.
  if (gToolkit.captured == c) gToolkit.captured = nullptr;
  if (gToolkit.hover == c) gToolkit.hover = nullptr;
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
  // Registered before Form_Load runs, so events pumped from there already find the form.
  gLoaded.push_back(this);
  // Windowless controls (images, labels) lie below the picture boxes.
  for (Control* c : controls_)
    if (c->ControlKind() != Control::Kind::PictureBox) c->Realise();
  for (Control* c : controls_)
    if (c->ControlKind() == Control::Kind::PictureBox) c->Realise();
  if (picture_) TheBackend().SetWindowPicture(native_, picture_.Native());
  // Last, so that the handler finds the window and the controls' surfaces ready to draw on.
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
  // Keeps a second Unload, called from the handlers below or by a close request they pump, from
  // tearing the form down twice.
  unloading_ = true;
  // Both handlers run while the window still exists, and neither can stop the unloading.
  Form_QueryUnload();
  Form_Unload();
  gToolkit.Forget(this);
  for (Control* c : controls_) c->Unrealise();
  TheBackend().DestroyWindow(native_);
  native_ = nullptr;
  std::erase(gLoaded, this);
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
  // Set before the drawing below, because Line and Print do nothing while the form counts as
  // hidden.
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
  // Picture boxes are searched first, whatever their place in the list, because Load puts them
  // above the other controls.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->ControlKind() == Control::Kind::PictureBox && hits(*it)) return *it;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->ControlKind() != Control::Kind::PictureBox && hits(*it)) return *it;
  return nullptr;
}


void ReleaseCapture() {
  gToolkit.captureForm = nullptr;
  gToolkit.captured = nullptr;
  // With no button recorded as held, the release that follows is ignored and raises neither
  // MouseUp nor Click.
  gToolkit.buttonsDown = 0;
}

// ---- the event pump

// The loop's pause. A press or release that comes meanwhile is handled at
// once, so that a quick drag's press reaches the window system's move while
// the button is still down; then the rest of the pause is slept.
void Sleep(int ms) {
  Backend& b = TheBackend();
  const double end = b.MonotonicSeconds() + ms / 1000.0;
  // The rest is worked out from the fixed end time and rounded up, so interruptions do not
  // lengthen the pause: in Sleep(20), a press handled by 12.3 ms leaves 7.7, waited as 8. Zero or
  // less returns without waiting.
  for (int left = ms; left > 0 && b.WaitForButton(left);
       left = static_cast<int>(std::ceil((end - b.MonotonicSeconds()) * 1000.0)))
    b.PumpEvents(gToolkit);
}

void DoEvents() {
  // Input goes first, so timer handlers see its effects, and the flush last, so that it covers
  // what the handlers and the tooltip drew.
  TheBackend().PumpEvents(gToolkit);
  FireDueTimers();
  gToolkit.UpdateTooltip();
  TheBackend().Flush();
}

}  // namespace platform
