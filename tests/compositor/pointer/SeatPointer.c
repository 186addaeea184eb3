/* A pointer device for a headless wlroots compositor, which has none: it
 * joins the seat through the virtual pointer protocol, so that clients get a
 * wl_pointer, and moves and presses as a hand would, through the
 * compositor's own input path (its interactive move included). It reads
 * one request a line from the file named, a FIFO the test writes to:
 *   move X Y WIDTH HEIGHT   to (X, Y) of the layout, WIDTH x HEIGHT
 *   press | release         the left button
 * and ends when the writer closes it. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "../TestClient.h"

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

enum { kLeftButton = 0x110 }; /* BTN_LEFT */

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static uint32_t NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FIFO\n", argv[0]);
    return 2;
  }
  struct wl_display* display = ConnectBinding(Global);
  if (!display) return 1;
  if (!seat || !manager) {
    fprintf(stderr, "the compositor offers no %s\n", seat ? "virtual pointer" : "seat");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  wl_display_roundtrip(display);
  FILE* requests = fopen(argv[1], "r");
  if (!requests) {
    fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  char line[128];
  while (fgets(line, sizeof line, requests)) {
    unsigned x, y, width, height;
    if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4)
      zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), x, y, width, height);
    else if (strncmp(line, "press", 5) == 0)
      zwlr_virtual_pointer_v1_button(pointer, NowMs(), kLeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
    else if (strncmp(line, "release", 7) == 0)
      zwlr_virtual_pointer_v1_button(pointer, NowMs(), kLeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
    else {
      fprintf(stderr, "not a request: %s", line);
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "the compositor went away\n");
      return 1;
    }
  }
  wl_display_disconnect(display);
  return 0;
}
