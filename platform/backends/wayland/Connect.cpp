// Connecting: the registry's globals, the outputs and their scales, the seat.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/services/linux/Services.h"
#include "platform/backends/wayland/Connect.h"
#include "platform/backends/wayland/Scale.h"
#include "platform/backends/wayland/WaylandBackend.h"

namespace platform::wayland {

// Connects to the compositor and installs the backend that talks to it. Connect opens the display,
// and Start runs the round trips in which the listener tables below fire. Each table is stateless
// and hands its events to the WaylandBackend given as user data, which binds the globals and keeps
// the outputs and the pointer. Missing then decides whether enough was offered. gLive points to
// the backend from a successful Connect until it is destroyed or loses its connection.
WaylandBackend* gLive = nullptr;

namespace {

// The pointer is the `this` given to the add_listener calls, so the backend must keep its address;
// Connect moves only the unique_ptr that owns it.
WaylandBackend& Self(void* data) { return *static_cast<WaylandBackend*>(data); }

const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
      Self(data).OnGlobal(r, name, interface, version);
    },
    [](void* data, wl_registry*, uint32_t name) { Self(data).OnGlobalRemove(name); }};

// A compositor may treat a client that leaves its pings unanswered as hung.
const xdg_wm_base_listener kWmBase = {[](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }};

const wl_output_listener kOutput = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
    [](void* data, wl_output* o, uint32_t flags, int32_t width, int32_t height, int32_t) {
      // An output may announce several modes; only the current one gives its size.
      if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
      if (Output* out = Self(data).OutputOf(o)) {
        out->Width = width;
        out->Height = height;
      }
    },
    [](void* data, wl_output* o) { Self(data).OnOutputChanged(o); },
    [](void* data, wl_output* o, int32_t factor) {
      // Only stored here: the done event that closes the batch of changes is what rescales the
      // windows.
      if (Output* out = Self(data).OutputOf(o)) out->Scale = factor;
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {}};

// Declared ahead because the seat's listener hands it out before its definition below.
extern const wl_pointer_listener kPointer;

const wl_seat_listener kSeat = {
    [](void* data, wl_seat* seat, uint32_t caps) {
      WaylandBackend& self = Self(data);
      // Capabilities can be announced again, so a pointer already held is kept instead of a second
      // one being made.
      if ((caps & WL_SEAT_CAPABILITY_POINTER) && !self.Pointer()) {
        wl_pointer* p = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(p, &kPointer, data);
        self.SetPointer(p);
      }
    },
    [](void*, wl_seat*, const char*) {}};

// Coordinates arrive as 24.8 fixed point, so a raw 384 becomes 1.5.
const wl_pointer_listener kPointer = {
    [](void* data, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
      Self(data).OnPointerEnter(s, serial, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, uint32_t, wl_surface*) { Self(data).OnPointerLeave(); },
    [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
      Self(data).OnPointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
      Self(data).OnPointerButton(serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {}};

// Binding above the offered version is a protocol error, and binding above the wanted one could
// bring events the tables have no entry for. A seat offered at 9 and wanted at 5 is bound at 5;
// offered at 3, at 3.
template <typename T>
T* Bind(wl_registry* r, uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(r, name, &interface, std::min(offered, wanted)));
}

}  // namespace

WaylandBackend::WaylandBackend(wl_display* display, int largestWidth, int largestHeight)
    : dpy_(display), largestWidth_(largestWidth), largestHeight_(largestHeight) {}

void WaylandBackend::OnGlobal(wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
  // Compares the text; two plain char pointers would compare addresses.
  const std::string_view is(interface);
  if (is == wl_compositor_interface.name) compositor_ = Bind<wl_compositor>(r, name, wl_compositor_interface, version, 4);
  else if (is == wl_shm_interface.name) shm_ = Bind<wl_shm>(r, name, wl_shm_interface, version, 1);
  else if (is == xdg_wm_base_interface.name) {
    wmBase_ = Bind<xdg_wm_base>(r, name, xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(wmBase_, &kWmBase, this);
  } else if (is == wl_seat_interface.name && !seat_) {
    // The first seat is kept; a later one matches no branch and is ignored.
    seat_ = Bind<wl_seat>(r, name, wl_seat_interface, version, 5);
    wl_seat_add_listener(seat_, &kSeat, this);
  } else if (is == wl_output_interface.name) {
    Output out;
    // Kept because a removal names the global by this number alone.
    out.Name = name;
    out.Handle = Bind<wl_output>(r, name, wl_output_interface, version, 2);
    // The user data is the backend, not `out`, which is a local copied into a vector that may move
    // its elements.
    wl_output_add_listener(out.Handle, &kOutput, this);
    outputs_.push_back(out);
  } else if (is == wp_viewporter_interface.name)
    viewporter_ = Bind<wp_viewporter>(r, name, wp_viewporter_interface, version, 1);
  else if (is == wp_fractional_scale_manager_v1_interface.name)
    fractionalManager_ =
        Bind<wp_fractional_scale_manager_v1>(r, name, wp_fractional_scale_manager_v1_interface, version, 1);
  else if (is == xdg_activation_v1_interface.name)
    activation_ = Bind<xdg_activation_v1>(r, name, xdg_activation_v1_interface, version, 1);
  else if (is == zxdg_decoration_manager_v1_interface.name)
    decorationManager_ = Bind<zxdg_decoration_manager_v1>(r, name, zxdg_decoration_manager_v1_interface, version, 1);
}

// An output that goes away takes its place in every window's list with it.
void WaylandBackend::OnGlobalRemove(uint32_t name) {
  // Removals of other globals come here too and find no output.
  const auto gone = std::find_if(outputs_.begin(), outputs_.end(), [&](const Output& o) { return o.Name == name; });
  if (gone == outputs_.end()) return;
  // Copied out first, since erasing invalidates the iterator.
  wl_output* handle = gone->Handle;
  outputs_.erase(gone);
  for (auto& w : windows_) OnEnterLeave(*w, handle, false);
  // The release request exists only from a certain version on; an older object can only be
  // destroyed on this side.
  if (wl_output_get_version(handle) >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(handle);
  else wl_output_destroy(handle);
}

// The result points into outputs_, so it holds only until an output is added or removed; null for
// an unknown handle.
Output* WaylandBackend::OutputOf(wl_output* handle) {
  for (Output& o : outputs_)
    if (o.Handle == handle) return &o;
  return nullptr;
}

void WaylandBackend::OnOutputChanged(wl_output*) {
  for (auto& w : windows_) Rescale(*w);
}

// Empty when all three required globals are bound. With only the compositor bound it gives
// "wl_shm, xdg_wm_base". The optional globals are not reported.
std::string WaylandBackend::Missing() const {
  std::string missing;
  for (const auto& [global, name] : {std::pair<const void*, const char*>{compositor_, "wl_compositor"},
                                     {shm_, "wl_shm"},
                                     {wmBase_, "xdg_wm_base"}})
    if (!global) missing += (missing.empty() ? "" : ", ") + std::string(name);
  return missing;
}

// Two round trips: the globals, then what the outputs and the seat say of themselves.
bool WaylandBackend::Start() {
  registry_ = wl_display_get_registry(dpy_);
  wl_registry_add_listener(registry_, &kRegistry, this);
  // The first trip binds the globals; those binds are requests themselves, and their answers
  // arrive by the end of the second.
  if (wl_display_roundtrip(dpy_) < 0 || wl_display_roundtrip(dpy_) < 0) return false;
  // Still true, because false means a lost connection; Connect asks Missing itself to name the
  // gap. Without a compositor global no surface can be made.
  if (!Missing().empty()) return true;
  cursorSurface_ = wl_compositor_create_surface(compositor_);
  return true;
}

WaylandBackend::~WaylandBackend() {
  if (gLive == this) gLive = nullptr;
  // MarkDead sets dead_, and the disconnect is then skipped.
  if (!dead_) wl_display_disconnect(dpy_);
}

bool Connect(int largestWidth, int largestHeight, std::string& error) {
  // Used for the message and the instance's name; given null, wl_display_connect reads the
  // variable itself.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  wl_display* dpy = wl_display_connect(nullptr);
  if (!dpy) {
    error = std::string("Wayland: cannot connect to \"") + (name && *name ? name : "wayland-0") + "\"";
    return false;
  }
  // The sizes come in twips and are kept in pixels. From here on the backend owns the display, so
  // the early returns below also disconnect it.
  auto backend = std::make_unique<WaylandBackend>(dpy, TwipsToPixels(static_cast<float>(largestWidth)),
                                                  TwipsToPixels(static_cast<float>(largestHeight)));
  if (!backend->Start()) {
    error = "Wayland: the compositor closed the connection";
    return false;
  }
  if (const std::string missing = backend->Missing(); !missing.empty()) {
    error = "Wayland: the compositor offers no " + missing;
    return false;
  }
  WarnOfIgnoredScale(std::getenv("QUARNVIEW_SCALE"));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  backend->SetInstance(Instance::Open(runtime ? runtime : "", InstanceStem(name && *name ? name : "wayland-0")));
  // Taken before the move, which leaves `backend` null.
  gLive = backend.get();
  InstallBackend(std::move(backend));
  InstallLinuxServices();
  return true;
}

}  // namespace platform::wayland
