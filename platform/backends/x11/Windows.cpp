// Top-level windows: their properties for the window manager, placement,
// background, outline and minimising (the move is in Move.cpp, the requests
// to the window manager in WindowManager.cpp).
#include "platform/backends/x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform::x11 {

namespace {

constexpr long kEventMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | ExposureMask |
                            StructureNotifyMask | VisibilityChangeMask | PropertyChangeMask;

// The Motif hints most window managers read: flags, functions, decorations, input mode, status.
constexpr long kMotifDecorations = 1L << 1;

// Centred in the area; a window larger than the area keeps its top-left corner on it.
int CentredStart(int areaStart, int areaLength, int length) {
  return areaStart + std::max(0, (areaLength - length) / 2);
}

}  // namespace

X11Backend::X11Backend(Display* display, PxSize largestWindow)
    : dpy_(display),
      scale_(ScaleFor(display, largestWindow)),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      visual_(DefaultVisual(display, screen_)),
      depth_(DefaultDepth(display, screen_)),
      colormap_(DefaultColormap(display, screen_)) {
  // All atoms in one round trip.
  const std::string compositor = "_NET_WM_CM_S" + std::to_string(screen_);
  Atom compositorSelection = None;
  struct {
    const char* Name;
    Atom* Slot;
  } const atoms[] = {{"WM_PROTOCOLS", &atoms_.WmProtocols},
                     {"WM_DELETE_WINDOW", &atoms_.WmDelete},
                     {"_NET_WM_NAME", &atoms_.NetWmName},
                     {"_NET_WM_ICON", &atoms_.NetWmIcon},
                     {"_NET_WM_PID", &atoms_.NetWmPid},
                     {"_NET_WM_STATE", &atoms_.NetWmState},
                     {"_NET_WM_STATE_SKIP_TASKBAR", &atoms_.NetWmStateSkipTaskbar},
                     {"_NET_WM_STATE_SKIP_PAGER", &atoms_.NetWmStateSkipPager},
                     {"_NET_WM_WINDOW_TYPE", &atoms_.NetWmWindowType},
                     {"_NET_WM_WINDOW_TYPE_SPLASH", &atoms_.NetWmWindowTypeSplash},
                     {"_NET_WM_WINDOW_TYPE_NORMAL", &atoms_.NetWmWindowTypeNormal},
                     {"_NET_SUPPORTED", &atoms_.NetSupported},
                     {"_NET_ACTIVE_WINDOW", &atoms_.NetActiveWindow},
                     {"_QUARNVIEW_SHOW", &atoms_.QuarnviewShow},
                     {"_MOTIF_WM_HINTS", &atoms_.MotifWmHints},
                     {"UTF8_STRING", &atoms_.Utf8String},
                     {"WM_STATE", &atoms_.WmState},
                     {"_NET_WM_STATE_HIDDEN", &atoms_.NetWmStateHidden},
                     {"_NET_WM_MOVERESIZE", &atoms_.NetWmMoveResize},
                     {"_NET_SUPPORTING_WM_CHECK", &atoms_.NetSupportingWmCheck},
                     {"_NET_WM_DESKTOP", &atoms_.NetWmDesktop},
                     {"_NET_CURRENT_DESKTOP", &atoms_.NetCurrentDesktop},
                     {"_NET_STARTUP_ID", &atoms_.NetStartupId},
                     {"_QUARNVIEW_STARTUP_ID", &atoms_.QuarnviewStartupId},
                     {compositor.c_str(), &compositorSelection}};
  char* names[std::size(atoms)];
  Atom interned[std::size(atoms)];
  for (std::size_t i = 0; i < std::size(atoms); ++i) names[i] = const_cast<char*>(atoms[i].Name);
  XInternAtoms(dpy_, names, static_cast<int>(std::size(atoms)), False, interned);
  for (std::size_t i = 0; i < std::size(atoms); ++i) *atoms[i].Slot = interned[i];
  if (XGetSelectionOwner(dpy_, compositorSelection) != None) TakeAlphaVisual();
  rgb888_ = visual_->red_mask == 0xFF0000 && visual_->green_mask == 0xFF00 && visual_->blue_mask == 0xFF;
  int eventBase = 0, errorBase = 0;
  hasShape_ = XShapeQueryExtension(dpy_, &eventBase, &errorBase);
  XGCValues values{};
  values.graphics_exposures = False;
  // A GC serves drawables of the depth it was made for.
  const Pixmap probe = XCreatePixmap(dpy_, root_, 1, 1, depth_);
  gc_ = XCreateGC(dpy_, probe, GCGraphicsExposures, &values);
  XFreePixmap(dpy_, probe);
}

// Under a compositor the windows, their boxes and the pictures are 32-bit
// with alpha: every pixel the program draws is opaque, and whatever lies
// outside the outline is transparent for a compositor that draws the
// window's whole rectangle (weston does, leaving the SHAPE to input). A
// compositor that starts later finds the windows as they were made.
void X11Backend::TakeAlphaVisual() {
  XVisualInfo info{};
  if (!XMatchVisualInfo(dpy_, screen_, 32, TrueColor, &info)) return;
  visual_ = info.visual;
  depth_ = 32;
  colormap_ = XCreateColormap(dpy_, root_, visual_, AllocNone);
  alphaBits_ = 0xFFFFFFFFul & ~(visual_->red_mask | visual_->green_mask | visual_->blue_mask);
}

X11Backend::~X11Backend() {
  if (dead_) return;
  XCloseDisplay(dpy_);
}

X11Window* X11Backend::WindowOf(Window win) {
  for (auto& w : windows_)
    if (w->Win == win) return w.get();
  return nullptr;
}

X11Window* X11Backend::WindowUnder(Window frame) {
  for (auto& w : windows_)
    if (std::find(w->Frames.begin(), w->Frames.end(), frame) != w->Frames.end()) return w.get();
  return nullptr;
}

NativeWindow* X11Backend::CreateWindow(const WindowOptions& options) {
  auto w = std::make_unique<X11Window>();
  w->Width = scale_.ToDevice(std::max(1, options.Width));
  w->Height = scale_.ToDevice(std::max(1, options.Height));
  w->BackPixel = PixelOf(options.Background);
  if (!dead_) {
    XSetWindowAttributes a{};
    a.background_pixel = w->BackPixel;
    a.border_pixel = 0;
    a.colormap = colormap_;
    a.event_mask = kEventMask;
    w->Win = XCreateWindow(dpy_, root_, 0, 0, w->Width, w->Height, 0, depth_, InputOutput, visual_,
                           CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &a);
    SetProperties(*w, options);
    SetNormalHints(*w);
  }
  windows_.push_back(std::move(w));
  return windows_.back().get();
}

void X11Backend::SetProperties(X11Window& w, const WindowOptions& options) {
  char* caption = const_cast<char*>(options.Caption.c_str());
  // ASCII is already the STRING that WM_NAME holds; anything else takes the X
  // locale tables (some 300 KiB) to become compound text.
  const bool ascii = std::all_of(options.Caption.begin(), options.Caption.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  XTextProperty name{};
  if (ascii) {
    XStoreName(dpy_, w.Win, caption);
    XSetIconName(dpy_, w.Win, caption);
  } else if (Xutf8TextListToTextProperty(dpy_, &caption, 1, XStdICCTextStyle, &name) == Success) {
    XSetWMName(dpy_, w.Win, &name);
    XSetWMIconName(dpy_, w.Win, &name);
    XFree(name.value);
  }
  XChangeProperty(dpy_, w.Win, atoms_.NetWmName, atoms_.Utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(options.Caption.data()), static_cast<int>(options.Caption.size()));

  XClassHint cls{const_cast<char*>("quarnview"), const_cast<char*>("Quarnview")};
  XSetClassHint(dpy_, w.Win, &cls);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(dpy_, w.Win, &hints);
  XSetWMProtocols(dpy_, w.Win, &atoms_.WmDelete, 1);

  const long pid = getpid();
  XChangeProperty(dpy_, w.Win, atoms_.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XTextProperty machine{reinterpret_cast<unsigned char*>(host), XA_STRING, 8, std::strlen(host)};
    XSetWMClientMachine(dpy_, w.Win, &machine);
  }

  const long motif[5] = {kMotifDecorations, 0, 0, 0, 0};
  XChangeProperty(dpy_, w.Win, atoms_.MotifWmHints, atoms_.MotifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);

  const Atom type = options.Splash ? atoms_.NetWmWindowTypeSplash : atoms_.NetWmWindowTypeNormal;
  XChangeProperty(dpy_, w.Win, atoms_.NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  std::vector<Atom> states;
  if (options.Splash || !options.ShowInTaskbar) states.push_back(atoms_.NetWmStateSkipTaskbar);
  if (options.Splash) states.push_back(atoms_.NetWmStateSkipPager);
  if (!states.empty())
    XChangeProperty(dpy_, w.Win, atoms_.NetWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  if (options.Icon) SetIcon(w.Win, *options.Icon);
}

// NOTE: _NET_WM_ICON is an array of long on 64-bit Xlib, although it holds 32-bit ARGB values.
void X11Backend::SetIcon(Window win, const PixelImage& icon) {
  const std::size_t count = static_cast<std::size_t>(icon.Width) * icon.Height;
  if (icon.Pixels.size() < count) return;
  std::vector<long> data;
  data.reserve(2 + count);
  data.push_back(icon.Width);
  data.push_back(icon.Height);
  for (std::size_t i = 0; i < count; ++i) {
    const auto c = static_cast<uint32_t>(icon.Pixels[i]);
    const bool opaque = icon.Opaque.empty() || icon.Opaque[i];
    const uint32_t argb = (opaque ? 0xFF000000u : 0u) | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    data.push_back(static_cast<long>(argb));
  }
  XChangeProperty(dpy_, win, atoms_.NetWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Backend::DestroyWindow(NativeWindow* native) {
  auto* w = static_cast<X11Window*>(native);
  std::vector<NativeSurface*> children;
  for (auto& s : surfaces_)
    if (s->Owner == w) children.push_back(s.get());
  for (NativeSurface* s : children) DestroySurface(s);
  if (!dead_) {
    if (tooltip_ != None) HideTooltip();
    XDestroyWindow(dpy_, w->Win);
  }
  std::erase_if(windows_, [&](const auto& p) { return p.get() == w; });
}

void X11Backend::ResizeWindow(NativeWindow* native, int width, int height) {
  auto* w = static_cast<X11Window*>(native);
  w->Width = scale_.ToDevice(std::max(1, width));
  w->Height = scale_.ToDevice(std::max(1, height));
  if (dead_) return;
  XResizeWindow(dpy_, w->Win, w->Width, w->Height);
  SetNormalHints(*w);
}

void X11Backend::ShowWindow(NativeWindow* native, bool centre) {
  auto* w = static_cast<X11Window*>(native);
  if (dead_) return;
  if (centre) {
    // The position is set before mapping and marked as the program's and
    // the user's, so that a window manager keeps it.
    const PxRect area = PrimaryMonitor(dpy_);
    w->Placed = true;
    w->X = CentredStart(area.Left, area.Right - area.Left, w->Width);
    w->Y = CentredStart(area.Top, area.Bottom - area.Top, w->Height);
    XMoveWindow(dpy_, w->Win, w->X, w->Y);
    SetNormalHints(*w);
  }
  w->Shown = true;
  XMapRaised(dpy_, w->Win);
}

// The window has one size: its minimum and maximum are that size, the ICCCM
// way to say so, and tiling window managers float such a window rather than
// stretch it into a tile. The place it was centred on goes with it.
void X11Backend::SetNormalHints(X11Window& w) {
  XSizeHints size{};
  size.flags = PSize | PMinSize | PMaxSize;
  size.width = size.min_width = size.max_width = w.Width;
  size.height = size.min_height = size.max_height = w.Height;
  if (w.Placed) {
    size.flags |= PPosition | USPosition;
    size.x = w.X;
    size.y = w.Y;
  }
  XSetWMNormalHints(dpy_, w.Win, &size);
}

// The monitor the user looks at: the primary one as RandR 1.5 reports it,
// the first when none is primary, the whole screen without RandR 1.5.
PxRect PrimaryMonitor(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  PxRect area{0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &eventBase, &errorBase) || !XRRQueryVersion(dpy, &major, &minor) ||
      major * 100 + minor < 105)
    return area;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(dpy, RootWindow(dpy, screen), True, &count);
  if (!monitors) return area;
  if (count > 0) {
    const XRRMonitorInfo* chosen =
        std::find_if(monitors, monitors + count, [](const XRRMonitorInfo& m) { return m.primary; });
    if (chosen == monitors + count) chosen = monitors;
    area = {chosen->x, chosen->y, chosen->x + chosen->width, chosen->y + chosen->height};
  }
  XRRFreeMonitors(monitors);
  return area;
}

void X11Backend::SetWindowPicture(NativeWindow* native, const NativePicture* picture) {
  auto* w = static_cast<X11Window*>(native);
  w->Picture = static_cast<const X11Picture*>(picture);
  if (dead_) return;
  if (w->Picture) XSetWindowBackgroundPixmap(dpy_, w->Win, w->Picture->Pix);
  else XSetWindowBackground(dpy_, w->Win, w->BackPixel);
  XClearWindow(dpy_, w->Win);
  PaintMargin(*w, {0, 0, w->Width, w->Height});
}

// A background pixmap tiles; beyond the picture the window shows its colour.
void X11Backend::PaintMargin(X11Window& w, const PxRect& area) {
  if (!w.Picture) return;
  SetForeground(w.BackPixel);
  const int right = scale_.ToDevice(w.Picture->Width), bottom = scale_.ToDevice(w.Picture->Height);
  const PxRect strips[2] = {{right, 0, w.Width, w.Height}, {0, bottom, w.Width, w.Height}};
  for (const PxRect& s : strips) {
    const PxRect r = Intersection(s, area);
    if (!r.Empty()) XFillRectangle(dpy_, w.Win, gc_, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
}

void X11Backend::ClearArea(NativeWindow* native, const PxRect& place) {
  auto* w = static_cast<X11Window*>(native);
  if (dead_ || place.Empty()) return;
  const PxRect area = scale_.ToDevice(place);
  EmitPendingLine();
  XClearArea(dpy_, w->Win, area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top, False);
  PaintMargin(*w, area);
}

void X11Backend::MinimiseWindow(NativeWindow* native) {
  if (!dead_) XIconifyWindow(dpy_, static_cast<X11Window*>(native)->Win, screen_);
}

void X11Backend::SetWindowShape(NativeWindow* native, const Region& region) {
  auto* w = static_cast<X11Window*>(native);
  if (dead_ || !hasShape_) return;
  std::vector<XRectangle> rects;
  for (const PxRect& band : region.Bands()) {
    const PxRect r = scale_.ToDevice(band);
    rects.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top), static_cast<unsigned short>(r.Right - r.Left),
                     static_cast<unsigned short>(r.Bottom - r.Top)});
  }
  GrabErrorHandler();
  XShapeCombineRectangles(dpy_, w->Win, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()), ShapeSet,
                          YXBanded);
  if (ReleaseErrorHandler(dpy_)) std::fputs("X11: the window outline was refused; the window stays rectangular\n", stderr);
}

}  // namespace platform::x11
