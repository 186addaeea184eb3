/*
 * Gives image controls their look by assigning pictures from hidden stores; the press handlers and
 * the layout pass all end in the same Show helper.
 */
#include "skin/Buttons.h"

namespace skin {

namespace {

// The stores' pictures are shared, never copied.
void Show(const Button& b, const platform::Image& store) { b.Control.SetPicture(store.GetPicture()); }

}  // namespace

void ShowUp(const Button& b) { Show(b, b.Up); }
void ShowDown(const Button& b) { Show(b, b.Down); }
// Needs a latching button: Engaged is dereferenced here and is null on the others.
void ShowEngaged(const Button& b) { Show(b, *b.Engaged); }

void BindPressSwaps(const Button& b) {
  // Both handlers keep a reference, so the Button must outlive them.
  b.Control.MouseDown = [&b](const platform::MouseArgs&) { ShowDown(b); };
  b.Control.MouseUp = [&b](const platform::MouseArgs&) { ShowUp(b); };
}

void LayOutButtons(std::initializer_list<const Button*> buttons) {
  for (const Button* b : buttons) Put(b->Control, b->At);
  for (const Button* b : buttons) ShowUp(*b);
}

void DragWindow(platform::Form& form) {
  platform::ReleaseCapture();
  form.DragMove();
}

}  // namespace skin
