// Cutting the main window's outline from the shipped mask: the scan of
// 470 x 270 pixels with its event processing, on the headless backend.
#include <benchmark/benchmark.h>

#include "app/frmQuarnGL.h"
#include "platform/backends/headless/Headless.h"
#include "skin/Outline.h"

namespace {

void BM_MakeRegionShippedMask(benchmark::State& state) {
  platform::headless::Install();
  frmQuarnGL form;
  form.Load();
  form.picMask.SetPicture(form.imgMask.GetPicture());
  for (auto _ : state) {
    platform::Colour key = 0;
    benchmark::DoNotOptimize(skin::MakeRegion(form.picMask, key));
  }
}
BENCHMARK(BM_MakeRegionShippedMask)->Unit(benchmark::kMicrosecond);

}  // namespace
