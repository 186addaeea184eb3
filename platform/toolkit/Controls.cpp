// The controls: pictures, picture boxes, images and labels, each with its
// native side created once its form is loaded.
#include <algorithm>
#include <cmath>

#include "platform/shared/SchemeColours.h"
#include "platform/toolkit/Sink.h"

namespace platform {

namespace {

std::vector<PxRect>& gInk = *new std::vector<PxRect>;  // the text being drawn, reused

constexpr int kLineLimit = 16000;  // pixels; keeps far-off points inside the window system's range

// Nearest pixel, halves away from zero; the values are within kLineLimit.
int RoundPx(double v) { return v < 0 ? -static_cast<int>(0.5 - v) : static_cast<int>(v + 0.5); }

// Clips a segment to the square of side 2 * kLineLimit; false when nothing is left.
bool ClipToLimit(double& x1, double& y1, double& x2, double& y2) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 + kLineLimit, kLineLimit - x1, y1 + kLineLimit, kLineLimit - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

}  // namespace

PxRect PlaceOf(const Control& c) {
  const int l = TwipsToPixels(static_cast<float>(c.Left()));
  const int t = TwipsToPixels(static_cast<float>(c.Top()));
  return {l, t, l + TwipsToPixels(static_cast<float>(c.Width())), t + TwipsToPixels(static_cast<float>(c.Height()))};
}

// A colour with the top bit set is the system's colour of the index in its low byte.
Colour ResolveColour(Colour c) {
  if (!(static_cast<uint32_t>(c) & 0x80000000u)) return c;
  return SchemeColour(c & 0xFF);
}

int TwipsToPixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

// ---- Picture

int Picture::WidthPx() const { return native_ ? native_->Width : 0; }
int Picture::HeightPx() const { return native_ ? native_->Height : 0; }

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
Control::~Control() { owner_.Detach(this); }

void Control::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (owner_.Loaded()) Placed();
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  if (owner_.Loaded()) Placed();
}

// ---- PictureBox

PictureBox::~PictureBox() { Unrealise(); }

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
  if (!native_ || owner_.Hidden()) return;
  double ax = x1 / kTwipsPerPixel, ay = y1 / kTwipsPerPixel, bx = x2 / kTwipsPerPixel, by = y2 / kTwipsPerPixel;
  const auto near = [](double v) { return std::fabs(v) <= kLineLimit; };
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
  if (!native_) return Realise();
  TheBackend().PlaceSurface(native_, PlaceOf(*this), visible_);
}

void Image::SetPicture(const Picture& picture) {
  picture_ = picture;
  width_ = static_cast<int>(picture_.WidthPx() * kTwipsPerPixel);
  height_ = static_cast<int>(picture_.HeightPx() * kTwipsPerPixel);
  if (!owner_.Loaded()) return;
  held_ = owner_.Hidden();  // shown with the window
  if (!held_) ShowPicture();
}

void Image::ShowPicture() {
  held_ = false;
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
  TheBackend().ClearArea(owner_.Native(), r);
  if (caption_.empty()) return;
  const TextFace& face = TheBackend().FaceFor(Font);
  gInk.clear();
  face.Ink(caption_, LineLeft(face, caption_, r, Centred), r.Top, gInk);
  ClipRuns(gInk, r);
  TheBackend().FillWindowInk(owner_.Native(), gInk, ResolveColour(ForeColor));
}

}  // namespace platform
