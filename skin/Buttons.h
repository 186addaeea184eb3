// The skin's buttons, which are images that swap pictures: released,
// pressed while held and, for the two that latch, engaged; and the drag
// that moves the borderless window.
#pragma once

#include <initializer_list>

#include "platform/Toolkit.h"
#include "skin/Layout.h"

namespace skin {

// A button, its place and the hidden images that store its pictures.
struct Button {
  platform::Image& Control;
  const platform::Image& Up;
  const platform::Image& Down;
  const platform::Image* Engaged;  // none for the buttons that do not latch
  const Place& At;
};

void ShowUp(const Button& b);
void ShowDown(const Button& b);
void ShowEngaged(const Button& b);

// Pressed while the mouse button is down on it, released when it comes up.
void BindPressSwaps(const Button& b);

// Every button at its place, then every one released.
void LayOutButtons(std::initializer_list<const Button*> buttons);

// Hands the window to the system's move, which wants the pointer free.
void DragWindow(platform::Form& form);

}  // namespace skin
