/*
 * Counts one client's drawing requests through two connections to the same display. The control
 * connection creates, queries and disables the record context, while the data connection is
 * blocked in a reader thread whose callback raises the atomic count. The constructor returns once
 * recording is seen to be on, and the destructor stops the thread before closing either
 * connection.
 */
#include "Requests.h"

#include <X11/Xproto.h>
#include <X11/extensions/record.h>

namespace e2e {

DrawRequests::DrawRequests(const std::string& display, Window ofClient) {
  control_ = XOpenDisplay(display.c_str());
  data_ = XOpenDisplay(display.c_str());
  int major = 0, minor = 0;
  if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) return;
  XRecordRange* range = XRecordAllocRange();
  if (!range) return;
  range->core_requests.first = X_ClearArea;
  range->core_requests.last = X_PutImage;
  // Any resource id stands for the client that created it, so a window is enough.
  XRecordClientSpec client = ofClient;
  const XRecordContext context = XRecordCreateContext(control_, 0, &client, 1, &range, 1);
  XFree(range);
  // The context must exist on the server before the other connection names it, and requests on two
  // connections have no order between them.
  XSync(control_, False);
  if (!context) return;
  context_ = context;
  // The data connection blocks in its own thread until the context is disabled.
  reader_ = std::thread([this] {
    XRecordEnableContext(
        data_, context_,
        [](XPointer self, XRecordInterceptData* d) {
          // The stream also carries markers such as the start of data, which are not requests.
          if (d->category == XRecordFromClient) ++reinterpret_cast<DrawRequests*>(self)->count_;
          XRecordFreeData(d);
        },
        reinterpret_cast<XPointer>(this));
  });
  // Counting starts once the server has enabled the context.
  for (int i = 0; i < 200; ++i) {
    XRecordState* state = nullptr;
    if (XRecordGetContext(control_, context_, &state) && state) {
      const bool enabled = state->enabled;
      XRecordFreeState(state);
      if (enabled) break;
    }
    std::this_thread::sleep_for(5ms);
  }
}

DrawRequests::~DrawRequests() {
  if (context_) {
    // Disabling from the control connection makes the blocked XRecordEnableContext return; without
    // it the join would never end.
    XRecordDisableContext(control_, context_);
    XSync(control_, False);
    if (reader_.joinable()) reader_.join();
    XRecordFreeContext(control_, context_);
    XSync(control_, False);
  }
  // Reached also when the constructor returned early, with either pointer possibly null.
  if (data_) XCloseDisplay(data_);
  if (control_) XCloseDisplay(control_);
}

long DrawsDuring(const std::string& display, Window ofClient, Duration time) {
  DrawRequests draws(display, ofClient);
  EXPECT_TRUE(draws.Ok()) << "RECORD is not there";
  Pause(time);
  return draws.Count();
}

}  // namespace e2e
