/* stateflood: toggles _NET_WM_STATE_HIDDEN on the Quarnview window on
 * $DISPLAY as fast as the server takes it, as another client may.
 *
 * usage: stateflood TOGGLES PID
 *   sends TOGGLES toggles (the window is left shown) and prints how long
 *   after the last one the CPU plot was drawn to again (the plots resumed);
 *   then floods on for up to 10 s, sends PID SIGTERM a second in and prints
 *   how long the program took to end (waiting 60 s at most).
 * Built and run by tools/stateflood.sh. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "quarnwin.h"

/* the CPU plot (tools/places.cpp, given by tools/stateflood.sh) */
enum { kPlotX = PROC_X, kPlotY = PROC_Y, kPlotWidth = PROC_WIDTH, kPlotHeight = PROC_HEIGHT };

static Atom state, hidden;

/* the window goes with the program: the toggles that come after it are refused */
static int ignore(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

static void toggle(Display *d, Window w) {
  const long item = (long)hidden;
  XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, (const unsigned char *)&item, 1);
  XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, NULL, 0);
}

/* the plot's pixels, into buf (kPlotWidth * kPlotHeight) */
static void plot(Display *d, Window w, unsigned long *buf) {
  XImage *img = XGetImage(d, w, kPlotX, kPlotY, kPlotWidth, kPlotHeight, AllPlanes, ZPixmap);
  for (int y = 0; y < kPlotHeight; ++y)
    for (int x = 0; x < kPlotWidth; ++x) buf[y * kPlotWidth + x] = img ? XGetPixel(img, x, y) : 0;
  if (img) XDestroyImage(img);
}

/* running: neither gone nor a zombie its parent has not reaped yet */
static int alive(int pid) {
  char path[64], buf[256];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE *f = fopen(path, "r");
  if (!f) return 0;
  const size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  const char *p = strrchr(buf, ')');
  return p && p[1] == ' ' && p[2] != 'Z';
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: stateflood TOGGLES PID\n");
    return 2;
  }
  const long toggles = atol(argv[1]);
  const int pid = atoi(argv[2]);
  Display *d = XOpenDisplay(NULL);
  if (!d) return 1;
  XSetErrorHandler(ignore);
  const Window w = wait_for_main(d);
  if (w == None) return 1;
  state = XInternAtom(d, "_NET_WM_STATE", False);
  hidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
  sleep(1);
  const double t0 = now_s();
  for (long i = 1; i <= toggles; ++i) {
    toggle(d, w);
    if (i % 1000 == 0) XSync(d, False);
  }
  XSync(d, False);
  const double sent = now_s();
  static unsigned long before[kPlotWidth * kPlotHeight], now[kPlotWidth * kPlotHeight];
  plot(d, w, before);
  double resumed = -1;
  while (now_s() - sent < 600) {
    plot(d, w, now);
    if (memcmp(before, now, sizeof now) != 0) {
      resumed = now_s();
      break;
    }
    usleep(2000);
  }
  if (resumed < 0) printf("%ld toggles in %.2f s; the plots did not resume in 600 s\n", toggles, sent - t0);
  else printf("%ld toggles in %.2f s; the plots resumed %.3f s after the last\n", toggles, sent - t0, resumed - sent);
  fflush(stdout);

  /* a flood of 10 s at most, SIGTERM a second in, then 60 s to end at most */
  double signalled = -1;
  const double start = now_s();
  for (long i = 1; alive(pid) && now_s() - start < 10; ++i) {
    toggle(d, w);
    if (i % 1000 != 0) continue;
    XSync(d, False);
    if (signalled < 0 && now_s() - start >= 1) {
      kill(pid, SIGTERM);
      signalled = now_s();
    }
  }
  XSync(d, False);
  while (alive(pid) && now_s() - signalled < 60) usleep(2000);
  if (alive(pid)) printf("SIGTERM during the flood: the program had not ended after 60 s\n");
  else printf("SIGTERM during the flood: the program ended %.3f s later\n", now_s() - signalled);
  XCloseDisplay(d);
  return 0;
}
