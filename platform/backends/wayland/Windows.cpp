// Toplevels and the tooltip's popup: their roles, the one size, no
// decorations, the outline, the compositor's move, minimising, and the
// scale each is drawn at.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/shared/Tooltip.h"
#include "platform/backends/wayland/Scale.h"
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

namespace {

// The listeners are registered with the WlWindow's own address as their data, so a window must
// stay where it is while its proxies live. Holding windows by unique_ptr ensures that: a growing
// windows_ moves the pointers, not the windows.
WlWindow& Win(void* data) { return *static_cast<WlWindow*>(data); }

const wl_surface_listener kSurface = {
    [](void* data, wl_surface*, wl_output* o) {
      // gLive is null when no backend is connected and alive, so an event arriving then is
      // dropped.
      if (gLive) gLive->OnEnterLeave(Win(data), o, true);
    },
    [](void* data, wl_surface*, wl_output* o) {
      if (gLive) gLive->OnEnterLeave(Win(data), o, false);
    }};

const xdg_surface_listener kXdgSurface = {[](void* data, xdg_surface*, uint32_t serial) {
  if (gLive) gLive->OnConfigure(Win(data), serial);
}};

// The window keeps its one size whatever a configure proposes.
const xdg_toplevel_listener kToplevel = {
    [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    [](void* data, xdg_toplevel*) {
      if (gLive) gLive->OnClose(Win(data));
    },
    [](void*, xdg_toplevel*, int32_t, int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {}};

const xdg_popup_listener kPopup = {[](void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {},
                                   [](void*, xdg_popup*) {}, [](void*, xdg_popup*, uint32_t) {}};

const wp_fractional_scale_v1_listener kFractional = {[](void* data, wp_fractional_scale_v1*, uint32_t scale) {
  // The protocol counts in 120ths, so 180 means a factor of 1.5. The cap of 120000, a factor of
  // 1000, is applied while the value is still unsigned, which keeps the cast to int in range.
  Win(data).Preferred120 = static_cast<int>(std::min<uint32_t>(scale, 120u * 1000));
  if (gLive) gLive->Rescale(Win(data));
}};

}  // namespace

WlWindow* WaylandBackend::WindowOf(wl_surface* surface) {
  for (auto& w : windows_)
    if (w->Surface == surface) return w.get();
  return tooltip_ && tooltip_->Surface == surface ? tooltip_.get() : nullptr;
}

NativeWindow* WaylandBackend::CreateWindow(const WindowOptions& options) {
  auto w = std::make_unique<WlWindow>();
  w->Options = options;
  w->Width = std::max(1, options.Width);
  w->Height = std::max(1, options.Height);
  w->Dirty.Resize(w->Width, w->Height);
  // With the connection gone the window is still made, without protocol objects, so the caller
  // gets a usable handle.
  if (!dead_) {
    w->Surface = wl_compositor_create_surface(compositor_);
    wl_surface_add_listener(w->Surface, &kSurface, w.get());
    // Both globals are needed: the fractional factor is put into effect through the viewport's
    // destination size, since wl_surface's own buffer scale takes whole numbers.
    if (fractionalManager_ && viewporter_) {
      w->Fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalManager_, w->Surface);
      wp_fractional_scale_v1_add_listener(w->Fractional, &kFractional, w.get());
      w->Viewport = wp_viewporter_get_viewport(viewporter_, w->Surface);
    }
  }
  // Sets the factor and the logical size, which MakeToplevel later sends as the size limits.
  Rescale(*w);
  windows_.push_back(std::move(w));
  return windows_.back().get();
}

// Takes away the window's role but leaves its wl_surface, viewport and buffers to the caller. The
// order is the protocol's: the decoration goes before its toplevel, and the toplevel or popup
// before the xdg_surface. On a dead connection the pointers are just cleared.
void WaylandBackend::DestroyShell(WlWindow& w) {
  if (!dead_) {
    if (w.Frame) wl_callback_destroy(w.Frame);
    if (w.Decoration) zxdg_toplevel_decoration_v1_destroy(w.Decoration);
    if (w.Toplevel) xdg_toplevel_destroy(w.Toplevel);
    if (w.Popup) xdg_popup_destroy(w.Popup);
    if (w.Xdg) xdg_surface_destroy(w.Xdg);
  }
  w.Frame = nullptr;
  w.Decoration = nullptr;
  w.Toplevel = nullptr;
  w.Popup = nullptr;
  w.Xdg = nullptr;
  // Makes the first configure of a later role draw the window again, as OnConfigure presents only
  // while this is false.
  w.Configured = false;
}

void WaylandBackend::DestroyWindow(NativeWindow* native) {
  auto* w = static_cast<WlWindow*>(native);
  // The boxes point back at their window through Owner, so they go before it does.
  std::erase_if(surfaces_, [&](const auto& s) { return s->Owner == w; });
  if (pointerWindow_ == w) pointerWindow_ = nullptr;
  // A popup has to be destroyed before the xdg_surface it hangs from, so the tooltip goes ahead of
  // DestroyShell.
  HideTooltip();
  DestroyShell(*w);
  if (!dead_) {
    if (w->Viewport) wp_viewport_destroy(w->Viewport);
    if (w->Fractional) wp_fractional_scale_v1_destroy(w->Fractional);
    wl_surface_destroy(w->Surface);
  }
  FreeBuffers(*w);
  // This frees the window; `w` must not be followed from here on.
  std::erase_if(windows_, [&](const auto& p) { return p.get() == w; });
  if (!dead_) wl_display_flush(dpy_);
}

void WaylandBackend::ResizeWindow(NativeWindow* native, int width, int height) {
  auto* w = static_cast<WlWindow*>(native);
  w->Width = std::max(1, width);
  w->Height = std::max(1, height);
  // Text and outline were made for the old size, so both are dropped; the window is a full
  // rectangle again until SetWindowShape is called.
  w->Dirty.Resize(w->Width, w->Height);
  w->Ink.ClearAll();
  w->Outline.clear();
  w->HasShape = false;
  Rescale(*w);
}

// The compositor places the window; `centre` has nothing to ask it.
void WaylandBackend::ShowWindow(NativeWindow* native, bool) {
  auto* w = static_cast<WlWindow*>(native);
  // A window that already has its toplevel is left alone, as a wl_surface cannot be given a second
  // role object while the first exists.
  if (dead_ || w->Toplevel) return;
  MakeToplevel(*w);
  w->Shown = true;
}

void WaylandBackend::MakeToplevel(WlWindow& w) {
  w.Xdg = xdg_wm_base_get_xdg_surface(wmBase_, w.Surface);
  xdg_surface_add_listener(w.Xdg, &kXdgSurface, &w);
  w.Toplevel = xdg_surface_get_toplevel(w.Xdg);
  xdg_toplevel_add_listener(w.Toplevel, &kToplevel, &w);
  xdg_toplevel_set_app_id(w.Toplevel, "quarnview");
  xdg_toplevel_set_title(w.Toplevel, w.Options.Caption.c_str());
  // Equal minimum and maximum tell the compositor the window has one size. Both are in surface
  // points, not picture pixels, so Rescale sends them again when the factor changes them.
  xdg_toplevel_set_min_size(w.Toplevel, w.LogicalWidth, w.LogicalHeight);
  xdg_toplevel_set_max_size(w.Toplevel, w.LogicalWidth, w.LogicalHeight);
  if (decorationManager_) {
    w.Decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager_, w.Toplevel);
    zxdg_toplevel_decoration_v1_set_mode(w.Decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
  }
  // The launcher's token for this start is spent on the main window, which
  // ends the launch's startup notification.
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  // The splash window leaves the token for the main one. Once spent it is removed from the
  // environment, so a window shown later does not present it again.
  if (activation_ && !w.Options.Splash && token && UsableToken(token)) {
    xdg_activation_v1_activate(activation_, token, w.Surface);
    unsetenv("XDG_ACTIVATION_TOKEN");
  }
  // Regions are pending surface state that takes effect with a commit, so they are set before the
  // one below.
  UpdateRegions(w);
  wl_surface_commit(w.Surface);  // no buffer before the first configure
  wl_display_flush(dpy_);
}

// Toplevels and the tooltip's popup both come here. The first configure permits a buffer, so the
// whole window is drawn and presented; later ones are just acknowledged, because the window's size
// does not follow them. The acknowledgement must precede the commit that answers it.
void WaylandBackend::OnConfigure(WlWindow& w, uint32_t serial) {
  xdg_surface_ack_configure(w.Xdg, serial);
  if (w.Configured) return;
  w.Configured = true;
  TouchAll(w);
  Present(w);
}

// The request is queued for the pump rather than handed to the toolkit from inside a listener.
void WaylandBackend::OnClose(WlWindow& w) {
  InputEvent e;
  e.What = InputEvent::Kind::CloseRequest;
  e.Window = &w;
  queued_.push_back(e);
}

void WaylandBackend::MinimiseWindow(NativeWindow* native) {
  auto* w = static_cast<WlWindow*>(native);
  if (!dead_ && w->Toplevel) xdg_toplevel_set_minimized(w->Toplevel);
}

void WaylandBackend::SetWindowShape(NativeWindow* native, const Region& region) {
  auto* w = static_cast<WlWindow*>(native);
  w->Outline = region.Bands();
  // Kept apart from Outline because an empty region has no bands: with HasShape set that means
  // nothing is inside, without it everything is.
  w->HasShape = true;
  UpdateRegions(*w);
  TouchAll(*w);
}

// The compositor moves the window from the press; the loop runs on meanwhile.
void WaylandBackend::DragMove(NativeWindow* native) {
  auto* w = static_cast<WlWindow*>(native);
  // The compositor accepts a move only for a press still in effect, which it recognises by the
  // serial, so a button must be held.
  if (dead_ || !w->Toplevel || !seat_ || !buttonsHeld_) return;
  xdg_toplevel_move(w->Toplevel, seat_, pressSerial_);
  wl_display_flush(dpy_);
}

// The factor the window's outputs ask for, cut back so the window fits the
// smallest of them; without an output yet, those the compositor has.
int WaylandBackend::ScaleFor(const WlWindow& w) const {
  std::vector<OutputFacts> facts;
  for (const Output& o : outputs_)
    if (w.Outputs.empty() || std::find(w.Outputs.begin(), w.Outputs.end(), o.Handle) != w.Outputs.end())
      facts.push_back({o.Scale, o.Width, o.Height});
  // The size to fit is the largest the backend was constructed with, not this window's own, so a
  // small window does not get a bigger factor for being small.
  return WindowScale(std::getenv("QUARNVIEW_SCALE"), w.Preferred120, w.Viewport != nullptr, facts,
                     {largestWidth_, largestHeight_});
}

// A new factor: the buffers are made afresh at it and the whole picture
// drawn again from the images kept at one pixel per picture pixel.
void WaylandBackend::Rescale(WlWindow& w) {
  const int S = ScaleFor(w);
  const SurfaceScale fit = FitSurface(S, w.Preferred120, w.Viewport != nullptr, w.Width, w.Height, MaxOutputScale(w));
  // Entering or leaving an output often changes nothing; returning here spares a full redraw.
  // Every value derived from the fit must be compared, or a change in padding alone would be
  // missed.
  if (S == w.S && fit.BufferScale == w.BufferScale && fit.Width == w.LogicalWidth && fit.Height == w.LogicalHeight &&
      fit.PadRight == w.PadRight && fit.PadBottom == w.PadBottom)
    return;
  w.S = S;
  w.BufferScale = fit.BufferScale;
  w.LogicalWidth = fit.Width;
  w.LogicalHeight = fit.Height;
  w.PadRight = fit.PadRight;
  w.PadBottom = fit.PadBottom;
  // Surface points per buffer pixel, times S. With Width 101, S 3, PadRight 1 and a fitted width
  // of 152, the buffer is 304 wide and PerX is 152 * 3 / 304 = 1.5. Leaving out the padding would
  // skew positions converted with it.
  w.PerX = static_cast<double>(fit.Width) * S / (w.Width * S + fit.PadRight);
  w.PerY = static_cast<double>(fit.Height) * S / (w.Height * S + fit.PadBottom);
  if (!dead_ && w.Surface) {
    // With a viewport the destination gives the surface's size; without one the buffer scale
    // divides the buffer's size. Either waits for the next commit.
    if (w.Viewport) wp_viewport_set_destination(w.Viewport, fit.Width, fit.Height);
    else wl_surface_set_buffer_scale(w.Surface, fit.BufferScale);
    if (w.Toplevel) {
      xdg_toplevel_set_min_size(w.Toplevel, fit.Width, fit.Height);
      xdg_toplevel_set_max_size(w.Toplevel, fit.Width, fit.Height);
    }
    UpdateRegions(w);
  }
  TouchAll(w);
}

// Before the surface is on an output, the largest the compositor has: the
// first frame then comes at the size it will keep.
int WaylandBackend::MaxOutputScale(const WlWindow& w) const {
  int scale = 0;
  // The outputs are chosen by the same test as in ScaleFor, so the two results describe the same
  // set.
  for (const Output& o : outputs_)
    if (w.Outputs.empty() || std::find(w.Outputs.begin(), w.Outputs.end(), o.Handle) != w.Outputs.end())
      scale = std::max(scale, o.Scale);
  return scale;
}

void WaylandBackend::OnEnterLeave(WlWindow& w, wl_output* handle, bool entered) {
  const bool on = std::find(w.Outputs.begin(), w.Outputs.end(), handle) != w.Outputs.end();
  // A repeated enter or an output not in outputs_ adds nothing. When the last output is left the
  // list is empty, and the factor is again chosen from all the outputs known.
  if (entered && !on && OutputOf(handle)) w.Outputs.push_back(handle);
  if (!entered) std::erase(w.Outputs, handle);
  Rescale(w);
}

// The tooltip: a popup of the window under the pointer, below it, in the
// window's scale; the compositor keeps it on the output.
void WaylandBackend::ShowTooltip(NativeWindow* native, int x, int y, const std::string& text) {
  auto* parent = static_cast<WlWindow*>(native);
  // The popup needs the parent's xdg_surface, so a window that has not been shown gets no tooltip.
  if (dead_ || !parent->Xdg) return;
  HideTooltip();
  const TooltipInk ink = InkTooltip(ProgramFace(), text);
  WindowOptions options;
  options.Background = kTooltipBack;
  options.Width = ink.Width;
  options.Height = ink.Height;
  NativeWindow* tip = CreateWindow(options);
  // CreateWindow has just put the tip at the back of windows_. Ownership moves to tooltip_, and
  // release() lets the vector drop its entry without deleting the window.
  tooltip_.reset(static_cast<WlWindow*>(tip));
  windows_.back().release();
  windows_.pop_back();
  tooltip_->Ink.Fill(ink.Runs, kTooltipText, {0, 0, tooltip_->Width, tooltip_->Height});
  tooltipText_ = text;
  MakePopup(*tooltip_, *parent, x, y);
}

void WaylandBackend::MakePopup(WlWindow& tip, WlWindow& parent, int x, int y) {
  // The new surface has entered no output yet; taking the parent's list lets Rescale choose from
  // the outputs the parent is on.
  tip.Outputs = parent.Outputs;
  Rescale(tip);
  xdg_positioner* pos = xdg_wm_base_create_positioner(wmBase_);
  xdg_positioner_set_size(pos, tip.LogicalWidth, tip.LogicalHeight);
  // The anchor is in the parent's surface points: at PerX 1.5, x = 41 gives 61.5, cut to 61. A
  // one-point rectangle with these anchor and gravity values puts the tip's top left corner there.
  xdg_positioner_set_anchor_rect(pos, static_cast<int>(x * parent.PerX),
                                 static_cast<int>((y + kTooltipBelow) * parent.PerY), 1, 1);
  xdg_positioner_set_anchor(pos, XDG_POSITIONER_ANCHOR_TOP_LEFT);
  xdg_positioner_set_gravity(pos, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
  xdg_positioner_set_constraint_adjustment(
      pos, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
  tip.Xdg = xdg_wm_base_get_xdg_surface(wmBase_, tip.Surface);
  xdg_surface_add_listener(tip.Xdg, &kXdgSurface, &tip);
  tip.Popup = xdg_surface_get_popup(tip.Xdg, parent.Xdg, pos);
  xdg_popup_add_listener(tip.Popup, &kPopup, &tip);
  // The popup has taken over the positioner's rules at its creation, so the positioner can go at
  // once.
  xdg_positioner_destroy(pos);
  wl_region* none = wl_compositor_create_region(compositor_);
  // The region is empty, not null: a null one would make the whole surface take input.
  wl_surface_set_input_region(tip.Surface, none);  // the pointer passes through to the button
  wl_region_destroy(none);
  // Committed without a buffer, like a toplevel; the configure that follows draws the tip through
  // OnConfigure.
  wl_surface_commit(tip.Surface);
  wl_display_flush(dpy_);
}

// Does nothing when no tooltip is up, so callers need not check.
void WaylandBackend::HideTooltip() {
  if (!tooltip_) return;
  WlWindow& tip = *tooltip_;
  DestroyShell(tip);
  if (!dead_) {
    if (tip.Viewport) wp_viewport_destroy(tip.Viewport);
    if (tip.Fractional) wp_fractional_scale_v1_destroy(tip.Fractional);
    wl_surface_destroy(tip.Surface);
  }
  // WlWindow does not free its buffers itself, so they go before reset() deletes the window, after
  // which `tip` refers to nothing.
  FreeBuffers(tip);
  tooltip_.reset();
  tooltipText_.clear();
}

}  // namespace platform::wayland
