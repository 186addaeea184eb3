/*
 * Supplies the Windows wording that Usage() wraps around its option list.
 */
#include "app/CommandLine.h"

namespace CommandLine {

HelpText SystemHelp() {
  // About ends its last line itself; the line break Usage() adds then makes the blank line.
  return {"A small resource monitor for Windows: CPU, free memory, memory the system\n"
          "holds and swap in use, drawn as fading trails.\n"
          "\n"
          "With no options it opens its window; a second start brings the running\n"
          "window to the front instead.\n",
          "Record writes monitor.log next to quarnview.exe, or, where that folder\n"
          "cannot be written, in %LOCALAPPDATA%\\Quarnview.\n"};
}

}  // namespace CommandLine
