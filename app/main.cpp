#include <cstdio>
#include <string>

#include "app/modMain.h"
#include "platform/Connect.h"
#include "platform/Platform.h"

int main() {
  platform::InitRuntime();
  std::string error;
  if (!platform::ConnectDefaultBackend(error)) {
    std::fprintf(stderr, "quarnview: %s\n", error.c_str());
    return 1;
  }
  modMain::Main();
  return 0;
}
