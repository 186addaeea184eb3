// Text with Xft: fonts matched by family with a Cyrillic face preferred,
// opened once each; labels, printing in picture boxes and the tooltip.
#include "platform/x11/X11Backend.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform::x11 {

namespace {

constexpr double kDotsPerInch = 96.0;
constexpr Colour kTooltipBack = 0xE1FFFF;  // pale yellow, 0x00BBGGRR
constexpr Colour kTooltipText = 0x000000;
constexpr int kTooltipPad = 2;            // picture pixels between the border and the text
constexpr int kTooltipBelow = 20;         // below the pointer, clear of its shape
const FontDesc kTooltipFont{"sans-serif", 8.0f, 204};

const FcChar8* Bytes(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.data()); }

// Stack below the caller that stays in use, for the calls the loop makes.
constexpr uintptr_t kStackKept = 16 * 1024;

// Start-up went far deeper into the stack than the loop does (fontconfig's
// parse, the picture decoding); the pages below stay resident unless given
// back. Those lie below the stack pointer, so nothing live is lost, and a
// later call that reaches them gets fresh zeroed pages.
void ReleaseSpentStack() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* low = nullptr;
  size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto bottom = reinterpret_cast<uintptr_t>(low);
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (!known || here < bottom + kStackKept) return;
  const uintptr_t end = (here - kStackKept) & ~(page - 1);
  if (end > bottom) madvise(low, end - bottom, MADV_DONTNEED);
}

}  // namespace

XftFont* X11Backend::FontFor(const FontDesc& font) {
  const auto key = std::make_pair(font.Name, font.Points);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
  // Scaled text is set at S times the size, not drawn and then enlarged.
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, font.Points * kDotsPerInch / 72.0 * scale_.S);
  // Small Fonts is a narrow face; where it is missing a condensed one keeps
  // the texts inside the boxes made for it.
  if (font.Name == "Small Fonts") FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_CONDENSED);
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ru"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcResult result;
  FcPattern* match = XftFontMatch(dpy_, screen_, pattern, &result);
  FcPatternDestroy(pattern);
  XftFont* opened = match ? XftFontOpenPattern(dpy_, match) : nullptr;
  if (match && !opened) FcPatternDestroy(match);
  if (!opened) opened = XftFontOpenName(dpy_, screen_, "sans-serif");
  fonts_[key] = opened;
  if (settled_) Settle();
  return opened;
}

// Once the loop runs, an open font is all the text needs: fontconfig's
// configuration (its rules and the list of every installed font) goes, and
// fontconfig reads it again should another font be wanted later. The heap
// space start-up used goes back as well.
void X11Backend::Settle() {
  settled_ = true;
  FcConfigDestroy(FcConfigGetCurrent());
  malloc_trim(0);
  ReleaseSpentStack();
}

XftDraw* X11Backend::DrawFor(Drawable d, XftDraw*& cache) {
  if (!cache) cache = XftDrawCreate(dpy_, d, visual_, colormap_);
  return cache;
}

int X11Backend::TextWidth(XftFont* font, const std::string& text) {
  XGlyphInfo extents{};
  XftTextExtentsUtf8(dpy_, font, Bytes(text), static_cast<int>(text.size()), &extents);
  return extents.xOff;
}

void X11Backend::DrawString(XftDraw* draw, XftFont* font, int x, int baseline, const std::string& text,
                            Colour colour) {
  const auto c = static_cast<uint32_t>(colour);
  const XRenderColor rc{static_cast<unsigned short>((c & 0xFF) * 0x101), static_cast<unsigned short>((c >> 8 & 0xFF) * 0x101),
                        static_cast<unsigned short>((c >> 16 & 0xFF) * 0x101), 0xFFFF};
  XftColor xc;
  if (!XftColorAllocValue(dpy_, visual_, colormap_, &rc, &xc)) return;
  XftDrawStringUtf8(draw, &xc, font, x, baseline, Bytes(text), static_cast<int>(text.size()));
  XftColorFree(dpy_, visual_, colormap_, &xc);
}

void X11Backend::DrawText(NativeWindow* native, const PxRect& place, const std::string& text, const FontDesc& font,
                          Colour colour, bool centred) {
  auto* w = static_cast<X11Window*>(native);
  if (dead_ || place.Empty()) return;
  const PxRect box = scale_.ToDevice(place);
  XftFont* f = FontFor(font);
  if (!f) return;
  EmitPendingLine();
  XftDraw* draw = DrawFor(w->Win, w->Draw);
  XRectangle clip{0, 0, static_cast<unsigned short>(box.Right - box.Left), static_cast<unsigned short>(box.Bottom - box.Top)};
  XftDrawSetClipRectangles(draw, box.Left, box.Top, &clip, 1);
  const int x = centred ? box.Left + (box.Right - box.Left - TextWidth(f, text)) / 2 : box.Left;
  DrawString(draw, f, x, box.Top + f->ascent, text, colour);
  XftDrawSetClip(draw, nullptr);
}

// The line height comes back in picture pixels, rounded up so that lines
// printed one under the other never overlap.
int X11Backend::DrawSurfaceText(NativeSurface* native, int px, int py, const std::string& text, const FontDesc& font,
                                Colour colour) {
  auto* s = static_cast<X11Surface*>(native);
  if (dead_) return 0;
  XftFont* f = FontFor(font);
  if (!f) return 0;
  EmitPendingLine();
  const int x = scale_.ToDevice(px), y = scale_.ToDevice(py);
  DrawString(DrawFor(s->Target(), s->Draw), f, x, y + f->ascent, text, colour);
  const int height = f->ascent + f->descent;
  if (s->Backing != None) Touch(*s, {x, y, x + TextWidth(f, text), y + height});
  return LineHeight(f);
}

int X11Backend::TextHeight(const FontDesc& font) {
  XftFont* f = dead_ ? nullptr : FontFor(font);
  return f ? LineHeight(f) : 0;
}

// In the toolkit's pixels: a part of a device pixel counts whole.
int X11Backend::LineHeight(const XftFont* font) const {
  return (font->ascent + font->descent + scale_.S - 1) / scale_.S;
}

void X11Backend::ShowTooltip(NativeWindow* native, int x, int y, const std::string& text) {
  auto* w = static_cast<X11Window*>(native);
  if (dead_) return;
  XftFont* f = FontFor(kTooltipFont);
  if (!f) return;
  const int pad = scale_.ToDevice(kTooltipPad), border = scale_.ToDevice(1);
  if (tooltip_ == None) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = PixelOf(kTooltipBack);
    a.border_pixel = PixelOf(0x000000);
    a.event_mask = ExposureMask;
    tooltip_ = XCreateWindow(dpy_, root_, 0, 0, 1, 1, border, depth_, InputOutput, visual_,
                             CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask, &a);
  }
  tooltipText_ = text;
  const int width = TextWidth(f, text) + 2 * pad;
  const int height = f->ascent + f->descent + 2 * pad;
  int left = 0, top = 0;
  Window child;
  XTranslateCoordinates(dpy_, w->Win, root_, scale_.ToDevice(x), scale_.ToDevice(y), &left, &top, &child);
  top += scale_.ToDevice(kTooltipBelow);
  // Kept on the screen, border included.
  left = std::clamp(left, 0, std::max(0, DisplayWidth(dpy_, screen_) - width - 2 * border));
  top = std::clamp(top, 0, std::max(0, DisplayHeight(dpy_, screen_) - height - 2 * border));
  XMoveResizeWindow(dpy_, tooltip_, left, top, width, height);
  XMapRaised(dpy_, tooltip_);
  XClearWindow(dpy_, tooltip_);
  PaintTooltip();
}

void X11Backend::PaintTooltip() {
  XftFont* f = FontFor(kTooltipFont);
  const int pad = scale_.ToDevice(kTooltipPad);
  if (f) DrawString(DrawFor(tooltip_, tooltipDraw_), f, pad, pad + f->ascent, tooltipText_, kTooltipText);
}

void X11Backend::HideTooltip() {
  if (!dead_ && tooltip_ != None) XUnmapWindow(dpy_, tooltip_);
}

}  // namespace platform::x11
