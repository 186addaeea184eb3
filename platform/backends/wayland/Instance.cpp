/*
 * Lets one process hold a lock and a listening socket while others send it a short message. Open
 * ends in one of three ways: null when the files cannot be set up, an object without a listener
 * when the lock is taken, or one that listens. The object without a listener is for AskToShow, the
 * listening one for TakeRequest. The socket path is replaced or removed just by the process that
 * holds the lock.
 */
#include "platform/backends/wayland/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform::wayland {

namespace {

constexpr std::size_t kMaxToken = 200;
// The word, a space, a 200-character token and the newline make 206, so the longest message
// ShowMessage writes fits.
constexpr std::size_t kMaxMessage = kMaxToken + 8;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.c_str(), std::min(path.size(), sizeof a.sun_path - 1));
  return a;
}

}  // namespace

// "/run/user/1000/wayland-0" gives "quarnview-_run_user_1000_wayland-0", with no slash left to
// lead into another directory.
std::string InstanceStem(std::string_view waylandDisplay) {
  std::string stem(waylandDisplay);
  for (char& c : stem)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) c = '_';
  return "quarnview-" + stem;
}

// Leaving out space and newline keeps a token from being mistaken for the message's own framing.
bool UsableToken(std::string_view token) {
  return !token.empty() && token.size() <= kMaxToken &&
         std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c <= 0x7E; });
}

std::optional<std::string> ParseShowMessage(std::string_view message) {
  if (message.size() > kMaxMessage || message.empty() || message.back() != '\n') return std::nullopt;
  message.remove_suffix(1);
  if (message == "show") return std::string();
  if (!message.starts_with("show ")) return std::nullopt;
  message.remove_prefix(5);
  if (!UsableToken(message)) return std::nullopt;
  return std::string(message);
}

std::string ShowMessage(const std::string& token) {
  return UsableToken(token) ? "show " + token + "\n" : "show\n";
}

// The lock goes with the process, so a crashed instance never blocks the next
// start; the socket it left behind is replaced by the next holder.
std::unique_ptr<Instance> Instance::Open(const std::string& runtimeDir, const std::string& stem) {
  if (runtimeDir.empty() || runtimeDir.front() != '/') return nullptr;
  std::unique_ptr<Instance> self(new Instance);
  self->socketPath_ = runtimeDir + "/" + stem + ".sock";
  if (self->socketPath_.size() >= sizeof(sockaddr_un::sun_path)) return nullptr;
  self->lock_ = open((runtimeDir + "/" + stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (self->lock_ < 0) return nullptr;
  if (flock(self->lock_, LOCK_EX | LOCK_NB) != 0) return self;  // another holds it
  // Done under the lock, so the path can be cleared for this instance; bind fails on a path that
  // exists.
  unlink(self->socketPath_.c_str());
  self->listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const sockaddr_un a = AddressOf(self->socketPath_);
  if (self->listener_ < 0 || bind(self->listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      listen(self->listener_, 4) != 0) {
    if (self->listener_ >= 0) close(self->listener_);
    self->listener_ = -1;
    return nullptr;  // no way to be found: run as if alone
  }
  return self;
}

Instance::~Instance() {
  // The socket goes before the lock is released, so this cannot remove one that the next holder
  // has just bound.
  if (listener_ >= 0) {
    close(listener_);
    unlink(socketPath_.c_str());
  }
  if (lock_ >= 0) close(lock_);
}

void Instance::AskToShow(const std::string& token) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const sockaddr_un a = AddressOf(socketPath_);
  const std::string message = ShowMessage(token);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
    (void)!write(fd, message.data(), message.size());
  // Closing ends the stream, which is what stops the reading loop in TakeRequest.
  close(fd);
}

// A peer that sends nothing, or too much, is dropped; the pump never waits on one.
std::optional<std::string> Instance::TakeRequest() {
  if (listener_ < 0) return std::nullopt;
  const int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return std::nullopt;
  // Each read waits at most 100000 microseconds, a tenth of a second.
  timeval wait{0, 100000};
  setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // One byte more than the limit, so an overlong message is seen as such and refused, not cut to a
  // length that might parse.
  char buffer[kMaxMessage + 1];
  std::size_t got = 0;
  for (ssize_t n; got < sizeof buffer && (n = read(peer, buffer + got, sizeof buffer - got)) > 0;) got += n;
  close(peer);
  return ParseShowMessage(std::string_view(buffer, got));
}

}  // namespace platform::wayland
