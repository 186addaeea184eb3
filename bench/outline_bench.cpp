// Cutting the main window's outline from the shipped mask: the scan of
// 470 x 270 pixels with its event processing, on the headless backend.
#include <benchmark/benchmark.h>

#include "assets/Assets.h"
#include "platform/Toolkit.h"
#include "platform/headless/Headless.h"
#include "skin/Outline.h"

namespace {

struct MaskForm : platform::Form {
  MaskForm() : Form(platform::FormStyle{}) {
    box.AutoRedraw = true;
    box.AutoSize = true;
    box.SetVisible(false);
  }
  platform::PictureBox box{*this};
};

void BM_MakeRegionShippedMask(benchmark::State& state) {
  platform::headless::Install();
  MaskForm form;
  form.Load();
  form.box.SetPicture(platform::Picture::FromGif(assets::Mask.Data, assets::Mask.Size));
  for (auto _ : state) {
    platform::Colour key = 0;
    benchmark::DoNotOptimize(modMain::MakeRegion(form.box, key));
  }
}
BENCHMARK(BM_MakeRegionShippedMask)->Unit(benchmark::kMicrosecond);

}  // namespace
