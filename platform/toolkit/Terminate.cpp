#include "platform/toolkit/Sink.h"

namespace platform {

// A request to end from outside (a signal, the display gone): every form
// unloads, newest first, as if closed; the main window's Unload ends the
// process, and if nothing did, the process ends here.
void Toolkit::Terminate() {
  std::vector<Form*>& loaded = LoadedForms();
  while (!loaded.empty()) {
    Form* f = loaded.back();
    f->Unload();
    if (!loaded.empty() && loaded.back() == f) break;  // could not unload
  }
  TheBackend().EndProcess();
}

}  // namespace platform
