// The main window's face on the headless backend: the layout, the button
// pictures, the drag surface and the minimise button.
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "skin/Layout.h"

namespace {

using platform::InputEvent;
using platform::headless::HeadlessBackend;
using Kind = InputEvent::Kind;

class SkinTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // Must come first: the base fixture provides the `form` and `hb` that the lines below and the
    // helpers use.
    MainWindowTest::SetUp();
    form->Move(0, 0, 7190, 4090);
    form->lblMoveF.Move(0, 0, 7196, 4096);
    form->imgDesk.Move(140, 420, 6810, 3150);
  }
  // Compares the native handles, not the pixels. It is true only when the button shares the stored
  // picture; an equal copy would not count.
  bool Shows(const platform::Image& button, const platform::Image& store) const {
    return button.GetPicture().Native() == store.GetPicture().Native();
  }
  // Queues one event at a pixel position and pumps at once, so the handlers have run by the time
  // it returns.
  void Mouse(Kind kind, int x, int y, int button = 1) {
    hb->QueueMouse(kind, *form, x, y, button);
    platform::DoEvents();
  }
  // The count only adds up over a test, so compare it before and after an action.
  int Drags() const { return HeadlessBackend::Of(*form).DragMoves; }
};

TEST_F(SkinTest, ControlsSitInTheirPlacesAndTakeTheirPicturesSizes) {
  struct Case {
    const platform::Control& C;
    int Left, Top, Width, Height;
  };
  // Places are in twips. The size of an image button comes from its picture, so a picture of
  // another size fails here even if the layout is unchanged.
  for (const Case& c : {Case{form->imgMin, 6570, 151, 195, 195}, Case{form->imgExt, 6790, 151, 195, 195},
                        Case{form->imgRec, 5980, 3696, 315, 195}, Case{form->imgPas, 6330, 3696, 315, 195},
                        Case{form->imgStp, 6680, 3696, 315, 195}, Case{form->picProc, 340, 540, 3080, 1160},
                        Case{form->picMem, 3640, 540, 3080, 1160}, Case{form->picMemOs, 340, 2140, 3080, 1160},
                        Case{form->picSwp, 3640, 2140, 3080, 1160}, Case{form->picStat, 1360, 3720, 3420, 150},
                        Case{form->imgDesk, 140, 420, 6810, 3150}}) {
    EXPECT_EQ(c.C.Left(), c.Left);
    EXPECT_EQ(c.C.Top(), c.Top);
    EXPECT_EQ(c.C.Width(), c.Width) << c.Left << "," << c.Top;
    EXPECT_EQ(c.C.Height(), c.Height) << c.Left << "," << c.Top;
  }
  EXPECT_EQ(HeadlessBackend::Of(form->picStat).Options.Background, 0xCCCCCC);
  const auto& w = HeadlessBackend::Of(*form);
  EXPECT_EQ(w.Options.Caption, "Quarnview");
  EXPECT_TRUE(w.Options.ShowInTaskbar);
  // An assertion that stops the test, because the next line dereferences the icon.
  ASSERT_NE(w.Options.Icon, nullptr);
  EXPECT_EQ(w.Options.Icon->Width, 32);
  EXPECT_TRUE(Shows(form->imgRec, form->imgRecUp));  // shared, not copied
}

using FrameTest = MainWindowTest;

TEST_F(FrameTest, TheWindowTheDragSurfaceAndThePanelTakeTheirPlaces) {
  // Called directly on a form that SkinTest::SetUp has not moved, so the figures below come from
  // the layout itself. The drag surface is 6 twips larger than the window each way and so covers
  // it to the edge.
  skin::LayOutFrame(*form, form->lblMoveF, form->imgDesk);
  EXPECT_EQ(form->Width(), 7190);
  EXPECT_EQ(form->Height(), 4090);
  struct Case {
    const platform::Control& C;
    int Left, Top, Width, Height;
  };
  for (const Case& c : {Case{form->lblMoveF, 0, 0, 7196, 4096}, Case{form->imgDesk, 140, 420, 6810, 3150}}) {
    EXPECT_EQ(c.C.Left(), c.Left);
    EXPECT_EQ(c.C.Top(), c.Top);
    EXPECT_EQ(c.C.Width(), c.Width) << c.Left << "," << c.Top;
    EXPECT_EQ(c.C.Height(), c.Height) << c.Left << "," << c.Top;
  }
}

TEST_F(SkinTest, ButtonsShowPressedWhileHeldAndReleasedAfter) {
  struct Case {
    platform::Image& Button;
    platform::Image& Down;
    platform::Image& Up;
  };
  // imgMin is left out because it gets its released picture back on a move; the next test covers
  // it.
  for (const Case& c : {Case{form->imgExt, form->imgExtDn, form->imgExtUp}, Case{form->imgRec, form->imgRecDn, form->imgRecUp},
                        Case{form->imgPas, form->imgPasDn, form->imgPasUp}, Case{form->imgStp, form->imgStpDn, form->imgStpUp}}) {
    // Mouse events take pixels while controls keep twips. The 3 pixels step inside the button,
    // clear of rounding at its edge.
    const int x = platform::TwipsToPixels(static_cast<float>(c.Button.Left())) + 3;
    const int y = platform::TwipsToPixels(static_cast<float>(c.Button.Top())) + 3;
    // The right button changes the picture without running the button's action. A left click on
    // imgExt would end the process in the middle of the loop.
    Mouse(Kind::MouseDown, x, y, 2);
    EXPECT_TRUE(Shows(c.Button, c.Down)) << c.Button.ToolTipText;
    Mouse(Kind::MouseUp, x, y, 2);
    EXPECT_TRUE(Shows(c.Button, c.Up)) << c.Button.ToolTipText;
  }
  EXPECT_EQ(form->State.Recording, VbFalse);  // the right button starts nothing
}

TEST_F(SkinTest, MinimiseShowsReleasedOnTheFirstMoveAndMinimisesOnlyOverIt) {
  const int x = 441, y = 13;  // over imgMin
  Mouse(Kind::MouseDown, x, y);
  EXPECT_TRUE(Shows(form->imgMin, form->imgMinDn));
  Mouse(Kind::MouseMove, x + 1, y, 1);
  EXPECT_TRUE(Shows(form->imgMin, form->imgMinUp));  // no MouseUp handler: the move restores it
  // The press began on imgMin but the release is over another place, so it does not count as a
  // click.
  Mouse(Kind::MouseUp, 300, 100);  // released elsewhere
  // Checked before the second press, which does minimise the window.
  EXPECT_FALSE(HeadlessBackend::Of(*form).Minimised);
  Mouse(Kind::MouseDown, x, y);
  Mouse(Kind::MouseUp, x, y);
  EXPECT_TRUE(Shows(form->imgMin, form->imgMinUp));
  EXPECT_TRUE(HeadlessBackend::Of(*form).Minimised);
}

TEST_F(SkinTest, OnlyALeftPressOnTheFaceDragsTheWindow) {
  struct Case {
    const char* Where;
    int X, Y, Button;
    int Drags;
  };
  // Only the first two points lie on the bare face. The others are over the panel, a plot and the
  // status strip, which take the press themselves, so no drag starts.
  for (const Case& c : {Case{"skin, left", 5, 5, 1, 1}, Case{"skin, right", 5, 5, 2, 0}, Case{"panel", 200, 120, 1, 0},
                        Case{"plot", 60, 60, 1, 0}, Case{"strip", 150, 252, 1, 0}}) {
    // Taken afresh for each case because earlier cases have already raised the count.
    const int before = Drags();
    Mouse(Kind::MouseDown, c.X, c.Y, c.Button);
    Mouse(Kind::MouseUp, c.X, c.Y, c.Button);
    EXPECT_EQ(Drags() - before, c.Drags) << c.Where;
  }
}

TEST_F(SkinTest, TheCloseButtonEndsTheProcess) {
  // Queued by hand instead of through Mouse(), which would pump after each event. Here both are
  // handled inside the single DoEvents call that is expected to throw.
  hb->QueueMouse(Kind::MouseDown, *form, 455, 13, 1);
  hb->QueueMouse(Kind::MouseUp, *form, 455, 13, 1);
  // The headless backend throws ProcessEnded in place of ending the process, so the state and the
  // log can still be examined.
  EXPECT_THROW(platform::DoEvents(), platform::headless::ProcessEnded);
  EXPECT_EQ(form->State.StopRequested, VbTrue);
  // The stop key is opened on the way out. It is third from the end, with two more log entries
  // after it.
  EXPECT_EQ(hb->Perf.Log[hb->Perf.Log.size() - 3], "open PerfStats\\StopStat");
}

}  // namespace
