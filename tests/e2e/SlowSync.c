/* A slow disk for the program under test, preloaded into it: every call that
 * waits for the device (fsync, fdatasync, syncfs, sync, sync_file_range)
 * first sleeps QUARN_SYNC_DELAY_MS milliseconds (default 500). It also times
 * the monitoring loop: the period between two of its pauses (a poll on the
 * display), which periods held a sync, and the syncs made once the loop
 * runs. When the program ends it writes, to the file QUARN_PACE_REPORT, one
 * line per figure: "name value". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double last_pause_ms = -1;
static long periods = 0, periods_without_sync = 0, syncs = 0, slow_periods = 0;
static double total_ms = 0, total_without_sync_ms = 0, max_ms = 0, max_without_sync_ms = 0;
static int sync_in_period = 0;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void wait_for_device(void) {
  const char *v = getenv("QUARN_SYNC_DELAY_MS");
  const long ms = v ? atol(v) : 500;
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) != 0) {
  }
  if (last_pause_ms >= 0) ++syncs;  /* the loop runs: start-up's own syncs do not count */
  sync_in_period = 1;
}

#define SLOW(ret, name, params, args)                                         \
  ret name params {                                                           \
    static ret(*real) params;                                                 \
    if (!real) real = (ret(*) params)dlsym(RTLD_NEXT, #name);                 \
    wait_for_device();                                                        \
    return real args;                                                         \
  }

SLOW(int, fsync, (int fd), (fd))
SLOW(int, fdatasync, (int fd), (fd))
SLOW(int, syncfs, (int fd), (fd))
SLOW(int, sync_file_range, (int fd, off_t offset, off_t count, unsigned int flags), (fd, offset, count, flags))

void sync(void) {
  static void (*real)(void);
  if (!real) real = (void (*)(void))dlsym(RTLD_NEXT, "sync");
  wait_for_device();
  real();
}

int poll(struct pollfd *fds, nfds_t count, int timeout) {
  static int (*real)(struct pollfd *, nfds_t, int);
  if (!real) real = (int (*)(struct pollfd *, nfds_t, int))dlsym(RTLD_NEXT, "poll");
  /* A pause starts with a wait on the display for the loop's whole pause,
   * the first timed wait's length; a wait for the rest of one, after input
   * came, is no new pause, and neither is a wait that long which comes
   * sooner than a pause after the last. */
  static int pause = -1;
  if (pause < 0 && timeout > 0) pause = timeout;
  const double now = now_ms();
  if (timeout <= 0 || timeout != pause || (last_pause_ms >= 0 && now - last_pause_ms < pause))
    return real(fds, count, timeout);
  if (last_pause_ms >= 0) {
    const double period = now - last_pause_ms;
    ++periods;
    total_ms += period;
    if (period > max_ms) max_ms = period;
    if (!sync_in_period) {
      ++periods_without_sync;
      total_without_sync_ms += period;
      if (period > max_without_sync_ms) max_without_sync_ms = period;
    }
    if (period > 100) ++slow_periods;
  }
  last_pause_ms = now;
  sync_in_period = 0;
  return real(fds, count, timeout);
}

static void report(void) {
  static int done = 0;
  const char *path = getenv("QUARN_PACE_REPORT");
  if (done || !path) return;
  done = 1;
  FILE *f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "periods %ld\nmean_ms %.2f\nmax_ms %.2f\n", periods, periods ? total_ms / periods : 0.0, max_ms);
  fprintf(f, "mean_without_sync_ms %.2f\nmax_without_sync_ms %.2f\n",
          periods_without_sync ? total_without_sync_ms / periods_without_sync : 0.0, max_without_sync_ms);
  fprintf(f, "over_100_ms %ld\nsyncs %ld\n", slow_periods, syncs);
  fclose(f);
}

__attribute__((destructor)) static void at_exit(void) { report(); }

void _exit(int status) {
  static void (*real)(int);
  if (!real) real = (void (*)(int))dlsym(RTLD_NEXT, "_exit");
  report();
  real(status);
  for (;;) {
  }
}
