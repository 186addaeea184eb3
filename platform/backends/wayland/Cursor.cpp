// The pointer over the windows: the cursor theme's arrow where one is
// installed, else a small arrow of the program's own.
#include <wayland-cursor.h>

#include <algorithm>
#include <cstdlib>

#include "platform/backends/wayland/WaylandBackend.h"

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

// The theme's images are loaded at the size for the output the pointer came
// into, so the arrow is as sharp as the window.
void WaylandBackend::SetCursor(uint32_t serial) {
  if (!pointer_ || !cursorSurface_ || dead_) return;
  const int scale = std::clamp(pointerWindow_ ? MaxOutputScale(*pointerWindow_) : 1, 1, 4);
  if (cursorTheme_ && scale != cursorScale_) {
    wl_cursor_theme_destroy(cursorTheme_);
    cursorTheme_ = nullptr;
  }
  if (!cursorTheme_ && !ownArrow_.Buffer) {
    cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize() * scale, shm_);
    cursorScale_ = scale;
  }
  wl_cursor* cursor = cursorTheme_ ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
  if (cursor && cursor->image_count > 0) {
    wl_cursor_image* image = cursor->images[0];
    wl_surface_set_buffer_scale(cursorSurface_, scale);
    wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage_buffer(cursorSurface_, 0, 0, static_cast<int>(image->width), static_cast<int>(image->height));
    wl_surface_commit(cursorSurface_);
    wl_pointer_set_cursor(pointer_, serial, cursorSurface_, static_cast<int>(image->hotspot_x) / scale,
                          static_cast<int>(image->hotspot_y) / scale);
    return;
  }
  wl_surface_set_buffer_scale(cursorSurface_, 1);
  if (!ownArrow_.Buffer) {
    if (!MakeBuffer(ownArrow_, kArrowWidth, kArrowHeight)) return;
    for (int y = 0; y < kArrowHeight; ++y)
      for (int x = 0; x < kArrowWidth; ++x) ownArrow_.Data[y * kArrowWidth + x] = ArrowPixel(kArrow[y][x]);
  }
  wl_surface_attach(cursorSurface_, ownArrow_.Buffer, 0, 0);
  wl_surface_damage_buffer(cursorSurface_, 0, 0, kArrowWidth, kArrowHeight);
  wl_surface_commit(cursorSurface_);
  wl_pointer_set_cursor(pointer_, serial, cursorSurface_, 0, 0);
}

}  // namespace platform::wayland
