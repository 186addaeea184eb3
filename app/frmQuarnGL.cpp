/*
 * Runs the monitor window: a loop samples the system or merely advances the pens, fades the
 * trails, sleeps, then lets events through. The Plots table ties each box to its graph, pen,
 * percentage and hover flag, so most steps are one pass over it. Its entries are references into
 * State, modGraph and SystemStats, and writing through a const Plot changes those live values.
 * Mouse handlers run inside the loop's DoEvents() and talk to it through State. Form_Load() must
 * attach the graphs before StartStat() for anything to be drawn.
 */
#include "app/frmQuarnGL.h"

#include <cmath>
#include <memory>

#include "app/modMain.h"
#include "assets/Assets.h"
#include "platform/Platform.h"
#include "skin/Layout.h"
#include "stats/modApi.h"
#include "stats/modVars.h"

namespace {

std::unique_ptr<frmQuarnGL> gQuarnGL;

constexpr float kSampleInterval = 0.5f;  // seconds
constexpr int kPause = 80;               // ms a loop iteration gives up
constexpr int32_t kPenStep = 33;         // twips a tick
// The pen starts at 0 and moves before each point, so a sweep has 91 points, from 33 to 91 * 33 =
// 3003; the next tick wraps.
constexpr int32_t kWrapAt = 3000;
constexpr int32_t kPenStartY = 1100;
constexpr double kCpuBaseline = 1100, kMemBaseline = 1250, kTwipsPerPercent = 10.5;

platform::PixelImage DecodedIcon() {
  platform::PixelImage icon;
  platform::DecodeGif(assets::Icon.Data, assets::Icon.Size, icon);
  return icon;
}

platform::FormStyle MainStyle() {
  platform::FormStyle style;
  style.Caption = "Quarnview";
  style.ShowInTaskbar = true;
  style.Icon = DecodedIcon();
  style.BackColor = platform::SystemColour(22);
  return style;
}

// Heights count down from the baseline because Y grows downwards: a CPU load of 0% gives 1100, and
// 100% gives 1100 - 1050 = 50.
int32_t PenHeight(double baseline, int32_t percent) {
  return platform::FloorToInt32(baseline - static_cast<double>(percent) * kTwipsPerPercent);
}

void Store(platform::Image& image, const assets::Blob& blob) {
  image.SetVisible(false);
  image.SetPicture(platform::Picture::FromGif(blob.Data, blob.Size));
}

}  // namespace

// The pointer is set before Load() runs, so a call to QuarnGL() made during loading gets this same
// window instead of building a second one.
frmQuarnGL& QuarnGL() {
  if (!gQuarnGL) {
    gQuarnGL = std::make_unique<frmQuarnGL>();
    gQuarnGL->Load();
  }
  return *gQuarnGL;
}

frmQuarnGL::frmQuarnGL()
    : Form(MainStyle()),
      Plots{{{picProc, skin::kProcPlot, State.ProcX, State.ProcY, modGraph::ProcGraph, kCpuBaseline,
              modVars::SystemStats.CpuUsage, 1, State.HoverProc, false},
             {picMem, skin::kMemPlot, State.MemX, State.MemY, modGraph::MemGraph, kMemBaseline,
              modVars::SystemStats.MemFreePct, 2, State.HoverMem, true},
             {picMemOs, skin::kMemOsPlot, State.MemOsX, State.MemOsY, modGraph::MemOsGraph, kMemBaseline,
              modVars::SystemStats.MemOsPct, 3, State.HoverMemOs, true},
             {picSwp, skin::kSwpPlot, State.SwpX, State.SwpY, modGraph::SwpGraph, kMemBaseline,
              modVars::SystemStats.SwapPct, 4, State.HoverSwp, true}}} {
  // Every picture is decoded once, here, and only shared from then on.
  Store(imgSkin, assets::Skin);
  Store(imgMask, assets::Mask);
  Store(imgMinUp, assets::MinUp);
  Store(imgMinDn, assets::MinDn);
  Store(imgExtUp, assets::ExtUp);
  Store(imgExtDn, assets::ExtDn);
  Store(imgRecUp, assets::RecUp);
  Store(imgRecDn, assets::RecDn);
  Store(imgRecBg, assets::RecBg);
  Store(imgPasUp, assets::PasUp);
  Store(imgPasDn, assets::PasDn);
  Store(imgPasBg, assets::PasBg);
  Store(imgStpUp, assets::StpUp);
  Store(imgStpDn, assets::StpDn);
  // The panel is shown itself, so it does not go through Store(), which hides the image.
  imgDesk.SetPicture(platform::Picture::FromGif(assets::Panel.Data, assets::Panel.Size));

  // picProc alone draws straight to the screen and loses what is covered.
  for (const Plot& p : Plots) {
    p.Box.SetBackColor(0x000000);
    p.Box.AutoRedraw = p.Retained;
  }
  picStat.AutoRedraw = true;
  picMask.AutoRedraw = true;
  picMask.AutoSize = true;
  picMask.SetVisible(false);
  picMask.SetBackColor(platform::SystemColour(4));

  imgMin.ToolTipText = "Свернуть";
  imgExt.ToolTipText = "Закрыть";
  imgRec.ToolTipText = "Запись в журнал";
  imgPas.ToolTipText = "Приостановить запись";
  imgStp.ToolTipText = "Закончить запись";
  BindHandlers();
}

void frmQuarnGL::BindHandlers() {
  using platform::MouseArgs;
  MouseDown = [this](const MouseArgs& a) { Form_MouseDown(a); };
  lblMoveF.MouseDown = [this](const MouseArgs& a) {
    if (a.Button == 1) skin::DragWindow(*this);
  };
  imgMin.MouseDown = [this](const MouseArgs&) { skin::ShowDown(btnMin); };
  imgMin.MouseMove = [this](const MouseArgs&) { skin::ShowUp(btnMin); };
  imgMin.Click = [this] {
    skin::ShowUp(btnMin);
    Minimise();
  };
  imgExt.Click = [this] {
    // Set before Unload(), so that StartStat() leaves its loop at the next test if control comes
    // back to it.
    State.StopRequested = VbTrue;
    Unload();
  };
  // btnMin is not in this list because it has its own handlers above.
  for (const skin::Button* b : {&btnExt, &btnRec, &btnPas, &btnStp}) skin::BindPressSwaps(*b);
  imgRec.Click = [this] { imgRec_Click(); };
  imgPas.Click = [this] { imgPas_Click(); };
  imgStp.Click = [this] { imgStp_Click(); };

  for (const Plot& p : Plots) {
    p.Box.MouseMove = [this, code = p.Code](const MouseArgs& a) { PlotMouseMove(code, a); };
    // The boxes that retain their drawing are drawn again when the window shows
    // after being hidden; picProc keeps nothing and fills in with the next fade pass.
    if (p.Retained) p.Box.Paint = [&graph = p.Graph] { modGraph::GraphRepaint(graph); };
  }
  for (platform::Control* c : std::initializer_list<platform::Control*>{&imgDesk, &lblMoveF, &picStat})
    c->MouseMove = [this](const MouseArgs&) { ClearReadout(); };
  picStat.Paint = [this] { StatusStrip.Repaint(); };
}

void frmQuarnGL::Form_Load() {
  State.StopRequested = VbFalse;
  for (const Plot& p : Plots) p.Hover = VbFalse;
  State.Recording = VbFalse;
  State.Paused = VbFalse;
  picStat.SetBackColor(0xCCCCCC);

  skin::LayOutButtons({&btnMin, &btnExt, &btnRec, &btnPas, &btnStp});
  for (const Plot& p : Plots) skin::Put(p.Box, p.At);
  skin::Put(picStat, skin::kStrip);
  // Until a graph has its box, modGraph skips drawing its segments.
  for (const Plot& p : Plots) modGraph::GraphAttach(p.Graph, p.Box);
}

void frmQuarnGL::StartStat() {
  modApi::PerfStart();
  for (const Plot& p : Plots) {
    p.X = 0;
    p.Y = kPenStartY;
    modGraph::GraphReset(p.Graph);
  }

  for (;;) {
    const float t = platform::Timer();
    // The clock restarts at midnight. From 86399.8 to 0.1 the plain difference is negative and
    // would hold sampling back for about a day; its absolute value, 86399.7, triggers a sample at
    // once.
    const float d = std::fabs(State.LastSampleTime - t);
    if (d >= kSampleInterval) {
      SampleTick();
      // Read again, so the interval counts from the end of the sampling work.
      State.LastSampleTime = platform::Timer();
    } else {
      // At 80 ms a pass, 0.5 s is first exceeded on the seventh, so up to six of these steps lie
      // between two samples.
      StepTick();
    }
    for (const Plot& p : Plots) modGraph::GraphFade(p.Graph);
    platform::Sleep(kPause);
    platform::DoEvents();
    // Handlers run inside DoEvents(), so a stop requested there takes effect before another sample
    // or point.
    if (State.StopRequested == VbTrue) break;
  }
}

// Runs before the pen moves, so no segment joins the right end to the left. The box is cleared
// because GraphReset() forgets the points, and later fade passes could no longer blacken their
// segments.
void frmQuarnGL::PenWrap() {
  for (const Plot& p : Plots) {
    if (p.X >= kWrapAt) {
      p.Box.Cls();
      p.X = 0;
      modGraph::GraphReset(p.Graph);
    }
  }
}

void frmQuarnGL::AddPoints() {
  for (const Plot& p : Plots) modGraph::GraphAddPoint(p.Graph, p.X, p.Y);
}

// Sampling comes first, so the pens, the log line and the readout share the same figures.
// LogHook() goes before HoverRefresh(): a failed write lowers the hover flags, which keeps the
// refresh from printing over the message just pinned.
void frmQuarnGL::SampleTick() {
  modApi::SampleStats();
  PenWrap();
  for (const Plot& p : Plots) {
    p.X += kPenStep;
    p.Y = PenHeight(p.Baseline, p.Percent);
  }
  AddPoints();
  LogHook();
  HoverRefresh();
}

// Y keeps its last value, so the trail runs level until the next sample.
void frmQuarnGL::StepTick() {
  PenWrap();
  for (const Plot& p : Plots) p.X += kPenStep;
  AddPoints();
  HoverRefresh();
}

void frmQuarnGL::HoverRefresh() {
  for (const Plot& p : Plots)
    if (p.Hover == VbTrue) ShowStat(p.Code);
}

void frmQuarnGL::ShowStat(uint8_t code) { StatusStrip.Print(status_readout::ReadoutText(code)); }

void frmQuarnGL::PlotMouseMove(uint8_t code, const platform::MouseArgs& a) {
  if (!status_readout::InHoverZone(a.X, a.Y)) return;
  StatusStrip.Unpin();
  ShowStat(code);
  // The codes differ, so exactly one flag ends up set, and HoverRefresh() then reprints that
  // readout on every tick.
  for (const Plot& p : Plots) p.Hover = p.Code == code ? VbTrue : VbFalse;
}

void frmQuarnGL::ClearReadout() {
  StatusStrip.Clear();
  for (const Plot& p : Plots) p.Hover = VbFalse;
}

void frmQuarnGL::LogFailed(const activity_log::Failure& failure) {
  if (!failure) return;
  ClearReadout();
  StatusStrip.Pin(*failure);
}

void frmQuarnGL::imgRec_Click() {
  LogFailed(activity_log::PressRecord(State, RecordButtons, modMain::AppDir, StatusStrip));
}

void frmQuarnGL::imgPas_Click() { activity_log::PressPause(State, RecordButtons); }

void frmQuarnGL::imgStp_Click() { activity_log::PressStop(State, RecordButtons); }

void frmQuarnGL::LogHook() { LogFailed(activity_log::Tick(State, RecordButtons, modVars::SystemStats)); }

void frmQuarnGL::Form_MouseDown(const platform::MouseArgs& a) {
  // The hover flags stay as they are, so a readout still being followed returns on the next tick.
  StatusStrip.Clear();
  if (a.Button == 1) skin::DragWindow(*this);
}

void frmQuarnGL::Form_QueryUnload() { Unload(); }

void frmQuarnGL::Form_Unload() {
  modApi::PerfStop();
  // Number 1 is the activity log's file, closed here in case a recording is still open.
  platform::FileClose(1);
  // The window object stays until the process ends, which follows at once.
  platform::EndProcess();
}
