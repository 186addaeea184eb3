// The compositor tests' entry: each run of the binary first joins private
// namespaces (Compositor.h), then runs its tests there.
#include <gtest/gtest.h>

#include "Compositor.h"

namespace e2e {
std::string gIsolation;  // why the namespaces could not be had, or ""
}

int main(int argc, char** argv) {
  e2e::gIsolation = e2e::Isolate();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
