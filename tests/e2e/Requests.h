// Counting the drawing requests a client sends, with the RECORD extension:
// how a test sees that a window it cannot look at is not drawn to.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {

class DrawRequests {
 public:
  // Counts, from now until dropped, the core drawing requests (ClearArea to
  // PutImage) of the client that made the window, on the display.
  DrawRequests(const std::string& display, Window ofClient);
  ~DrawRequests();
  DrawRequests(const DrawRequests&) = delete;
  DrawRequests& operator=(const DrawRequests&) = delete;

  bool Ok() const { return context_ != 0; }
  long Count() const { return count_.load(); }

 private:
  Display* control_ = nullptr;
  Display* data_ = nullptr;
  unsigned long context_ = 0;
  std::atomic<long> count_{0};
  std::thread reader_;
};

// The client's drawing requests over the time.
long DrawsDuring(const std::string& display, Window ofClient, Duration time);

}  // namespace e2e
