// Pictures as DIB sections, and the surfaces: images (a child window that
// shows its picture) and picture boxes, retained in a memory DC's bitmap or
// drawn straight to their child window. Pictures and backings are held in
// picture pixels and stretched by the whole factor as they reach the screen,
// each pixel an S x S block.
#include "platform/backends/gdi/Win32Backend.h"

#include <algorithm>
#include <cstring>

#include "platform/shared/LinePixels.h"

namespace platform::win32 {

extern const wchar_t kSurfaceClass[];

namespace {

void Fill(HDC dc, const PxRect& area, COLORREF colour, DeviceScale k) {
  if (area.Empty()) return;
  const PxRect r = k.ToDevice(area);
  const RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Drawing state every surface DC starts with: the DC pen and brush, whose
// colours each call sets, and text without a background.
void Prepare(HDC dc) {
  SelectObject(dc, GetStockObject(DC_PEN));
  SelectObject(dc, GetStockObject(DC_BRUSH));
  SetBkMode(dc, TRANSPARENT);
}

// Whether a pixel continues a run of a line: a row of one-pixel height, or a
// column of one-pixel width, that it lies at the end of.
bool Extends(const PxRect& run, const PxRect& pixel) {
  const bool row = run.Top == pixel.Top && run.Bottom == pixel.Bottom &&
                   (run.Right == pixel.Left || run.Left == pixel.Right);
  const bool column = run.Left == pixel.Left && run.Right == pixel.Right &&
                      (run.Bottom == pixel.Top || run.Top == pixel.Bottom);
  return row || column;
}

// An area of a DC of picture pixels, copied with each pixel a k x k block
// (COLORONCOLOR: a whole factor repeats pixels and blends none).
void Copy(HDC to, const PxRect& area, HDC from, int fromX, int fromY, DeviceScale k) {
  const int width = area.Right - area.Left, height = area.Bottom - area.Top;
  if (k.S == 1) {
    BitBlt(to, area.Left, area.Top, width, height, from, fromX, fromY, SRCCOPY);
    return;
  }
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, k.ToDevice(area.Left), k.ToDevice(area.Top), k.ToDevice(width), k.ToDevice(height), from, fromX,
             fromY, width, height, SRCCOPY);
}

}  // namespace

Win32Picture::~Win32Picture() {
  if (Bitmap) DeleteObject(Bitmap);
}

std::shared_ptr<const NativePicture> Win32Backend::CreatePicture(const PixelImage& image) {
  auto p = std::make_shared<Win32Picture>();
  p->Width = image.Width;
  p->Height = image.Height;
  const std::size_t count = static_cast<std::size_t>(image.Width) * image.Height;
  if (count == 0 || image.Pixels.size() < count) return p;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.Width;
  info.bmiHeader.biHeight = -image.Height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  p->Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!p->Bitmap) return p;
  auto* out = static_cast<uint32_t*>(bits);
  for (std::size_t i = 0; i < count; ++i) {
    const auto c = static_cast<uint32_t>(image.Pixels[i]);  // 0x00BBGGRR to the DIB's 0x00RRGGBB
    out[i] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }
  return p;
}

void Win32Backend::BlitPicture(const Win32Picture& p, HDC dc, int x, int y, const PxRect& clip, DeviceScale k) {
  const PxRect r = Intersection({x, y, x + p.Width, y + p.Height}, clip);
  if (!p.Bitmap || r.Empty()) return;
  SelectObject(pictureDc_, p.Bitmap);
  Copy(dc, r, pictureDc_, r.Left - x, r.Top - y, k);
  SelectObject(pictureDc_, pictureDcOriginal_);
}

// A window's background: its colour, then its picture at the top-left.
void Win32Backend::PaintBackground(Win32Window& w, HDC dc, const PxRect& area) {
  if (!w.Picture) return Fill(dc, area, w.Back, scale_);
  Fill(dc, Intersection({w.Picture->Width, 0, w.Width, w.Height}, area), w.Back, scale_);
  Fill(dc, Intersection({0, w.Picture->Height, w.Picture->Width, w.Height}, area), w.Back, scale_);
  BlitPicture(*w.Picture, dc, 0, 0, area, scale_);
}

// What a surface shows in an area: its backing, its picture, or (a box that
// keeps nothing) its background colour.
void Win32Backend::PaintSurface(Win32Surface& s, HDC dc, const PxRect& area) {
  if (s.Memory) return Copy(dc, area, s.Memory, area.Left, area.Top, scale_);
  if (s.Options.IsImage && s.Picture) {
    Fill(dc, Intersection({s.Picture->Width, 0, s.Width, s.Height}, area), s.Back, scale_);
    Fill(dc, Intersection({0, s.Picture->Height, s.Picture->Width, s.Height}, area), s.Back, scale_);
    BlitPicture(*s.Picture, dc, 0, 0, area, scale_);
    return;
  }
  Fill(dc, area, s.Back, scale_);
}

void Win32Backend::MakeBacking(Win32Surface& s) {
  HDC screen = GetDC(nullptr);
  s.Memory = CreateCompatibleDC(screen);
  s.Backing = CreateCompatibleBitmap(screen, s.Width, s.Height);
  ReleaseDC(nullptr, screen);
  s.Original = SelectObject(s.Memory, s.Backing);
  Prepare(s.Memory);
  FillBacking(s);
}

void Win32Backend::FreeBacking(Win32Surface& s) {
  if (!s.Memory) return;
  SelectObject(s.Memory, s.Original);
  DeleteObject(s.Backing);
  DeleteDC(s.Memory);
  s.Memory = nullptr;
  s.Backing = nullptr;
}

NativeSurface* Win32Backend::CreateSurface(NativeWindow* native, const SurfaceOptions& options) {
  auto s = std::make_unique<Win32Surface>();
  s->Owner = static_cast<Win32Window*>(native);
  s->Options = options;
  s->Width = std::max(1, options.Place.Right - options.Place.Left);
  s->Height = std::max(1, options.Place.Bottom - options.Place.Top);
  s->Back = static_cast<COLORREF>(options.Background);
  const bool shown = options.Visible && !options.Place.Empty();
  const HWND hwnd = CreateWindowExW(0, kSurfaceClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS | (shown ? WS_VISIBLE : 0),
                                    scale_.ToDevice(options.Place.Left), scale_.ToDevice(options.Place.Top),
                                    scale_.ToDevice(s->Width), scale_.ToDevice(s->Height), s->Owner->Hwnd, nullptr,
                                    instance_, s.get());
  s->Hwnd = hwnd;
  if (hwnd) {
    // Each new surface lies above the ones made before it.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    s->Dc = GetDC(hwnd);
    Prepare(s->Dc);
  }
  if (options.Retained && !options.IsImage) MakeBacking(*s);
  surfaces_.push_back(std::move(s));
  return surfaces_.back().get();
}

void Win32Backend::DestroySurface(NativeSurface* native) {
  auto* s = static_cast<Win32Surface*>(native);
  FreeBacking(*s);
  const HWND hwnd = s->Hwnd;
  s->Hwnd = nullptr;
  if (hwnd) ::DestroyWindow(hwnd);
  std::erase_if(surfaces_, [&](const auto& p) { return p.get() == s; });
}

void Win32Backend::PlaceSurface(NativeSurface* native, const PxRect& place, bool visible) {
  auto* s = static_cast<Win32Surface*>(native);
  const int width = std::max(1, place.Right - place.Left), height = std::max(1, place.Bottom - place.Top);
  const bool resized = width != s->Width || height != s->Height;
  const bool shown = visible && !place.Empty();
  s->Options.Place = place;
  s->Options.Visible = visible;
  s->Width = width;
  s->Height = height;
  if (resized && s->Memory) {
    // As a resized box would: a fresh image in the background colour with the picture at its corner.
    FreeBacking(*s);
    MakeBacking(*s);
    DrawPictureInto(*s);
  }
  PlaceChild(*s, shown);
}

void Win32Backend::PlaceChild(Win32Surface& s, bool shown) {
  const PxRect r = scale_.ToDevice(PxRect{s.Options.Place.Left, s.Options.Place.Top, s.Options.Place.Left + s.Width,
                                          s.Options.Place.Top + s.Height});
  SetWindowPos(s.Hwnd, nullptr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top,
               SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void Win32Backend::Touch(Win32Surface& s, PxRect area) {
  area = Intersection(area, {0, 0, s.Width, s.Height});
  if (!area.Empty()) s.Dirty = Enclosing(s.Dirty, area);
}

void Win32Backend::FillBacking(Win32Surface& s) {
  Fill(s.Memory, {0, 0, s.Width, s.Height}, s.Back, {});
  Touch(s, {0, 0, s.Width, s.Height});
}

void Win32Backend::DrawPictureInto(Win32Surface& s) {
  if (!s.Picture) return;
  BlitPicture(*s.Picture, s.Target(), 0, 0, {0, 0, s.Width, s.Height}, TargetScale(s));
  if (s.Memory) Touch(s, {0, 0, s.Picture->Width, s.Picture->Height});
}

void Win32Backend::SetSurfaceBackground(NativeSurface* native, Colour colour) {
  auto* s = static_cast<Win32Surface*>(native);
  s->Back = static_cast<COLORREF>(colour);
  s->Options.Background = colour;
  ClearSurface(s);
}

void Win32Backend::SetSurfacePicture(NativeSurface* native, const NativePicture* picture) {
  auto* s = static_cast<Win32Surface*>(native);
  s->Picture = static_cast<const Win32Picture*>(picture);
  if (!s->Options.IsImage) return DrawPictureInto(*s);
  // An image is its picture: shown at once.
  if (s->Dc && IsWindowVisible(s->Hwnd)) PaintSurface(*s, s->Dc, {0, 0, s->Width, s->Height});
}

void Win32Backend::ClearSurface(NativeSurface* native) {
  auto* s = static_cast<Win32Surface*>(native);
  if (s->Memory) FillBacking(*s);
  else if (s->Dc) PaintSurface(*s, s->Dc, {0, 0, s->Width, s->Height});
}

// LineTo leaves the end point out; it is set by itself, so both ends are
// drawn. Straight to a scaled screen, the line's pixels are S x S blocks
// inside the box, joined into runs along its course.
void Win32Backend::DrawLine(NativeSurface* native, int x1, int y1, int x2, int y2, Colour colour) {
  auto* s = static_cast<Win32Surface*>(native);
  const HDC dc = s->Target();
  if (!dc) return;
  if (TargetScale(*s).S > 1) {
    lineRuns_.clear();
    VisitLinePixels(x1, y1, x2, y2, [&](int x, int y) {
      if (x < 0 || y < 0 || x >= s->Width || y >= s->Height) return;
      const PxRect pixel{x, y, x + 1, y + 1};
      if (!lineRuns_.empty() && Extends(lineRuns_.back(), pixel)) lineRuns_.back() = Enclosing(lineRuns_.back(), pixel);
      else lineRuns_.push_back(pixel);
    });
    return FillInk(dc, lineRuns_, colour, scale_);
  }
  const auto c = static_cast<COLORREF>(colour);
  SetDCPenColor(dc, c);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SetPixelV(dc, x2, y2, c);
  if (s->Memory)
    Touch(*s, {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
}

Colour Win32Backend::GetPixel(NativeSurface* native, int x, int y) {
  auto* s = static_cast<Win32Surface*>(native);
  if (!s->Memory || x < 0 || y < 0 || x >= s->Width || y >= s->Height) return -1;
  const COLORREF c = ::GetPixel(s->Memory, x, y);
  return c == CLR_INVALID ? -1 : static_cast<Colour>(c);
}

void Win32Backend::Flush() {
  for (auto& s : surfaces_) {
    if (s->Dirty.Empty()) continue;
    // A hidden box is repainted whole by the WM_PAINT that comes when it is shown.
    if (s->Options.Visible && s->Dc) PaintSurface(*s, s->Dc, s->Dirty);
    s->Dirty = {};
  }
  GdiFlush();
}

}  // namespace platform::win32
