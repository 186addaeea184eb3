// The main window: its controls, its state record and the monitoring loop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Toolkit.h"

// 16-bit booleans: True is -1, and a test for True compares with -1.
constexpr int16_t VbTrue = -1;
constexpr int16_t VbFalse = 0;

struct MonitorState {
  int16_t Recording;
  int16_t Paused;
  int16_t HoverProc;
  int16_t HoverMem;
  int16_t HoverMemOs;
  int16_t HoverSwp;
  int16_t StopRequested;
  int16_t LogActive;
  int32_t ProcX, ProcY;  // pens, twips in their plot boxes
  int32_t MemX, MemY;
  int32_t MemOsX, MemOsY;
  int32_t SwpX, SwpY;
  float LastLogTime;     // seconds since midnight
  float LastSampleTime;
};

class frmQuarnGL : public platform::Form {
 public:
  frmQuarnGL();

  // Runs the monitoring loop until StopRequested is True at the end of an iteration.
  void StartStat();
  // Prints readout 1 (CPU), 2 (free memory), 3 (memory the system holds) or
  // 4 (swap) in the status strip; any other code leaves it blank.
  void ShowStat(uint8_t code);

  MonitorState State{};

  // Controls in z-order, bottom first. The windowless ones (label, images)
  // always lie below the picture boxes.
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
  void SampleTick();
  void StepTick();
  void PenWrap();
  void AddPoints();
  void HoverRefresh();
  void DragWindow();

  // The activity log.
  void LogHook();
  void LogOpen();
  void LogFailed(const std::string& message);
  void ReleaseRecord();
  void imgRec_Click();
  void imgPas_Click();
  void imgStp_Click();

  // The status readout.
  void PlotMouseMove(uint8_t code, const platform::MouseArgs& a);
  void ClearStrip();    // blanks the strip, unless it holds a message
  void ClearReadout();  // the strip, and every hover flag
  void DropMessage();   // blanks the strip if it holds a message
  void StripMessage(const std::string& text);  // clears the strip and prints the text
  // The strip holds a message of the log's, which stays until the pointer
  // next comes into a plot's hover zone.
  bool MessageShown = false;
  std::string StripText;  // what the strip shows, for painting it again

  void Form_Load() override;
  void Form_QueryUnload() override;
  void Form_Unload() override;
  void Form_MouseDown(const platform::MouseArgs& a);
  void BindHandlers();
};

// The main window, created and loaded on first use.
frmQuarnGL& QuarnGL();
