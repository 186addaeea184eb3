// The pointer over the windows: the cursor theme's arrow where one is
// installed (libXcursor finds it, and reads no display), else a small arrow
// of the program's own.
#include <algorithm>
#include <cstdlib>

#include "platform/backends/wayland/WaylandBackend.h"
// Last: it brings Xlib's macros, which the backend's own names would meet.
#include <X11/Xcursor/Xcursor.h>

namespace platform::wayland {

namespace {

// The program's own arrow: '#' black, '.' white, ' ' clear; the hot spot is its tip.
constexpr const char* kArrow[] = {
    "#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
    "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
    "#.# #..#   ", "##  #..#   ", "#    #..#  ", "     ####  "};
constexpr int kArrowWidth = 11, kArrowHeight = 16;

uint32_t ArrowPixel(char c) {
  switch (c) {
    case '#': return 0xFF000000u;
    case '.': return 0xFFFFFFFFu;
    default: return 0;
  }
}

int CursorSize() {
  const char* size = std::getenv("XCURSOR_SIZE");
  const int value = size ? std::atoi(size) : 0;
  return value > 0 && value <= 256 ? value : 24;
}

}  // namespace

// The theme's arrow alone, at the size for the output the pointer came
// into, so that it is as sharp as the window: libwayland-cursor would load
// every cursor of the theme into shared memory, 0.6 MiB at 24 pixels.
void WaylandBackend::LoadArrow(int scale) {
  ShmBuffer arrow;
  if (XcursorImage* image = XcursorLibraryLoadImage("left_ptr", std::getenv("XCURSOR_THEME"), CursorSize() * scale)) {
    if (MakeBuffer(arrow, static_cast<int>(image->width), static_cast<int>(image->height))) {
      std::copy_n(image->pixels, static_cast<std::size_t>(image->width) * image->height, arrow.Data);
      arrowHotX_ = static_cast<int>(image->xhot) / scale;
      arrowHotY_ = static_cast<int>(image->yhot) / scale;
      arrowScale_ = scale;
    }
    XcursorImageDestroy(image);
  }
  if (!arrow.Buffer && MakeBuffer(arrow, kArrowWidth, kArrowHeight)) {
    for (int y = 0; y < kArrowHeight; ++y)
      for (int x = 0; x < kArrowWidth; ++x) arrow.Data[y * kArrowWidth + x] = ArrowPixel(kArrow[y][x]);
    arrowHotX_ = arrowHotY_ = 0;
    arrowScale_ = 1;
  }
  if (!arrow.Buffer) return;
  // The arrow shown goes once the new one is attached.
  std::swap(arrow, arrow_);
  DropBuffer(arrow);
}

void WaylandBackend::SetCursor(uint32_t serial) {
  if (!pointer_ || !cursorSurface_ || dead_) return;
  const int scale = std::clamp(pointerWindow_ ? MaxOutputScale(*pointerWindow_) : 1, 1, 4);
  if (!arrow_.Buffer || scale != cursorScale_) LoadArrow(scale);
  cursorScale_ = scale;
  if (!arrow_.Buffer) return;
  wl_surface_set_buffer_scale(cursorSurface_, arrowScale_);
  wl_surface_attach(cursorSurface_, arrow_.Buffer, 0, 0);
  wl_surface_damage_buffer(cursorSurface_, 0, 0, arrow_.Width, arrow_.Height);
  wl_surface_commit(cursorSurface_);
  wl_pointer_set_cursor(pointer_, serial, cursorSurface_, arrowHotX_, arrowHotY_);
}

}  // namespace platform::wayland
