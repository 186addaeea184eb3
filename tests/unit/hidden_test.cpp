// A hidden main window (minimised or wholly covered) gets no drawing, while
// the loop runs on; when it shows again its plots hold the very pixels they
// would have held had it been drawn all along.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MainWindowFixture.h"
#include "graph/modGraph.h"

namespace {

using platform::headless::HeadlessBackend;
using platform::headless::HeadlessSurface;

struct Plots {
  std::vector<platform::Colour> Proc, Mem, MemOs, Swp;
  std::vector<platform::Colour> Strip;
};

class HiddenWindowTest : public MainWindowTest {
 protected:
  std::vector<HeadlessSurface*> Surfaces() {
    return {&HeadlessBackend::Of(form->picProc), &HeadlessBackend::Of(form->picMem),
            &HeadlessBackend::Of(form->picMemOs), &HeadlessBackend::Of(form->picSwp),
            &HeadlessBackend::Of(form->picStat)};
  }

  // A fresh window runs `iterations` loop iterations with readings that jump
  // about, the pointer resting on picProc so the readout is live. With
  // hideAt < showAt the window is hidden in the event processing that ends
  // iteration hideAt and shows again in the one that ends showAt.
  Plots RunWith(int iterations, int hideAt = -1, int showAt = -1) {
    Restart();
    MoveOver(form->picProc, 1500, 600);
    struct Drawn {
      std::size_t Lines;
      int Clears;
      std::vector<platform::Colour> Pixels;
    };
    std::vector<Drawn> atHide;
    Run(iterations, [&](int i) {
      hb->Perf.CpuUsage = (i * 53 + 17) % 101;
      hb->Perf.Memory = {1000 * kMiB, (i * 29 % 100) * 10 * kMiB};
      hb->Perf.Locked = (i * 41 % 100) * 10 * kMiB;
      hb->Perf.Swap = (i * 67 % 100) * 10 * kMiB;
      if (i > hideAt && i <= showAt) {
        for (std::size_t s = 0; s < atHide.size(); ++s) {
          EXPECT_EQ(Surfaces()[s]->Lines.size(), atHide[s].Lines) << "box " << s << ", iteration " << i;
          EXPECT_EQ(Surfaces()[s]->Clears, atHide[s].Clears) << "box " << s << ", iteration " << i;
          EXPECT_EQ(Surfaces()[s]->Pixels.Pixels, atHide[s].Pixels) << "box " << s << ", iteration " << i;
        }
      }
      if (i == hideAt) {
        hb->QueueVisibility(*form, false);
        for (HeadlessSurface* s : Surfaces()) atHide.push_back({s->Lines.size(), s->Clears, s->Pixels.Pixels});
      }
      if (i == showAt) hb->QueueVisibility(*form, true);
    });
    return {HeadlessBackend::Of(form->picProc).Pixels.Pixels, HeadlessBackend::Of(form->picMem).Pixels.Pixels,
            HeadlessBackend::Of(form->picMemOs).Pixels.Pixels, HeadlessBackend::Of(form->picSwp).Pixels.Pixels,
            HeadlessBackend::Of(form->picStat).Pixels.Pixels};
  }
};

TEST_F(HiddenWindowTest, ShowingAgainGivesThePixelsOfAWindowNeverHidden) {
  // A sweep is 91 iterations; a segment lives about 44 (3.5 s at 80 ms).
  const struct {
    const char* Name;
    int HideAt, ShowAt;
  } cases[] = {
      {"ends mid-trail", 20, 30},
      {"a stretch from the first points", 0, 12},
      {"across a pen wrap", 80, 100},
      {"across an expiry: every segment drawn before it is gone", 10, 70},
      {"longer than a sweep", 30, 140},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The retained boxes are right as soon as the window shows; picProc keeps
    // nothing, comes back empty and is right after the next fade pass.
    for (const bool afterAPass : {false, true}) {
      const int iterations = c.ShowAt + (afterAPass ? 2 : 1);
      const Plots shown = RunWith(iterations, c.HideAt, c.ShowAt);
      const Plots drawn = RunWith(iterations);
      ASSERT_TRUE(std::any_of(drawn.Mem.begin(), drawn.Mem.end(), [](platform::Colour p) { return p != 0; }))
          << "nothing to compare";
      if (afterAPass) {
        EXPECT_EQ(shown.Proc, drawn.Proc);
      }
      EXPECT_EQ(shown.Mem, drawn.Mem) << "after a pass: " << afterAPass;
      EXPECT_EQ(shown.MemOs, drawn.MemOs) << "after a pass: " << afterAPass;
      EXPECT_EQ(shown.Swp, drawn.Swp) << "after a pass: " << afterAPass;
      EXPECT_EQ(shown.Strip, drawn.Strip) << "after a pass: " << afterAPass;
    }
  }
}

TEST_F(HiddenWindowTest, TheLoopRunsOnWhileHidden) {
  Run(30, [&](int i) {
    if (i == 5) hb->QueueVisibility(*form, false);
  });
  EXPECT_TRUE(form->Hidden());
  EXPECT_EQ(form->State.ProcX, 30 * 33);
  EXPECT_GT(modGraph::ProcGraph.Count, 20);
  EXPECT_GT(modGraph::MemGraph.Count, 20);
}

TEST_F(HiddenWindowTest, MinimisingHidesAndAPictureGivenMeanwhileShowsWithTheWindow) {
  Click(form->imgMin);
  EXPECT_TRUE(form->Hidden());
  hb->QueueMouse(platform::InputEvent::Kind::MouseDown, *form, platform::TwipsToPixels(5980) + 3,
                 platform::TwipsToPixels(3696) + 3);  // over imgRec
  platform::DoEvents();
  EXPECT_EQ(HeadlessBackend::Of(form->imgRec).Picture, form->imgRecUp.GetPicture().Native());

  hb->QueueVisibility(*form, true);
  platform::DoEvents();
  EXPECT_FALSE(form->Hidden());
  EXPECT_EQ(HeadlessBackend::Of(form->imgRec).Picture, form->imgRecDn.GetPicture().Native());
}

}  // namespace
