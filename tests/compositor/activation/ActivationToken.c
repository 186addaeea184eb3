/* A launcher's part in activation: a window of its own, which takes the
 * focus as it comes up, and a token from the compositor for that window,
 * printed on standard output, a line, as a launcher hands one to what it
 * starts (XDG_ACTIVATION_TOKEN). It stays until it is ended. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "../TestClient.h"

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

/* Connects as a Wayland client, maps one small window and asks the compositor for an activation
   token tied to that window's surface. The registry callback fills the static globals, and main
   uses them only after checking that each was found. The listeners pass their results back through
   configured and token, which main polls while dispatching events. The order is fixed: first
   configure, buffer, roundtrip, token request, printed line. After that the process only
   dispatches until the connection fails. */
enum { kSide = 64 };

static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wmBase;
static struct xdg_activation_v1* activation;
static int configured;
static char token[256];

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  /* Binds at version 1 whatever version is advertised, so only version 1 requests and events are
     in play. A global that is not offered leaves its pointer null, which main tests. */
  if (strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
  else if (strcmp(interface, wl_shm_interface.name) == 0)
    shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
    wmBase = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
  else if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
    activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void Ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
  (void)data;
  xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener kWmBase = {Ping};

static void Configure(void* data, struct xdg_surface* surface, uint32_t serial) {
  (void)data;
  /* The acknowledgement has to precede the commit that carries the first buffer; xdg-shell treats
     a buffer on an unconfigured surface as a protocol error. */
  xdg_surface_ack_configure(surface, serial);
  configured = 1;
}

static const struct xdg_surface_listener kXdgSurface = {Configure};

static void Done(void* data, struct xdg_activation_token_v1* request, const char* given) {
  (void)data;
  (void)request;
  /* Copied because the string belongs to the event and is gone after the callback. At most 255
     characters are kept, and a nonempty first byte is what ends main's wait. */
  snprintf(token, sizeof token, "%s", given);
}

static const struct xdg_activation_token_v1_listener kToken = {Done};

/* A white square: a toplevel is mapped with its first buffer. */
static struct wl_buffer* Square(void) {
  /* 64 pixels of 4 bytes give a stride of 256 and a size of 16384 bytes. */
  const int stride = kSide * 4, size = stride * kSide;
  const int fd = memfd_create("square", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return NULL;
  void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return NULL;
  memset(pixels, 0xff, size);
  struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, stride, WL_SHM_FORMAT_XRGB8888);
  /* The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
     request was made, so both can go here. */
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

int main(void) {
  struct wl_display* display = ConnectBinding(Global);
  if (!display) return 1;
  if (!compositor || !shm || !wmBase || !activation) {
    fprintf(stderr, "the compositor offers no %s\n", !activation ? "xdg_activation_v1" : "window");
    return 1;
  }
  xdg_wm_base_add_listener(wmBase, &kWmBase, NULL);
  struct wl_surface* surface = wl_compositor_create_surface(compositor);
  struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wmBase, surface);
  xdg_surface_add_listener(xdg, &kXdgSurface, NULL);
  struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
  xdg_toplevel_set_app_id(toplevel, "quarn-activation-token");
  /* This commit has no buffer: it asks for the first configure, which the loop below waits for. */
  wl_surface_commit(surface);
  while (!configured && wl_display_dispatch(display) >= 0) {
  }
  struct wl_buffer* square = Square();
  if (!square) {
    fprintf(stderr, "no buffer\n");
    return 1;
  }
  wl_surface_attach(surface, square, 0, 0);
  wl_surface_commit(surface);
  /* Returns once the compositor has processed the commit with the buffer, so the token is
     requested after that. */
  wl_display_roundtrip(display);
  struct xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
  xdg_activation_token_v1_add_listener(request, &kToken, NULL);
  /* The surface must be named before the token's commit, which closes the request to further
     details. */
  xdg_activation_token_v1_set_surface(request, surface);
  xdg_activation_token_v1_commit(request);
  while (!token[0] && wl_display_dispatch(display) >= 0) {
  }
  if (!token[0]) {
    fprintf(stderr, "the compositor gave no token\n");
    return 1;
  }
  printf("%s\n", token);
  /* Standard output into a pipe is fully buffered, and the process stays running, so without the
     flush the reader would wait for the line. */
  fflush(stdout);
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
