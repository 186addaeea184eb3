// The installed backend, and what the toolkit adds to it.
#include "platform/toolkit/Sink.h"

namespace platform {

namespace {
Backend* gBackend = nullptr;  // never destroyed, so windows that outlive main() still find it at exit
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  TheToolkit() = Toolkit{};
  delete gBackend;
  gBackend = backend.release();
}
Backend& TheBackend() { return *gBackend; }
bool HaveBackend() { return gBackend != nullptr; }

const TextFace& Backend::FaceFor(const FontDesc&) { return ProgramFace(); }

}  // namespace platform
