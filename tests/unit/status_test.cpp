// The status readout: the texts, the hover zones, switching between plots
// and the blanks that the next tick refills.
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "status/StatusReadout.h"

namespace {

using platform::headless::HeadlessBackend;

class StatusTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The face starts at the window's corner and the panel at 140,420 twips, so a point such as
    // 30,30 on the face lies outside the panel. The last move in ThePanelTheFaceAndTheStripClearIt
    // depends on that.
    form->lblMoveF.Move(0, 0, 7196, 4096);
    form->imgDesk.Move(140, 420, 6810, 3150);
  }
  // The order follows the readout codes 1 to 4. A raised flag is -1, the value of VbTrue, not 1.
  std::vector<int16_t> Flags() const {
    return {form->State.HoverProc, form->State.HoverMem, form->State.HoverMemOs, form->State.HoverSwp};
  }
};

TEST(ReadoutTextTest, LabelsValuesAndKilobytes) {
  // The locale belongs to the whole process, so it is pinned here. The C locale has no thousands
  // separator, and the expected texts have none.
  std::setlocale(LC_ALL, "C");
  modVars::SystemStats = {};
  modVars::SystemStats.CpuUsage = 7;
  // One byte short of a kilobyte shows as 0, and -1500 below shows as -1: the division cuts
  // towards zero, where rounding down would give -2.
  modVars::SystemStats.MemFree = 1023;
  modVars::SystemStats.MemOs = 1048576;
  modVars::SystemStats.SwapSize = -1500;
  EXPECT_EQ(status_readout::ReadoutText(1), "Использование процессора: 7%");
  EXPECT_EQ(status_readout::ReadoutText(2), "Свободно физической памяти: 0 Кбайт");
  EXPECT_EQ(status_readout::ReadoutText(3), "Память, используемая ОС: 1024 Кбайт");
  EXPECT_EQ(status_readout::ReadoutText(4), "Размер файла подкачки: -1 Кбайт");
  // Codes outside 1 to 4 give an empty text.
  EXPECT_EQ(status_readout::ReadoutText(0), "");
  EXPECT_EQ(status_readout::ReadoutText(5), "");
  modVars::SystemStats.MemOs = -2048;
  EXPECT_EQ(status_readout::ReadoutText(3), "Память, используемая ОС: -2 Кбайт");
}

TEST(HoverZoneTest, BoundsAreStrict) {
  // The zone is 190 < X < 3390 and 100 < Y < 1560, so a point on any edge is out. The half steps
  // are exact in a float and probe just inside the edges.
  struct Case {
    float X, Y;
    bool In;
  };
  for (const Case& c : {Case{190, 500, false}, Case{190.5f, 500, true}, Case{500, 100, false},
                        Case{500, 100.5f, true}, Case{3389.5f, 1559.5f, true}, Case{3390, 500, false},
                        Case{500, 1560, false}})
    EXPECT_EQ(status_readout::InHoverZone(c.X, c.Y), c.In) << c.X << "," << c.Y;
}

TEST_F(StatusTest, HoverPrintsAtOnceAndEveryTickAfter) {
  MoveOver(form->picProc, 5, 500);  // inside the box, left of the zone: nothing happens
  EXPECT_EQ(Flags(), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_TRUE(StripShows(""));

  // The tick brings 42 into the statistics while nothing is hovered; the move that follows then
  // prints it without waiting for another tick.
  hb->Perf.CpuUsage = 42;
  Run(1);
  MoveOver(form->picProc, 600, 500);
  EXPECT_TRUE(StripShows("Использование процессора: 42%"));
  EXPECT_EQ(Flags(), (std::vector<int16_t>{-1, 0, 0, 0}));

  hb->Perf.CpuUsage = 43;
  // Moves the clock on so that the sampler, which waits half a second between samples, takes the
  // new figure in the next tick.
  hb->SetClock(1001.0);
  Run(1);
  EXPECT_TRUE(StripShows("Использование процессора: 43%"));
}

TEST_F(StatusTest, EachPlotShowsItsOwnReadoutAndRaisesItsOwnFlag) {
  hb->Perf.CpuUsage = 42;
  hb->Perf.Locked = 300 * kMiB;
  hb->Perf.Swap = 200 * kMiB;
  Run(1);
  struct Case {
    const platform::PictureBox& Box;
    uint8_t Code;
    std::vector<int16_t> Flags;
  };
  // The flags are not cleared between cases, so each row also checks that entering a plot lowers
  // the flag of the one before.
  for (const Case& c : {Case{form->picProc, 1, {-1, 0, 0, 0}}, Case{form->picMem, 2, {0, -1, 0, 0}},
                        Case{form->picMemOs, 3, {0, 0, -1, 0}}, Case{form->picSwp, 4, {0, 0, 0, -1}}}) {
    MoveOver(c.Box, 600, 500);
    EXPECT_EQ(Flags(), c.Flags) << int{c.Code};
    // The expected text comes from ReadoutText itself, so this checks which readout is shown;
    // ReadoutTextTest checks the wording.
    EXPECT_TRUE(StripShows(status_readout::ReadoutText(c.Code)));
    // The next tick prints the same plot's readout again, with the new figures.
    hb->Perf.CpuUsage += 1;
    hb->Perf.Locked += 100 * kMiB;
    hb->Perf.Swap += 100 * kMiB;
    hb->Perf.Memory.AvailPhys += 100 * kMiB;
    // Codes 1 to 4 set the clock to 1002 up to 1005, a second apart, so each case's tick has a
    // sample due.
    hb->SetClock(1001.0 + c.Code);
    Run(1);
    EXPECT_TRUE(StripShows(status_readout::ReadoutText(c.Code))) << int{c.Code};
  }
}

TEST_F(StatusTest, SwitchingPlotsNeedsNoBlankBetween) {
  MoveOver(form->picMem, 600, 500);
  EXPECT_EQ(Flags(), (std::vector<int16_t>{0, -1, 0, 0}));
  MoveOver(form->picSwp, 600, 500);
  EXPECT_EQ(Flags(), (std::vector<int16_t>{0, 0, 0, -1}));
  // Just the label is compared, since the figure does not matter here.
  EXPECT_TRUE(StripStartsWith("Размер файла подкачки: "));
}

TEST_F(StatusTest, ThePanelTheFaceAndTheStripClearIt) {
  for (const platform::Control* c : std::initializer_list<const platform::Control*>{&form->imgDesk, &form->picStat}) {
    MoveOver(form->picMem, 600, 500);
    // Without a text in the strip, the check for a blank one below would pass without proving
    // anything.
    ASSERT_FALSE(StripShows(""));
    MoveOver(*c, 30, 30);
    EXPECT_TRUE(StripShows(""));
    EXPECT_EQ(Flags(), (std::vector<int16_t>{0, 0, 0, 0}));
  }
  MoveOver(form->picMem, 600, 500);
  MoveOver(form->lblMoveF, 30, 30);  // the skin's edge, outside the panel
  EXPECT_EQ(Flags(), (std::vector<int16_t>{0, 0, 0, 0}));
}

TEST_F(StatusTest, PressingTheWindowBlanksTheStripUntilTheNextTick) {
  MoveOver(form->picProc, 600, 500);
  ASSERT_FALSE(StripShows(""));
  form->MouseDown(platform::MouseArgs{2, 0, 10, 10});
  EXPECT_TRUE(StripShows(""));
  // The press blanks the text but leaves the flag up, which is why the next tick prints the
  // readout again with no further mouse move.
  EXPECT_EQ(form->State.HoverProc, VbTrue);
  Run(1);
  EXPECT_TRUE(StripStartsWith("Использование процессора: "));
}

}  // namespace
