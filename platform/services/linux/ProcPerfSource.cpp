#include "platform/services/linux/ProcPerfSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/shared/PerfValues.h"
#include "platform/Platform.h"

namespace platform {

namespace {

using namespace perf;

enum CpuField { kUser, kNice, kSystem, kIdle, kIoWait, kIrq, kSoftIrq, kSteal };

// The meminfo lines read; the last six add up to the memory the kernel keeps
// for itself, and any of those may be missing on an older kernel.
constexpr std::string_view kMemFields[] = {"MemTotal",    "MemAvailable", "SwapTotal", "SwapFree", "SUnreclaim",
                                           "KernelStack", "PageTables",   "Percpu",    "VmallocUsed", "Mlocked"};
enum MemField { kMemTotal, kMemAvailable, kSwapTotal, kSwapFree, kFirstLocked };
constexpr std::size_t kMemFieldCount = std::size(kMemFields);

// Keeps every byte count below 2^63 / 1024, so sums of a few never overflow.
constexpr uint64_t kMaxKb = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 1024;

// The files are a few KiB, a few hundred on machines with hundreds of CPUs;
// anything longer is not what it should be, and is not read to its end.
constexpr std::size_t kMaxFileSize = 1 << 20;

// /proc files end in a newline; one that does not was cut short.
bool Complete(std::string_view text) { return !text.empty() && text.back() == '\n'; }

std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

void SkipBlanks(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

// An unsigned decimal at the start of `s`, in the C locale whatever the user's.
bool TakeNumber(std::string_view& s, uint64_t& value) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{}) return false;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  return true;
}

bool ParseStat(std::string_view text, ProcPerfSource::CpuTimes& cpu) {
  if (!Complete(text)) return false;
  while (!text.empty()) {
    std::string_view line = NextLine(text);
    if (!line.starts_with("cpu ") && !line.starts_with("cpu\t")) continue;
    line.remove_prefix(3);
    cpu = {};
    std::size_t n = 0;
    for (SkipBlanks(line); !line.empty(); SkipBlanks(line)) {
      uint64_t value;
      if (!TakeNumber(line, value)) return false;
      if (n < cpu.size()) cpu[n] = value;  // guest time is already inside user and nice
      ++n;
    }
    return n > kIdle;
  }
  return false;
}

// Both are byte counts, never negative.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  return b > kMax - a ? kMax : a + b;
}

bool ParseMeminfo(std::string_view text, ProcPerfSource::Snapshot& s) {
  if (!Complete(text)) return false;
  std::optional<int64_t> bytes[kMemFieldCount];
  while (!text.empty()) {
    std::string_view line = NextLine(text);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const auto field = std::find(std::begin(kMemFields), std::end(kMemFields), line.substr(0, colon));
    if (field == std::end(kMemFields)) continue;
    line.remove_prefix(colon + 1);
    SkipBlanks(line);
    uint64_t kb;
    if (!TakeNumber(line, kb) || line != " kB" || kb > kMaxKb) return false;
    bytes[field - std::begin(kMemFields)] = static_cast<int64_t>(kb * 1024);
  }
  if (!bytes[kMemTotal] || !bytes[kMemAvailable] || *bytes[kMemTotal] == 0) return false;
  s.Memory = {*bytes[kMemTotal], std::min(*bytes[kMemAvailable], *bytes[kMemTotal])};
  s.Locked = 0;
  for (std::size_t i = kFirstLocked; i < kMemFieldCount; ++i) s.Locked = SaturatingAdd(s.Locked, bytes[i].value_or(0));
  s.Swap = std::max<int64_t>(0, bytes[kSwapTotal].value_or(0) - bytes[kSwapFree].value_or(0));
  return true;
}

// Busy share of the time between two readings.
std::optional<int32_t> BusyPercent(const ProcPerfSource::CpuTimes& before, const ProcPerfSource::CpuTimes& after) {
  ProcPerfSource::CpuTimes d;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (after[i] < before[i]) return std::nullopt;
    d[i] = after[i] - before[i];
  }
  // Summed in double: no overflow, and exact for any real count of jiffies.
  const double idle = static_cast<double>(d[kIdle]) + static_cast<double>(d[kIoWait]);
  double busy = 0;
  for (CpuField f : {kUser, kNice, kSystem, kIrq, kSoftIrq, kSteal}) busy += static_cast<double>(d[f]);
  return BusyShare(busy, idle + busy);
}

}  // namespace

// Plain reads: a stream would set up its locale machinery twice a second.
ProcPerfSource::KeptFile::KeptFile(std::string path) : path_(std::move(path)) {}

ProcPerfSource::KeptFile::~KeptFile() {
  if (fd_ >= 0) ::close(fd_);
}

// A file missing now is looked for again at the next reading.
std::optional<std::string_view> ProcPerfSource::KeptFile::Read() {
  if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return std::nullopt;
  text_.clear();
  char buf[4096];
  for (;;) {
    const ssize_t n = ::pread(fd_, buf, sizeof buf, static_cast<off_t>(text_.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || text_.size() + static_cast<std::size_t>(n) > kMaxFileSize) return std::nullopt;
    if (n == 0) return text_;
    text_.append(buf, static_cast<std::size_t>(n));
  }
}

ProcPerfSource::ProcPerfSource(std::string root)
    : stat_(root + "/stat"), meminfo_(root + "/meminfo"), cpu_(BusyPercent) {}

int32_t ProcPerfSource::Open(std::string_view subkey, uint32_t, PerfKey& key) {
  const std::optional<Subkey> kind = SubkeyOf(subkey);
  if (!kind) return kFileNotFound;

  Snapshot taken;
  const auto stat = stat_.Read();
  const auto meminfo = meminfo_.Read();
  if (!stat || !meminfo || !ParseStat(*stat, taken.Cpu) || !ParseMeminfo(*meminfo, taken)) return kFileNotFound;

  memory_ = taken.Memory;
  key = nextKey_++;
  keys_.emplace(key, OpenKey{*kind, taken});
  return kSuccess;
}

int32_t ProcPerfSource::Query(PerfKey key, std::string_view name, uint32_t& type, void* data, uint32_t& size) {
  const auto open = keys_.find(key);
  if (open == keys_.end()) return kInvalidHandle;
  const Snapshot& taken = open->second.Taken;
  if (name == kCpuUsage) {
    const std::optional<int32_t> usage = cpu_.Query(open->second.Kind, [&] { return taken.Cpu; });
    return usage ? Store(*usage, type, data, size) : kInvalidData;
  }
  if (name == kLocked) return Store(taken.Locked, type, data, size);
  if (name == kSwap) return Store(taken.Swap, type, data, size);
  return kFileNotFound;
}

int32_t ProcPerfSource::Close(PerfKey key) { return keys_.erase(key) ? kSuccess : kInvalidHandle; }

void ProcPerfSource::GlobalMemoryStatus(MemoryStatus& status) { status = memory_; }

}  // namespace platform
