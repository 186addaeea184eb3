// The performance source on Linux: the counters the sampler asks for, taken
// from <root>/stat and <root>/meminfo. Every open reads both files afresh;
// they stay open between readings.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shared/CpuCounter.h"
#include "platform/PerfSource.h"
#include "platform/shared/PerfValues.h"

namespace platform {

class ProcPerfSource : public PerfSource {
 public:
  explicit ProcPerfSource(std::string root = "/proc");

  int32_t Open(std::string_view subkey, uint32_t access, PerfKey& key) override;
  int32_t Query(PerfKey key, std::string_view name, uint32_t& type, void* data, uint32_t& size) override;
  int32_t Close(PerfKey key) override;
  void GlobalMemoryStatus(MemoryStatus& status) override;

  // Jiffies of the "cpu" line: user nice system idle iowait irq softirq steal.
  using CpuTimes = std::array<uint64_t, 8>;

  struct Snapshot {
    CpuTimes Cpu{};
    MemoryStatus Memory;
    int64_t Locked = 0;  // bytes
    int64_t Swap = 0;    // bytes
  };

 private:
  // A file opened at its first reading and kept open; every reading starts
  // from its first byte, into a buffer kept for the next.
  class KeptFile {
   public:
    explicit KeptFile(std::string path);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    std::optional<std::string_view> Read();

   private:
    std::string path_;
    int fd_ = -1;
    std::string text_;
  };

  struct OpenKey {
    perf::Subkey Kind;
    Snapshot Taken;
  };

  KeptFile stat_;
  KeptFile meminfo_;
  std::map<PerfKey, OpenKey> keys_;
  PerfKey nextKey_ = 1;
  perf::CpuCounter<CpuTimes> cpu_;
  MemoryStatus memory_;
};

}  // namespace platform
