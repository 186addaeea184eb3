/* dragcost: drags the Quarnview window on $DISPLAY by its skin through MOVES
 * pointer moves sent with XTest as fast as the server takes them, and prints
 * the CPU the program PID spent from the press until the window stood where
 * the last move puts it, and how long after the last move that was (the lag).
 * The pointer runs to and fro over 200 pixels and one pixel lower each turn,
 * so no earlier place of the window equals the last one.
 *
 * usage: dragcost MOVES PID
 * Built and run by tools/dragcost.sh. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "quarnwin.h"

/* the skin under the grip (SKIN_X, SKIN_Y: tools/places.cpp, given by tools/dragcost.sh) */
enum { kSkinX = SKIN_X, kSkinY = SKIN_Y, kSpan = 200 };

/* utime + stime of the process, in seconds */
static double cpu_s(int pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE *f = fopen(path, "r");
  if (!f) return -1;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  const char *p = strrchr(buf, ')');
  unsigned long ut = 0, st = 0;
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st) != 2) return -1;
  return (double)(ut + st) / sysconf(_SC_CLK_TCK);
}

static void place(Display *d, Window w, int *x, int *y) {
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, x, y, &child);
}

/* the pointer's offset from the press after move i */
static void offset(long i, int *dx, int *dy) {
  const long turn = i % (2 * kSpan);
  *dx = (int)(turn < kSpan ? turn : 2 * kSpan - turn);
  *dy = (int)(i / (2 * kSpan));
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: dragcost MOVES PID\n");
    return 2;
  }
  const long moves = atol(argv[1]);
  const int pid = atoi(argv[2]);
  Display *d = XOpenDisplay(NULL);
  if (!d) return 1;
  const Window w = wait_for_main(d);
  if (w == None) return 1;
  sleep(1);
  int left, top;
  place(d, w, &left, &top);
  /* room to the right and below for the whole run */
  XMoveWindow(d, w, 0, 0);
  XSync(d, False);
  usleep(300000);
  place(d, w, &left, &top);
  const int sx = left + kSkinX, sy = top + kSkinY;
  XTestFakeMotionEvent(d, DefaultScreen(d), sx, sy, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XSync(d, False);
  usleep(300000);
  const double cpu0 = cpu_s(pid), t0 = now_s();
  int dx = 0, dy = 0;
  for (long i = 1; i <= moves; ++i) {
    offset(i, &dx, &dy);
    XTestFakeMotionEvent(d, DefaultScreen(d), sx + dx, sy + dy, CurrentTime);
    if (i % 500 == 0) XSync(d, False);
  }
  XSync(d, False);
  const double sent = now_s();
  int x = 0, y = 0;
  double reached = -1;
  while (now_s() - sent < 60) {
    place(d, w, &x, &y);
    if (x == left + dx && y == top + dy) {
      reached = now_s();
      break;
    }
    usleep(1000);
  }
  const double cpu1 = cpu_s(pid);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
  if (reached < 0) {
    printf("%ld moves in %.2f s; the window did not reach the last place in 60 s (at %+d%+d, not %+d%+d)\n", moves,
           sent - t0, x - left, y - top, dx, dy);
    return 1;
  }
  printf("%ld moves sent in %.2f s; program CPU %.2f s; lag behind the last move %.3f s\n", moves, sent - t0,
         cpu1 - cpu0, reached - sent);
  XCloseDisplay(d);
  return 0;
}
