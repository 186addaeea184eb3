// The text work of one live readout: the longest line the strip shows, as
// the face's ink, printed up to 12.5 times a second.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/shared/TextFace.h"

namespace {

void BM_ReadoutInk(benchmark::State& state) {
  const platform::TextFace& face = platform::ProgramFace();
  const char* text = "Свободно физической памяти: 1\u202F073\u202F741\u202F824 Кбайт";
  std::vector<platform::PxRect> runs;
  for (auto _ : state) {
    runs.clear();
    face.Ink(text, 1, -1, runs);
    benchmark::DoNotOptimize(runs.data());
  }
  state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_ReadoutInk);

}  // namespace
