// One instance per user and Wayland display: the first start holds a lock
// file in XDG_RUNTIME_DIR and listens on a socket beside it; a later start
// finds the lock held, sends its activation token there and ends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::wayland {

// What the files are named after: the display's name with anything but
// letters, digits, '-', '_' and '.' made '_' (a display may be a path).
std::string InstanceStem(std::string_view waylandDisplay);

// An activation token as it may travel between instances: bounded, and
// printable ASCII only.
bool UsableToken(std::string_view token);

// The one message: "show\n" or "show <token>\n". The token it carries ("" for
// none), or nothing when the message is not one.
std::optional<std::string> ParseShowMessage(std::string_view message);
std::string ShowMessage(const std::string& token);

class Instance {
 public:
  // Takes the lock, or learns that another instance holds it; nothing when
  // the runtime directory cannot hold the files.
  static std::unique_ptr<Instance> Open(const std::string& runtimeDir, const std::string& stem);
  ~Instance();
  bool Other() const { return listener_ < 0; }
  // The second start: asks the first to show, with the launch's token.
  void AskToShow(const std::string& token);
  int ListenFd() const { return listener_; }
  // The first: a waiting request, if one came ("" when it had no token).
  std::optional<std::string> TakeRequest();

 private:
  Instance() = default;
  int lock_ = -1, listener_ = -1;
  std::string socketPath_;
};

}  // namespace platform::wayland
