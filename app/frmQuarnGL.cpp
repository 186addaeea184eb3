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
    if (a.Button == 1) skin::DragWindow(*this);
  };
  imgMin.MouseDown = [this](const MouseArgs&) { skin::ShowDown(btnMin); };
  imgMin.MouseMove = [this](const MouseArgs&) { skin::ShowUp(btnMin); };
  imgMin.Click = [this] {
    skin::ShowUp(btnMin);
    Minimise();
  };
  imgExt.Click = [this] {
    State.StopRequested = VbTrue;
    Unload();
  };
  for (const skin::Button* b : {&btnExt, &btnRec, &btnPas, &btnStp}) skin::BindPressSwaps(*b);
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
  picStat.Paint = [this] { StatusStrip.Repaint(); };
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

  skin::LayOutButtons({&btnMin, &btnExt, &btnRec, &btnPas, &btnStp});
  skin::Put(picProc, skin::kProcPlot);
  skin::Put(picMemOs, skin::kMemOsPlot);
  skin::Put(picMem, skin::kMemPlot);
  skin::Put(picSwp, skin::kSwpPlot);
  skin::Put(picStat, skin::kStrip);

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

void frmQuarnGL::ShowStat(uint8_t code) { StatusStrip.Print(status_readout::ReadoutText(code)); }

void frmQuarnGL::PlotMouseMove(uint8_t code, const platform::MouseArgs& a) {
  if (!status_readout::InHoverZone(a.X, a.Y)) return;
  StatusStrip.Unpin();
  ShowStat(code);
  State.HoverProc = code == 1 ? VbTrue : VbFalse;
  State.HoverMem = code == 2 ? VbTrue : VbFalse;
  State.HoverMemOs = code == 3 ? VbTrue : VbFalse;
  State.HoverSwp = code == 4 ? VbTrue : VbFalse;
}

void frmQuarnGL::ClearReadout() {
  StatusStrip.Clear();
  State.HoverProc = VbFalse;
  State.HoverMem = VbFalse;
  State.HoverMemOs = VbFalse;
  State.HoverSwp = VbFalse;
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
  StatusStrip.Clear();
  if (a.Button == 1) skin::DragWindow(*this);
}

void frmQuarnGL::Form_QueryUnload() { Unload(); }

void frmQuarnGL::Form_Unload() {
  modApi::PerfStop();
  platform::FileClose(1);
  // The window object stays until the process ends, which follows at once.
  platform::EndProcess();
}
