// Text: the system's own font where it has the very face asked for, the
// program's own face elsewhere, both filled as ink; the tooltip in the
// system's status font.
#include "platform/backends/gdi/Win32Backend.h"

#include <algorithm>
#include <cmath>

#include "platform/services/windows/Text.h"

namespace platform::win32 {

extern const wchar_t kTooltipClass[];

namespace {

constexpr int kTooltipPad = 2;     // pixels between the border and the text
constexpr int kTooltipBelow = 20;  // picture pixels below the pointer, clear of its shape
// The text is the 1x text, each pixel of it drawn as a block at the
// factor: its font is made for the picture pixels' density.
constexpr int kPictureDpi = 96;

HFONT MakeFont(const std::wstring& face, int height, int charset) {
  LOGFONTW f{};
  f.lfHeight = -height;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = static_cast<BYTE>(charset);
  f.lfOutPrecision = OUT_DEFAULT_PRECIS;
  f.lfQuality = NONANTIALIASED_QUALITY;
  f.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  face.copy(f.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&f);
}

// Whether the font the mapper chose has the face and character set asked for.
bool IsExactly(HFONT font, const std::wstring& face, int charset) {
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  wchar_t chosen[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, chosen);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return lstrcmpiW(chosen, face.c_str()) == 0 && metrics.tmCharSet == charset;
}

// The system's status font, made once.
HFONT TooltipFont() {
  static const HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfStatusFont);
  }();
  return font;
}

// The system's own font, where it has the very face asked for in that
// character set: its text is drawn by GDI into a one-bit bitmap, and the
// black pixels are the ink.
class GdiFace : public TextFace {
 public:
  explicit GdiFace(HFONT font) : font_(font) {
    dc_ = CreateCompatibleDC(nullptr);
    original_ = SelectObject(dc_, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    height_ = metrics.tmHeight;
  }
  ~GdiFace() override {
    SelectObject(dc_, original_);
    if (bitmap_) DeleteObject(bitmap_);
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  GdiFace(const GdiFace&) = delete;
  GdiFace& operator=(const GdiFace&) = delete;

  int LineHeight() const override { return height_; }
  int Width(std::string_view utf8) const override {
    const std::wstring wide = windows_host::Widen(std::string(utf8));
    SIZE extent{};
    GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &extent);
    return extent.cx;
  }
  void Ink(std::string_view utf8, int x, int y, std::vector<PxRect>& runs) const override {
    const std::wstring wide = windows_host::Widen(std::string(utf8));
    const int width = Width(utf8);
    if (width <= 0 || !Reserve(width)) return;
    const RECT all{0, 0, width, height_};
    ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &all, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
    GdiFlush();
    const int stride = (bitmapWidth_ + 31) / 32 * 4;
    for (int row = 0; row < height_; ++row)
      RowRuns(bits_ + static_cast<std::size_t>(row) * stride, width, false, x, y + row, runs);
  }

 private:
  // A top-down one-bit bitmap at least `width` pixels wide: white paper, black ink.
  bool Reserve(int width) const {
    if (bitmap_ && bitmapWidth_ >= width) return true;
    struct {
      BITMAPINFOHEADER Header;
      RGBQUAD Colours[2];
    } info{};
    info.Header = {sizeof(BITMAPINFOHEADER), width, -height_, 1, 1, BI_RGB, 0, 0, 0, 2, 2};
    info.Colours[1] = {255, 255, 255, 0};
    void* bits = nullptr;
    HBITMAP made = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!made) return false;
    SelectObject(dc_, made);
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = made;
    bits_ = static_cast<unsigned char*>(bits);
    bitmapWidth_ = width;
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkColor(dc_, RGB(255, 255, 255));
    return true;
  }

  HFONT font_;
  HDC dc_ = nullptr;
  HGDIOBJ original_ = nullptr;
  int height_ = 0;
  mutable HBITMAP bitmap_ = nullptr;
  mutable unsigned char* bits_ = nullptr;
  mutable int bitmapWidth_ = 0;
};

}  // namespace

std::unique_ptr<TextFace> SystemFace(const FontDesc& font) {
  const int height = static_cast<int>(std::lround(font.Points * kPictureDpi / 72.0));
  const std::wstring face = windows_host::Widen(font.Name);
  HFONT made = MakeFont(face, height, font.Charset);
  if (made && IsExactly(made, face, font.Charset)) return std::make_unique<GdiFace>(made);
  if (made) DeleteObject(made);
  return nullptr;
}

// The program's own face stands in wherever the system lacks the font: the
// mapper's substitute would be some other face, of other widths.
const TextFace& Win32Backend::FaceFor(const FontDesc& font) {
  const auto key = std::make_pair(font.Name, font.Points);
  auto it = faces_.find(key);
  if (it == faces_.end()) it = faces_.emplace(key, SystemFace(font)).first;
  return it->second ? *it->second : ProgramFace();
}

// The ink goes to the screen as one region: one call however many runs.
void Win32Backend::FillInk(HDC dc, const std::vector<PxRect>& runs, Colour colour, DeviceScale k) {
  if (runs.empty() || !dc) return;
  inkData_.resize(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(inkData_.data());
  PxRect bound;
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const PxRect r = k.ToDevice(runs[i]);
    rects[i] = {r.Left, r.Top, r.Right, r.Bottom};
    bound = Enclosing(bound, r);
  }
  data->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(runs.size()), 0,
               {bound.Left, bound.Top, bound.Right, bound.Bottom}};
  HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(inkData_.size()), data);
  if (!region) return;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
  FillRgn(dc, region, brush);
  DeleteObject(brush);
  DeleteObject(region);
}

void Win32Backend::FillWindowInk(NativeWindow* native, const std::vector<PxRect>& runs, Colour colour) {
  FillInk(static_cast<Win32Window*>(native)->Dc, runs, colour, scale_);
}

void Win32Backend::FillSurfaceInk(NativeSurface* native, const std::vector<PxRect>& runs, Colour colour) {
  auto* s = static_cast<Win32Surface*>(native);
  FillInk(s->Target(), runs, colour, TargetScale(*s));
  if (!s->Memory) return;
  PxRect area;
  for (const PxRect& r : runs) area = Enclosing(area, r);
  Touch(*s, area);
}

void Win32Backend::ShowTooltip(NativeWindow* native, int x, int y, const std::string& text) {
  auto* w = static_cast<Win32Window*>(native);
  if (!tooltip_) {
    tooltip_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, nullptr,
                               WS_POPUP | WS_BORDER, 0, 0, 1, 1, nullptr, nullptr, instance_, nullptr);
    if (!tooltip_) return;
  }
  tooltipText_ = windows_host::Widen(text);
  HDC dc = GetDC(tooltip_);
  const HGDIOBJ old = SelectObject(dc, TooltipFont());
  SIZE extent{};
  GetTextExtentPoint32W(dc, tooltipText_.c_str(), static_cast<int>(tooltipText_.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(tooltip_, dc);
  const int border = 2 * GetSystemMetrics(SM_CXBORDER);
  const int width = extent.cx + 2 * kTooltipPad + border, height = extent.cy + 2 * kTooltipPad + border;
  // The system's own size, in its own font, under the pointer's scaled place.
  POINT at{scale_.ToDevice(x), scale_.ToDevice(y + kTooltipBelow)};
  ClientToScreen(w->Hwnd, &at);
  // Kept on the screen.
  at.x = std::clamp<LONG>(at.x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  at.y = std::clamp<LONG>(at.y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  SetWindowPos(tooltip_, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tooltip_, nullptr, TRUE);
  UpdateWindow(tooltip_);
}

void Win32Backend::PaintTooltip(HDC dc) {
  RECT r{};
  GetClientRect(tooltip_, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  const HGDIOBJ old = SelectObject(dc, TooltipFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  TextOutW(dc, kTooltipPad, kTooltipPad, tooltipText_.c_str(), static_cast<int>(tooltipText_.size()));
  SelectObject(dc, old);
}

void Win32Backend::HideTooltip() {
  if (tooltip_) ::ShowWindow(tooltip_, SW_HIDE);
}

}  // namespace platform::win32
