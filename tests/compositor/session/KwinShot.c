/* kwin's picture of its active window, one pixel per output pixel, as binary
 * PPM on standard output: asked of its screenshot interface on the session
 * bus, which writes the pixels into a pipe handed to it. */
#include <dbus/dbus.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Sends one blocking D-Bus call that carries a pipe's writing end, then takes the picture from two
   places: its dimensions and format from the reply's dictionary, its raw rows from the pipe's
   reading end. The metadata is checked before anything is printed, since it sizes the row buffer
   and drives the loops. Rows are converted and written one at a time, so the whole picture is
   never held in memory. */
enum { kArgb32 = 5, kArgb32Premultiplied = 6, kRgb32 = 4 }; /* QImage's formats that kwin sends */

/* An unsigned entry of the results' a{sv}, or -1. */
static long Entry(DBusMessageIter* results, const char* key) {
  /* Works on a copy of the iterator, so every lookup starts from the first entry and the keys may
     come in any order. */
  DBusMessageIter dict = *results;
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, value;
    const char* name = NULL;
    dbus_message_iter_recurse(&dict, &entry);
    dbus_message_iter_get_basic(&entry, &name);
    dbus_message_iter_next(&entry);
    /* The value is wrapped in a variant, so one more recursion is needed before its type can be
       read. An entry with the right key but another type is passed over and ends as -1. */
    dbus_message_iter_recurse(&entry, &value);
    if (strcmp(name, key) != 0) continue;
    const int type = dbus_message_iter_get_arg_type(&value);
    if (type == DBUS_TYPE_UINT32 || type == DBUS_TYPE_INT32) {
      dbus_uint32_t n = 0;
      dbus_message_iter_get_basic(&value, &n);
      return (long)n;
    }
  }
  return -1;
}

/* The request: native resolution, no cursor, and the pipe's writing end. */
static DBusMessage* Request(int pipeEnd) {
  DBusMessage* call = dbus_message_new_method_call("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                   "org.kde.KWin.ScreenShot2", "CaptureActiveWindow");
  DBusMessageIter args, options, entry, value;
  dbus_message_iter_init_append(call, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
  const char* key = "native-resolution";
  dbus_bool_t yes = TRUE;
  dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, NULL, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &value);
  dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &yes);
  dbus_message_iter_close_container(&entry, &value);
  dbus_message_iter_close_container(&options, &entry);
  /* Containers close innermost first, and the array must be closed before the descriptor is
     appended as the second argument, giving the signature a{sv}h. */
  dbus_message_iter_close_container(&args, &options);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_UNIX_FD, &pipeEnd);
  return call;
}

int main(void) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
  int ends[2];
  if (!bus || pipe(ends) != 0) {
    fprintf(stderr, "no session bus: %s\n", error.message);
    return 1;
  }
  DBusMessage* call = Request(ends[1]);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, DBUS_TIMEOUT_USE_DEFAULT, &error);
  /* libdbus duplicated the descriptor into the message; this process drops its own writing end, as
     a pipe reports its end only when no writing end is open. */
  close(ends[1]);
  DBusMessageIter results;
  if (!reply || !dbus_message_iter_init(reply, &results) ||
      dbus_message_iter_get_arg_type(&results) != DBUS_TYPE_ARRAY) {
    fprintf(stderr, "no screenshot: %s\n", error.message ? error.message : "no results");
    return 1;
  }
  DBusMessageIter dict;
  dbus_message_iter_recurse(&results, &dict);
  const long width = Entry(&dict, "width"), height = Entry(&dict, "height"), stride = Entry(&dict, "stride"),
             format = Entry(&dict, "format");
  /* A missing entry arrives as -1 and fails here too. The stride may exceed width * 4, as rows can
     be padded. */
  if (width <= 0 || height <= 0 || stride < width * 4 ||
      (format != kArgb32 && format != kArgb32Premultiplied && format != kRgb32)) {
    fprintf(stderr, "a screenshot of %ldx%ld, stride %ld, format %ld\n", width, height, stride, format);
    return 1;
  }
  printf("P6\n%ld %ld\n255\n", width, height);
  unsigned char row[stride];
  for (long y = 0; y < height; ++y) {
    /* A pipe may return less than asked, so reads accumulate until a full stride, padding
       included, has arrived. */
    for (long got = 0, n; got < stride; got += n)
      if ((n = read(ends[0], row + got, stride - got)) <= 0) {
        fprintf(stderr, "the pixels ended at row %ld\n", y);
        return 1;
      }
    for (long x = 0; x < width; ++x) {
      /* The bytes lie blue, green, red, and the fourth is ignored: 10 20 30 ff in hex becomes
         0x302010 and is written as 30 20 10, the order PPM wants. */
      const uint32_t pixel = (uint32_t)row[4 * x] | (uint32_t)row[4 * x + 1] << 8 | (uint32_t)row[4 * x + 2] << 16;
      putchar(pixel >> 16 & 0xff);
      putchar(pixel >> 8 & 0xff);
      putchar(pixel & 0xff);
    }
  }
  return 0;
}
