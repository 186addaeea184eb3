// The factor a Wayland window is drawn at, and how its buffer is shown: the
// rules of the X11 backend's Scale.h, fed with what the compositor says.
#pragma once

#include <vector>

#include "platform/shared/Region.h"
#include "platform/shared/Scale.h"

namespace platform::wayland {

struct OutputFacts {
  int Scale = 1;              // wl_output.scale, as sent
  int Width = 0, Height = 0;  // the current mode, output pixels (0: not told)
};

// QUARNVIEW_SCALE when it is a whole number from 1 to 4; else the preferred
// fractional scale (120ths) rounded, where the compositor sent one; else the
// largest scale of the outputs; from 1 to 4 either way. Then cut back so the
// window (picture pixels), as FitSurface shows it, fits the smallest output's
// logical size; a factor below the output's own only makes it larger there,
// so where it fits at none, the factor is the one that shows it smallest.
int WindowScale(const char* quarnviewScale, int preferred120, bool viewport, const std::vector<OutputFacts>& outputs,
                PxSize window);

struct SurfaceScale {
  int BufferScale = 1;        // wl_surface.set_buffer_scale (1 under a viewport)
  int Width = 1, Height = 1;  // the surface's size on the desktop
  int PadRight = 0, PadBottom = 0;  // buffer pixels beyond the picture's, transparent
};

// A buffer S times the window's size (picture pixels), shown on an output of
// whole scale `outputScale` (0 when not known) so that each buffer pixel is
// one output pixel where it can be; under a viewport with a preferred
// fractional scale, sized to that scale, the buffer padded to a size the
// scale divides (958 to 960 pixels at 1.5: 640 points, not 638.67) so that
// the compositor need not stretch it by a pixel and blend every column.
SurfaceScale FitSurface(int S, int preferred120, bool viewport, int width, int height, int outputScale);

// A band of picture pixels in the surface's points, perX x perY points a
// pixel (fractional under a viewport): for input, from the point its left
// and top edges fall in to the one its right and bottom edges fall in; made
// `whole`, only the points that show nothing but its pixels (an opaque
// region claiming a point half outside the outline would have the
// compositor draw nothing behind that point's transparent part).
PxRect OnSurface(const PxRect& band, double perX, double perY, bool whole);

}  // namespace platform::wayland
