/*
 * Supplies the Linux wording that Usage() wraps around its option list.
 */
#include "app/CommandLine.h"

namespace CommandLine {

HelpText SystemHelp() {
  // Both pointers refer to string literals, so they stay valid for the whole run and are not to be
  // freed.
  return {"A small resource monitor for the Linux desktop: CPU, free memory, memory the\n"
          "system holds and swap in use, drawn as fading trails.\n"
          "\n"
          "With no options it opens its window on the Wayland compositor of\n"
          "$WAYLAND_DISPLAY when one is there, else on the X display $DISPLAY;\n"
          "QUARNVIEW_BACKEND=wayland or =x11 takes that one only. A second start\n"
          "brings the running window to the front instead.\n",
          "See quarnview(1).\n"};
}

}  // namespace CommandLine
