#include "app/CommandLine.h"

namespace CommandLine {

HelpText SystemHelp() {
  return {"A small resource monitor for the X11 desktop: CPU, free memory, memory the\n"
          "system holds and swap in use, drawn as fading trails.\n"
          "\n"
          "With no options it opens its window on $DISPLAY; a second start brings the\n"
          "running window to the front instead.\n",
          "See quarnview(1).\n"};
}

}  // namespace CommandLine
