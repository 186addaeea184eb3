// One monitoring-loop iteration's graph work at steady state: a point added to
// each of the four graphs and a fade pass on each, with about 45 live points.
#include <benchmark/benchmark.h>

#include "graph/modGraph.h"
#include "platform/Toolkit.h"
#include "platform/backends/headless/Headless.h"

namespace {

using namespace modGraph;

class PlotsForm : public platform::Form {
 public:
  PlotsForm() : Form(platform::FormStyle{}) {
    Move(0, 0, 3080, 4 * 1160);
    for (int i = 0; i < 4; ++i) {
      picPlots[i].AutoRedraw = true;
      picPlots[i].SetBackColor(0x000000);
      picPlots[i].Move(0, i * 1160, 3080, 1160);
    }
  }
  platform::PictureBox picPlots[4]{platform::PictureBox{*this}, platform::PictureBox{*this},
                                   platform::PictureBox{*this}, platform::PictureBox{*this}};
};

void BM_GraphIteration(benchmark::State& state) {
  auto& hb = platform::headless::Install();
  PlotsForm form;
  form.Load();
  TrailGraph* graphs[] = {&ProcGraph, &MemGraph, &MemOsGraph, &SwpGraph};
  for (int i = 0; i < 4; ++i) {
    GraphAttach(*graphs[i], form.picPlots[i]);
    GraphReset(*graphs[i]);
  }
  hb.SetClock(1000);

  // The pen sweeps the plot without the wrap's reset, so the trail length
  // stays at its steady value; Y climbs in a sawtooth so segments are not all level.
  int64_t step = 0;
  int64_t lines = 0;
  auto iteration = [&] {
    const int32_t x = static_cast<int32_t>(33 * (step % 91));
    const int32_t y = static_cast<int32_t>(200 + 45 * (step % 20));
    for (TrailGraph* g : graphs) GraphAddPoint(*g, x, y);
    for (TrailGraph* g : graphs) GraphFade(*g);
    for (auto& box : form.picPlots) {
      auto& drawn = platform::headless::HeadlessBackend::Of(box).Lines;
      lines += static_cast<int64_t>(drawn.size());
      drawn.clear();  // the record would otherwise grow without end
    }
    hb.SetClock(hb.Clock() + 0.08);
    ++step;
  };
  for (int i = 0; i < 100; ++i) iteration();  // fill the trails to steady state
  lines = 0;

  int64_t live = 0;
  for (auto _ : state) {
    iteration();
    live += ProcGraph.Count;
  }
  const auto perIteration = [&](int64_t total) {
    return benchmark::Counter(static_cast<double>(total) / static_cast<double>(state.iterations()));
  };
  state.counters["live_points"] = perIteration(live);
  state.counters["lines"] = perIteration(lines);
}
BENCHMARK(BM_GraphIteration);

}  // namespace
