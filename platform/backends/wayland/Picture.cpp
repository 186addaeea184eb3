// Pictures as palette indices: the program's have 2 to 16 colours.
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

WlPicture::WlPicture(const PixelImage& image) : Pixels(image) {
  Width = Pixels.Width();
  Height = Pixels.Height();
}

}  // namespace platform::wayland
