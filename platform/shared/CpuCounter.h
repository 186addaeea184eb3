// The processor counter behind the three subkeys, as every performance source
// keeps it: a query under Start takes the counters as the baseline, one under
// Read answers the busy share since the baseline and makes the counters just
// read the next one, one under Stop drops it. Each source says how its
// counters are read and how two readings make a share.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/shared/PerfValues.h"
#include "platform/Platform.h"

namespace platform::perf {

// The busy share in whole percent; a stretch in which no time passed is idle.
// Multiplied first, so a tie such as 12.5 stays exact and goes to the even neighbour.
inline int32_t BusyShare(double busy, double total) { return total == 0 ? 0 : RoundToInt32(busy * 100.0 / total); }

template <typename Times>
class CpuCounter {
 public:
  // The busy share between two readings; none when a counter ran backwards,
  // since the difference then means nothing.
  using BusyFn = std::optional<int32_t> (*)(const Times& before, const Times& after);
  explicit CpuCounter(BusyFn busy) : busy_(busy) {}

  // `read()` gives the counters now (none where they cannot be had); only
  // Start and Read call it. None when the counters ran backwards: the query
  // then fails and the caller keeps its previous figure, and the new counters
  // are the next baseline.
  template <typename Read>
  std::optional<int32_t> Query(Subkey kind, Read&& read) {
    switch (kind) {
      case Subkey::Start:
        baseline_ = read();
        return 0;
      case Subkey::Stop:
        baseline_.reset();
        return 0;
      case Subkey::Read:
        break;
    }
    // A reading of a counter never started starts it.
    const std::optional<Times> now = read();
    const std::optional<int32_t> usage = baseline_ && now ? busy_(*baseline_, *now) : 0;
    baseline_ = now;
    return usage;
  }

 private:
  BusyFn busy_;
  std::optional<Times> baseline_;  // the counter runs while this is set
};

}  // namespace platform::perf
