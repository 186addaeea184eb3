/* quarnwin.h: what the measuring tools share (tools/dragcost.c,
 * tools/stateflood.c): a monotonic clock and the program's mapped main window. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* the mapped top-level window whose _NET_WM_NAME is name, or None */
static Window find(Display *d, const char *name) {
  Window root, parent, *kids = NULL, found = None;
  unsigned int n = 0;
  Atom net = XInternAtom(d, "_NET_WM_NAME", False);
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return None;
  for (unsigned int i = 0; i < n && found == None; ++i) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
    if (XGetWindowProperty(d, kids[i], net, 0, 64, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success && data) {
      if (count == strlen(name) && memcmp(data, name, count) == 0) found = kids[i];
      XFree(data);
    }
  }
  if (kids) XFree(kids);
  return found;
}

/* the main window, waited for 10 s at most; None, said on stderr, when it never maps */
static Window wait_for_main(Display *d) {
  Window w = None;
  for (int i = 0; i < 200 && (w = find(d, "Quarnview")) == None; ++i) usleep(50000);
  if (w == None) fprintf(stderr, "no Quarnview window\n");
  return w;
}
