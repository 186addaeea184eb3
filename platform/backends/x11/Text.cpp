// Text as filled rectangles: the toolkit's faces give the ink, which is
// filled with the GC, each picture pixel as an S x S block like the
// pictures. The tooltip is set in the program's own face.
#include "platform/backends/x11/X11Backend.h"

#include <algorithm>

#include "platform/shared/TextFace.h"
#include "platform/shared/Tooltip.h"

namespace platform::x11 {

void X11Backend::FillInk(Drawable d, const std::vector<PxRect>& runs, Colour colour) {
  inkRects_.clear();
  for (const PxRect& r : runs) {
    const PxRect b = scale_.ToDevice(r);
    inkRects_.push_back({static_cast<short>(b.Left), static_cast<short>(b.Top),
                         static_cast<unsigned short>(b.Right - b.Left), static_cast<unsigned short>(b.Bottom - b.Top)});
  }
  if (inkRects_.empty()) return;
  EmitPendingLine();
  SetForeground(PixelOf(colour));
  XFillRectangles(dpy_, d, gc_, inkRects_.data(), static_cast<int>(inkRects_.size()));
}

void X11Backend::FillWindowInk(NativeWindow* native, const std::vector<PxRect>& runs, Colour colour) {
  if (!dead_) FillInk(static_cast<X11Window*>(native)->Win, runs, colour);
}

void X11Backend::FillSurfaceInk(NativeSurface* native, const std::vector<PxRect>& runs, Colour colour) {
  auto* s = static_cast<X11Surface*>(native);
  if (dead_ || runs.empty()) return;
  FillInk(s->Target(), runs, colour);
  if (s->Backing == None) return;
  PxRect area;
  for (const PxRect& r : runs) area = Enclosing(area, r);
  Touch(*s, scale_.ToDevice(area));
}

void X11Backend::ShowTooltip(NativeWindow* native, int x, int y, const std::string& text) {
  auto* w = static_cast<X11Window*>(native);
  if (dead_) return;
  const TextFace& face = ProgramFace();
  if (tooltip_ == None) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = PixelOf(kTooltipBack);
    a.border_pixel = 0;
    a.colormap = colormap_;
    a.event_mask = ExposureMask;
    tooltip_ = XCreateWindow(dpy_, root_, 0, 0, 1, 1, 0, depth_, InputOutput, visual_,
                             CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
  }
  tooltipText_ = text;
  const TooltipInk ink = InkTooltip(face, text);
  tooltipWidth_ = ink.Width;
  tooltipHeight_ = ink.Height;
  const int width = scale_.ToDevice(tooltipWidth_), height = scale_.ToDevice(tooltipHeight_);
  int left = 0, top = 0;
  Window child;
  XTranslateCoordinates(dpy_, w->Win, root_, scale_.ToDevice(x), scale_.ToDevice(y), &left, &top, &child);
  top += scale_.ToDevice(kTooltipBelow);
  // Kept on the screen.
  left = std::clamp(left, 0, std::max(0, DisplayWidth(dpy_, screen_) - width));
  top = std::clamp(top, 0, std::max(0, DisplayHeight(dpy_, screen_) - height));
  XMoveResizeWindow(dpy_, tooltip_, left, top, width, height);
  XMapRaised(dpy_, tooltip_);
  XClearWindow(dpy_, tooltip_);
  PaintTooltip();
}

// The one-pixel frame is drawn with the text, so it shows wherever the
// window's content does (a compositor may draw no X border).
void X11Backend::PaintTooltip() {
  FillInk(tooltip_, InkTooltip(ProgramFace(), tooltipText_).Runs, kTooltipText);
}

void X11Backend::HideTooltip() {
  if (!dead_ && tooltip_ != None) XUnmapWindow(dpy_, tooltip_);
}

}  // namespace platform::x11
