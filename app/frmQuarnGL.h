// The main window: its controls, its state record and the monitoring loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "graph/modGraph.h"
#include "log/ActivityLog.h"
#include "platform/Toolkit.h"
#include "skin/Buttons.h"
#include "stats/MonitorState.h"
#include "status/StatusReadout.h"

class frmQuarnGL : public platform::Form {
 public:
  frmQuarnGL();

  // Runs the monitoring loop until StopRequested is True at the end of an iteration.
  void StartStat();
  // Prints readout 1 (CPU), 2 (free memory), 3 (memory the system holds) or
  // 4 (swap) in the status strip; any other code leaves it blank.
  void ShowStat(uint8_t code);

  MonitorState State{};

  // Controls in z-order, bottom first. The label and the images always lie
  // below the picture boxes.
  platform::Label lblMoveF{*this};
  platform::Image imgDesk{*this};
  platform::Image imgMin{*this};
  platform::Image imgExt{*this};
  platform::Image imgRec{*this};
  platform::Image imgPas{*this};
  platform::Image imgStp{*this};
  // Hidden stores of the pictures.
  platform::Image imgSkin{*this}, imgMask{*this};
  platform::Image imgMinUp{*this}, imgMinDn{*this}, imgExtUp{*this}, imgExtDn{*this};
  platform::Image imgRecUp{*this}, imgRecDn{*this}, imgRecBg{*this};
  platform::Image imgPasUp{*this}, imgPasDn{*this}, imgPasBg{*this};
  platform::Image imgStpUp{*this}, imgStpDn{*this};

  platform::PictureBox picProc{*this};
  platform::PictureBox picMem{*this};
  platform::PictureBox picMemOs{*this};
  platform::PictureBox picSwp{*this};
  platform::PictureBox picStat{*this};
  platform::PictureBox picMask{*this};

 private:
  const skin::Button btnMin{imgMin, imgMinUp, imgMinDn, nullptr, skin::kMinimise};
  const skin::Button btnExt{imgExt, imgExtUp, imgExtDn, nullptr, skin::kClose};
  const skin::Button btnRec{imgRec, imgRecUp, imgRecDn, &imgRecBg, skin::kRecord};
  const skin::Button btnPas{imgPas, imgPasUp, imgPasDn, &imgPasBg, skin::kPause};
  const skin::Button btnStp{imgStp, imgStpUp, imgStpDn, nullptr, skin::kStop};
  const activity_log::RecordButtons RecordButtons{btnRec, btnPas};

  // One of the four plots: its box and place, its pen in State, its graph,
  // the baseline its pen height counts down from, the percentage it plots,
  // its readout code and its hover flag in State. The boxes that retain
  // their drawing paint it again from the graph.
  struct Plot {
    platform::PictureBox& Box;
    const skin::Place& At;
    int32_t& X;
    int32_t& Y;
    modGraph::TrailGraph& Graph;
    double Baseline;
    const int32_t& Percent;
    uint8_t Code;
    int16_t& Hover;
    bool Retained;
  };
  const std::array<Plot, 4> Plots;

  void SampleTick();
  void StepTick();
  void PenWrap();
  void AddPoints();
  void HoverRefresh();

  // The activity log.
  void LogHook();
  void LogFailed(const activity_log::Failure& failure);  // shows why a recording ended, if it did
  void imgRec_Click();
  void imgPas_Click();
  void imgStp_Click();

  // The status readout.
  void PlotMouseMove(uint8_t code, const platform::MouseArgs& a);
  void ClearReadout();  // the strip, unless it holds a message, and every hover flag
  status_readout::Strip StatusStrip{picStat};

  void Form_Load() override;
  void Form_QueryUnload() override;
  void Form_Unload() override;
  void Form_MouseDown(const platform::MouseArgs& a);
  void BindHandlers();
};

// The main window, created and loaded on first use.
frmQuarnGL& QuarnGL();
