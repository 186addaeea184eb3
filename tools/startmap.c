/* startmap: launches a program N times on $DISPLAY and prints, for each
 * launch and as medians, the time from exec to the first top-level window
 * mapped (the splash) and to the window named NAME mapped (the main window).
 * Each instance is ended with SIGTERM and its windows are gone before the
 * next starts, so a single-instance program never meets its predecessor.
 *
 * usage: startmap N NAME PROGRAM
 * Built and run by tools/startup.sh. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display *d, XErrorEvent *e) { (void)d; (void)e; return 0; }

static int has_name(Display *d, Window w, const char *name) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int same = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success && data) {
    same = count == strlen(name) && memcmp(data, name, count) == 0;
    XFree(data);
  }
  return same;
}

/* Waits for the next event of the connection, at most until the deadline. */
static int next_event(Display *d, XEvent *e, double deadline) {
  while (!XPending(d)) {
    const double left = deadline - now_ms();
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, left < 50 ? (int)left + 1 : 50);
  }
  XNextEvent(d, e);
  return 1;
}

static int compare(const void *a, const void *b) {
  const double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static double median(double *v, int n) {
  qsort(v, n, sizeof *v, compare);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv) {
  if (argc < 4 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: startmap N NAME PROGRAM\n");
    return 2;
  }
  const int n = atoi(argv[1]);
  const char *name = argv[2];
  Display *d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "startmap: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  fcntl(ConnectionNumber(d), F_SETFD, FD_CLOEXEC);
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  double *first = calloc(n, sizeof *first), *main_ = calloc(n, sizeof *main_);
  int done = 0;
  for (int i = 0; i < n; ++i) {
    XSync(d, True); /* nothing of the previous launch is left in the queue */
    const double t0 = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
      execv(argv[3], argv + 3);
      _exit(127);
    }
    double t_first = -1, t_main = -1;
    Window main_window = None;
    XEvent e;
    while (t_main < 0 && next_event(d, &e, t0 + 15000)) {
      if (e.type != MapNotify || e.xmap.event != root) continue;
      const double t = now_ms() - t0;
      if (t_first < 0) t_first = t;
      if (has_name(d, e.xmap.window, name)) {
        t_main = t;
        main_window = e.xmap.window;
      }
    }
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    /* The server drops the instance's windows when its connection closes. */
    const double deadline = now_ms() + 2000;
    while (main_window != None && next_event(d, &e, deadline))
      if (e.type == DestroyNotify && e.xdestroywindow.window == main_window) break;
    if (t_first < 0 || t_main < 0) {
      printf("launch %d: no %s window mapped within 15 s\n", i + 1, t_first < 0 ? "top-level" : name);
      continue;
    }
    printf("launch %d: first window %.1f ms, %s %.1f ms\n", i + 1, t_first, name, t_main);
    first[done] = t_first;
    main_[done] = t_main;
    ++done;
  }
  if (done) {
    printf("median of %d: first window mapped %.1f ms (target <= 15), %s mapped %.1f ms (target <= 50)\n", done,
           median(first, done), name, median(main_, done));
  }
  XCloseDisplay(d);
  return done == n ? 0 : 1;
}
