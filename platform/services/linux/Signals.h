// SIGTERM, SIGINT and SIGHUP ask the program to end: the handler only notes
// it, and the backend's pump tells the toolkit. Shared by the Linux backends.
#pragma once

namespace platform {

void InstallTerminateSignals();
// True once after such a signal arrived.
bool TakeTerminateSignal();
// Whether such a signal waits to be taken, without taking it.
bool TerminateSignalPending();

}  // namespace platform
