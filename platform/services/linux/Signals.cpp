/*
 * The handler sets a single flag that ordinary code later polls or takes, so several signals
 * arriving before a take count as one request to end.
 */
#include "platform/services/linux/Signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

volatile sig_atomic_t gTerminate = 0;

void OnSignal(int) { gTerminate = 1; }

}  // namespace

void InstallTerminateSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool TerminateSignalPending() { return gTerminate != 0; }

bool TakeTerminateSignal() {
  if (!gTerminate) return false;
  gTerminate = 0;
  return true;
}

}  // namespace platform
