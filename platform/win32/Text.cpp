// Text with GDI: fonts by face, size and character set, with a Cyrillic
// face standing in where the one asked for is missing; labels, printing in
// picture boxes and the tooltip.
#include "platform/win32/Win32Backend.h"

#include <algorithm>
#include <cmath>

#include "platform/windows/Text.h"

namespace platform::win32 {

// A const at namespace scope is local to its file by default; extern ties this name to the
// definition elsewhere.
extern const wchar_t kTooltipClass[];

namespace {

constexpr int kTooltipPad = 2;     // pixels between the border and the text
constexpr int kTooltipBelow = 20;  // below the pointer, clear of its shape

HFONT MakeFont(const std::wstring& face, int height, int charset) {
  LOGFONTW f{};
  // A negative height asks GDI for the character height, without the internal leading that a
  // positive cell height includes.
  f.lfHeight = -height;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = static_cast<BYTE>(charset);
  f.lfOutPrecision = OUT_DEFAULT_PRECIS;
  f.lfQuality = NONANTIALIASED_QUALITY;
  f.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  // The copy stops one short of the array, and the structure starts zeroed, so the name stays
  // terminated even when a long one is cut.
  face.copy(f.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&f);
}

// Whether the font the mapper chose has the face and character set asked for.
bool IsExactly(HFONT font, const std::wstring& face, int charset) {
  // GDI reports the face and metrics it really chose only for a font selected into a DC, so a
  // throwaway memory DC is used. The old font goes back before the DC is deleted.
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

// The height of a line in the font selected into the DC.
int LineHeight(HDC dc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

// The system's status font, made once.
HFONT TooltipFont() {
  static const HFONT font = [] {
    NONCLIENTMETRICSW metrics{};
    // The call needs the structure's size filled in beforehand to know which layout it is given.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfStatusFont);
  }();
  return font;
}

}  // namespace

// Fonts are made on first use and kept in fonts_, so callers may leave the handle selected and
// must not delete it.
HFONT Win32Backend::FontFor(const FontDesc& font) {
  const auto key = std::make_pair(font.Name, font.Points);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  HDC screen = GetDC(nullptr);
  // Points are 1/72 inch: 8 points at 96 dots per inch is 10.67, rounded to 11 pixels.
  const int height = static_cast<int>(std::lround(font.Points * GetDeviceCaps(screen, LOGPIXELSY) / 72.0));
  ReleaseDC(nullptr, screen);
  const std::wstring face = windows_host::Widen(font.Name);
  HFONT made = MakeFont(face, height, font.Charset);
  if (made && !IsExactly(made, face, font.Charset)) {
    // No such face in that character set: the mapper's choice for the set alone.
    DeleteObject(made);
    made = MakeFont(L"", height, font.Charset);
  }
  fonts_[key] = made;
  return made;
}

// The text is one line, cut at the edges of the box, and an ampersand is drawn as itself instead
// of underlining the next letter.
void Win32Backend::DrawText(NativeWindow* native, const PxRect& box, const std::string& text, const FontDesc& font,
                            Colour colour, bool centred) {
  auto* w = static_cast<Win32Window*>(native);
  if (box.Empty() || !w->Dc) return;
  SelectObject(w->Dc, FontFor(font));
  SetTextColor(w->Dc, static_cast<COLORREF>(colour));
  RECT r{box.Left, box.Top, box.Right, box.Bottom};
  const std::wstring wide = windows_host::Widen(text);
  ::DrawTextW(w->Dc, wide.c_str(), static_cast<int>(wide.size()), &r,
              DT_SINGLELINE | DT_NOPREFIX | DT_TOP | (centred ? DT_CENTER : DT_LEFT));
}

// Returns the height of the line so the caller can move on to the next one, or 0 when there is
// nothing to draw on.
int Win32Backend::DrawSurfaceText(NativeSurface* native, int x, int y, const std::string& text, const FontDesc& font,
                                  Colour colour) {
  auto* s = static_cast<Win32Surface*>(native);
  const HDC dc = s->Target();
  if (!dc) return 0;
  SelectObject(dc, FontFor(font));
  SetTextColor(dc, static_cast<COLORREF>(colour));
  const std::wstring wide = windows_host::Widen(text);
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
  // Height and extent are both measured while the font is still selected in this DC.
  const int height = LineHeight(dc);
  SIZE extent{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  if (s->Memory) Touch(*s, {x, y, x + extent.cx, y + height});
  return height;
}

int Win32Backend::TextHeight(const FontDesc& font) {
  // The picture DC is borrowed for measuring only, so its previous font is put back.
  const HGDIOBJ old = SelectObject(pictureDc_, FontFor(font));
  const int height = LineHeight(pictureDc_);
  SelectObject(pictureDc_, old);
  return height;
}

void Win32Backend::ShowTooltip(NativeWindow* native, int x, int y, const std::string& text) {
  auto* w = static_cast<Win32Window*>(native);
  // The window is created at the first tooltip and reused from then on; its 1 by 1 size is
  // replaced below.
  if (!tooltip_) {
    tooltip_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kTooltipClass, nullptr,
                               WS_POPUP | WS_BORDER, 0, 0, 1, 1, nullptr, nullptr, instance_, nullptr);
    if (!tooltip_) return;
  }
  // Stored before the repaint at the end, because PaintTooltip draws from this member.
  tooltipText_ = windows_host::Widen(text);
  HDC dc = GetDC(tooltip_);
  // Measured in the same font PaintTooltip uses, or the window would not fit its text.
  const HGDIOBJ old = SelectObject(dc, TooltipFont());
  SIZE extent{};
  GetTextExtentPoint32W(dc, tooltipText_.c_str(), static_cast<int>(tooltipText_.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(tooltip_, dc);
  const int border = 2 * GetSystemMetrics(SM_CXBORDER);
  // A text 50 pixels wide with one-pixel borders gives 50 + 4 + 2 = 56.
  const int width = extent.cx + 2 * kTooltipPad + border, height = extent.cy + 2 * kTooltipPad + border;
  POINT at{x, y + kTooltipBelow};
  ClientToScreen(w->Hwnd, &at);
  // Kept on the screen.
  at.x = std::clamp<LONG>(at.x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
  // The max keeps the upper bound from falling below 0, which std::clamp does not allow, when the
  // tooltip is larger than the screen; it then starts at the edge.
  at.y = std::clamp<LONG>(at.y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
  // Shown without activation, so the keyboard focus stays where it was.
  SetWindowPos(tooltip_, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // A tooltip already on the screen may hold an older text, so all of it is marked and then
  // painted at once, without waiting for the message queue.
  InvalidateRect(tooltip_, nullptr, TRUE);
  UpdateWindow(tooltip_);
}

void Win32Backend::PaintTooltip(HDC dc) {
  RECT r{};
  GetClientRect(tooltip_, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  const HGDIOBJ old = SelectObject(dc, TooltipFont());
  // Without this each letter's cell would be filled with the DC's background colour over the
  // tooltip's own.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  TextOutW(dc, kTooltipPad, kTooltipPad, tooltipText_.c_str(), static_cast<int>(tooltipText_.size()));
  SelectObject(dc, old);
}

void Win32Backend::HideTooltip() {
  // Only hidden, so the next ShowTooltip can use the same window.
  if (tooltip_) ::ShowWindow(tooltip_, SW_HIDE);
}

}  // namespace platform::win32
