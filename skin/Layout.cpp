/*
 * Copies fixed twip rectangles onto the controls; the frame's parts and the buttons share Put,
 * while the window is moved directly.
 */
#include "skin/Layout.h"

namespace skin {

void Put(platform::Control& control, const Place& place) {
  control.Move(place.Left, place.Top, place.Width, place.Height);
}

void LayOutFrame(platform::Form& form, platform::Label& dragSurface, platform::Image& panel) {
  form.Move(kMainWindow.Left, kMainWindow.Top, kMainWindow.Width, kMainWindow.Height);
  Put(dragSurface, kDragSurface);
  Put(panel, kPanel);
}

}  // namespace skin
