// The single-instance test on Windows: whatever already holds the instance's
// name, a mutex of another instance or any other object, keeps a second
// instance from running.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "platform/services/windows/Host.h"

namespace {

TEST(InstanceTest, ANameAlreadyHeldCountsAsAnotherInstance) {
  const struct {
    const char* What;
    std::function<HANDLE(const wchar_t*)> Hold;
  } cases[] = {
      {"another instance's mutex", [](const wchar_t* name) { return CreateMutexW(nullptr, FALSE, name); }},
      {"an event of the same user", [](const wchar_t* name) { return CreateEventW(nullptr, TRUE, FALSE, name); }},
      {"a semaphore", [](const wchar_t* name) { return CreateSemaphoreW(nullptr, 0, 1, name); }},
  };
  const std::wstring name = platform::windows_host::InstanceName();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const HANDLE held = c.Hold(name.c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(platform::windows_host::OtherInstanceRunning());
    CloseHandle(held);
  }
}

}  // namespace
