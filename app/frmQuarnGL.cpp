#include "app/frmQuarnGL.h"

#include <cmath>
#include <memory>

#include "assets/Assets.h"
#include "graph/modGraph.h"
#include "platform/Platform.h"
#include "stats/modApi.h"
#include "stats/modVars.h"
#include "status/StatusReadout.h"

namespace {

std::unique_ptr<frmQuarnGL> gQuarnGL;

constexpr float kSampleInterval = 0.5f;  // seconds
constexpr int kPause = 80;               // ms a loop iteration gives up
constexpr int32_t kPenStep = 33;         // twips a tick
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

int32_t PenHeight(double baseline, int32_t percent) {
  return platform::FloorToInt32(baseline - static_cast<double>(percent) * kTwipsPerPercent);
}

void Store(platform::Image& image, const assets::Blob& blob) {
  image.SetVisible(false);
  image.SetPicture(platform::Picture::FromGif(blob.Data, blob.Size));
}

void ShowPicture(platform::Image& button, const platform::Image& store) { button.SetPicture(store.GetPicture()); }

}  // namespace

frmQuarnGL& QuarnGL() {
  if (!gQuarnGL) {
    gQuarnGL = std::make_unique<frmQuarnGL>();
    gQuarnGL->Load();
  }
  return *gQuarnGL;
}

frmQuarnGL::frmQuarnGL() : Form(MainStyle()) {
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
  imgDesk.SetPicture(platform::Picture::FromGif(assets::Panel.Data, assets::Panel.Size));

  for (platform::PictureBox* box : {&picProc, &picMem, &picMemOs, &picSwp}) box->SetBackColor(0x000000);
  picMem.AutoRedraw = true;  // picProc alone draws straight to the screen and loses what is covered
  picMemOs.AutoRedraw = true;
  picSwp.AutoRedraw = true;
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
    if (a.Button == 1) DragWindow();
  };
  imgMin.MouseDown = [this](const MouseArgs&) { ShowPicture(imgMin, imgMinDn); };
  imgMin.MouseMove = [this](const MouseArgs&) { ShowPicture(imgMin, imgMinUp); };
  imgMin.Click = [this] {
    ShowPicture(imgMin, imgMinUp);
    Minimise();
  };
  imgExt.Click = [this] {
    State.StopRequested = VbTrue;
    Unload();
  };
  struct Button {
    platform::Image& Control;
    platform::Image& Down;
    platform::Image& Up;
  };
  for (Button b : {Button{imgExt, imgExtDn, imgExtUp}, Button{imgRec, imgRecDn, imgRecUp},
                   Button{imgPas, imgPasDn, imgPasUp}, Button{imgStp, imgStpDn, imgStpUp}}) {
    b.Control.MouseDown = [&control = b.Control, &down = b.Down](const MouseArgs&) { ShowPicture(control, down); };
    b.Control.MouseUp = [&control = b.Control, &up = b.Up](const MouseArgs&) { ShowPicture(control, up); };
  }
  imgRec.Click = [this] { imgRec_Click(); };
  imgPas.Click = [this] { imgPas_Click(); };
  imgStp.Click = [this] { imgStp_Click(); };

  picProc.MouseMove = [this](const MouseArgs& a) { PlotMouseMove(1, a); };
  picMem.MouseMove = [this](const MouseArgs& a) { PlotMouseMove(2, a); };
  picMemOs.MouseMove = [this](const MouseArgs& a) { PlotMouseMove(3, a); };
  picSwp.MouseMove = [this](const MouseArgs& a) { PlotMouseMove(4, a); };
  for (platform::Control* c : std::initializer_list<platform::Control*>{&imgDesk, &lblMoveF, &picStat})
    c->MouseMove = [this](const MouseArgs&) { ClearReadout(); };

  // The boxes that retain their drawing are drawn again when the window shows
  // after being hidden; picProc keeps nothing and fills in with the next fade pass.
  picMem.Paint = [] { modGraph::GraphRepaint(modGraph::MemGraph); };
  picMemOs.Paint = [] { modGraph::GraphRepaint(modGraph::MemOsGraph); };
  picSwp.Paint = [] { modGraph::GraphRepaint(modGraph::SwpGraph); };
  picStat.Paint = [this] { status_readout::Message(picStat, StripText); };
}

void frmQuarnGL::Form_Load() {
  State.StopRequested = VbFalse;
  State.HoverProc = VbFalse;
  State.HoverMem = VbFalse;
  State.HoverMemOs = VbFalse;
  State.HoverSwp = VbFalse;
  State.Recording = VbFalse;
  State.Paused = VbFalse;
  picStat.SetBackColor(0xCCCCCC);

  imgMin.Move(6570, 151, 195, 195);
  imgExt.Move(6790, 151, 195, 195);
  imgRec.Move(5980, 3696, 315, 195);
  imgPas.Move(6330, 3696, 315, 195);
  imgStp.Move(6680, 3696, 315, 195);
  ShowPicture(imgMin, imgMinUp);
  ShowPicture(imgExt, imgExtUp);
  ShowPicture(imgRec, imgRecUp);
  ShowPicture(imgPas, imgPasUp);
  ShowPicture(imgStp, imgStpUp);
  picProc.Move(340, 540, 3080, 1160);
  picMemOs.Move(340, 2140, 3080, 1160);
  picMem.Move(3640, 540, 3080, 1160);
  picSwp.Move(3640, 2140, 3080, 1160);
  picStat.Move(1360, 3720, 3420, 150);

  modGraph::GraphAttach(modGraph::ProcGraph, picProc);
  modGraph::GraphAttach(modGraph::MemGraph, picMem);
  modGraph::GraphAttach(modGraph::MemOsGraph, picMemOs);
  modGraph::GraphAttach(modGraph::SwpGraph, picSwp);
}

void frmQuarnGL::StartStat() {
  modApi::PerfStart();
  State.ProcX = State.MemX = State.MemOsX = State.SwpX = 0;
  State.ProcY = State.MemY = State.MemOsY = State.SwpY = kPenStartY;
  modGraph::GraphReset(modGraph::ProcGraph);
  modGraph::GraphReset(modGraph::MemGraph);
  modGraph::GraphReset(modGraph::MemOsGraph);
  modGraph::GraphReset(modGraph::SwpGraph);

  for (;;) {
    const float t = platform::Timer();
    const float d = std::fabs(State.LastSampleTime - t);
    if (d >= kSampleInterval) {
      SampleTick();
      State.LastSampleTime = platform::Timer();
    } else {
      StepTick();
    }
    modGraph::GraphFade(modGraph::ProcGraph);
    modGraph::GraphFade(modGraph::MemGraph);
    modGraph::GraphFade(modGraph::MemOsGraph);
    modGraph::GraphFade(modGraph::SwpGraph);
    platform::Sleep(kPause);
    platform::DoEvents();
    if (State.StopRequested == VbTrue) break;
  }
}

void frmQuarnGL::PenWrap() {
  struct Plot {
    platform::PictureBox& Box;
    int32_t& X;
    modGraph::TrailGraph& Graph;
  };
  for (Plot p : {Plot{picProc, State.ProcX, modGraph::ProcGraph}, Plot{picMem, State.MemX, modGraph::MemGraph},
                 Plot{picMemOs, State.MemOsX, modGraph::MemOsGraph}, Plot{picSwp, State.SwpX, modGraph::SwpGraph}}) {
    if (p.X >= kWrapAt) {
      p.Box.Cls();
      p.X = 0;
      modGraph::GraphReset(p.Graph);
    }
  }
}

void frmQuarnGL::AddPoints() {
  modGraph::GraphAddPoint(modGraph::ProcGraph, State.ProcX, State.ProcY);
  modGraph::GraphAddPoint(modGraph::MemGraph, State.MemX, State.MemY);
  modGraph::GraphAddPoint(modGraph::MemOsGraph, State.MemOsX, State.MemOsY);
  modGraph::GraphAddPoint(modGraph::SwpGraph, State.SwpX, State.SwpY);
}

void frmQuarnGL::SampleTick() {
  using modVars::SystemStats;
  modApi::SampleStats();
  PenWrap();
  State.ProcX += kPenStep;
  State.ProcY = PenHeight(kCpuBaseline, SystemStats.CpuUsage);
  State.MemX += kPenStep;
  State.MemY = PenHeight(kMemBaseline, SystemStats.MemFreePct);
  State.MemOsX += kPenStep;
  State.MemOsY = PenHeight(kMemBaseline, SystemStats.MemOsPct);
  State.SwpX += kPenStep;
  State.SwpY = PenHeight(kMemBaseline, SystemStats.SwapPct);
  AddPoints();
  LogHook();
  HoverRefresh();
}

void frmQuarnGL::StepTick() {
  PenWrap();
  State.ProcX += kPenStep;
  State.MemX += kPenStep;
  State.MemOsX += kPenStep;
  State.SwpX += kPenStep;
  AddPoints();
  HoverRefresh();
}

void frmQuarnGL::HoverRefresh() {
  if (State.HoverProc == VbTrue) ShowStat(1);
  if (State.HoverMem == VbTrue) ShowStat(2);
  if (State.HoverMemOs == VbTrue) ShowStat(3);
  if (State.HoverSwp == VbTrue) ShowStat(4);
}

void frmQuarnGL::DragWindow() {
  platform::ReleaseCapture();
  DragMove();
}

void frmQuarnGL::Form_MouseDown(const platform::MouseArgs& a) {
  ClearStrip();
  if (a.Button == 1) DragWindow();
}

void frmQuarnGL::Form_QueryUnload() { Unload(); }

void frmQuarnGL::Form_Unload() {
  modApi::PerfStop();
  platform::FileClose(1);
  // The window object stays until the process ends, which follows at once.
  platform::EndProcess();
}
