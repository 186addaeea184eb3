/* Keys pressed as a keyboard would, for a headless mutter, which has none:
 * through a remote desktop session of its own on the session bus, on one
 * connection (mutter ends a session when its caller leaves the bus). Each
 * argument is a keysym (0xffe9 for Alt_L); they are pressed in order and
 * released in the reverse one. */
#include <dbus/dbus.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#define kService "org.gnome.Mutter.RemoteDesktop"

static DBusConnection* bus;

/* Calls a method of a session object; the reply, or NULL, said. */
static DBusMessage* Call(const char* path, const char* interface, const char* method, int firstType, ...) {
  DBusMessage* call = dbus_message_new_method_call(kService, path, interface, method);
  va_list args;
  va_start(args, firstType);
  dbus_message_append_args_valist(call, firstType, args);
  va_end(args);
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, DBUS_TIMEOUT_USE_DEFAULT, &error);
  dbus_message_unref(call);
  if (!reply) fprintf(stderr, "%s: %s\n", method, error.message);
  dbus_error_free(&error);
  return reply;
}

static int Key(const char* session, dbus_uint32_t keysym, dbus_bool_t pressed) {
  DBusMessage* reply = Call(session, kService ".Session", "NotifyKeyboardKeysym", DBUS_TYPE_UINT32, &keysym,
                            DBUS_TYPE_BOOLEAN, &pressed, DBUS_TYPE_INVALID);
  if (reply) dbus_message_unref(reply);
  return reply != NULL;
}

int main(int argc, char** argv) {
  DBusError error;
  dbus_error_init(&error);
  bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
  if (!bus) {
    fprintf(stderr, "no session bus: %s\n", error.message);
    return 1;
  }
  DBusMessage* made = Call("/org/gnome/Mutter/RemoteDesktop", kService, "CreateSession", DBUS_TYPE_INVALID);
  const char* path = NULL;
  if (!made || !dbus_message_get_args(made, NULL, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)) return 1;
  DBusMessage* started = Call(path, kService ".Session", "Start", DBUS_TYPE_INVALID);
  if (!started) return 1;
  int ok = 1;
  for (int i = 1; i < argc && ok; ++i) ok = Key(path, (dbus_uint32_t)strtoul(argv[i], NULL, 0), TRUE);
  for (int i = argc - 1; i >= 1; --i) ok = Key(path, (dbus_uint32_t)strtoul(argv[i], NULL, 0), FALSE) && ok;
  DBusMessage* stopped = Call(path, kService ".Session", "Stop", DBUS_TYPE_INVALID);
  return ok && stopped ? 0 : 1;
}
