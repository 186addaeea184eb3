/* What the tests' own Wayland clients share: the connection, its globals
 * handed to the client's own binder (a global's removal is nothing to them). */
#pragma once

#include <stdio.h>
#include <wayland-client.h>

typedef void (*GlobalBinder)(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                             uint32_t version);

static void IgnoreRemoval(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

/* The display of WAYLAND_DISPLAY once its globals are bound; NULL, said, when none. */
static struct wl_display* ConnectBinding(GlobalBinder bind) {
  static struct wl_registry_listener listener = {NULL, IgnoreRemoval};
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "no Wayland display\n");
    return NULL;
  }
  listener.global = bind;
  wl_registry_add_listener(wl_display_get_registry(display), &listener, NULL);
  wl_display_roundtrip(display);
  return display;
}
