// The compositor tests' entry: each run of the binary first joins private
// namespaces where it can (Compositor.h), then runs its tests.
#include <gtest/gtest.h>

#include <iostream>

#include "Compositor.h"

int main(int argc, char** argv) {
  const std::string isolation = e2e::Isolate();
  if (!isolation.empty()) std::cout << "Not isolated (" << isolation << "): the compositors run beside this machine's servers\n";
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
