#include "status/StatusReadout.h"

#include "app/frmQuarnGL.h"
#include "platform/Platform.h"
#include "stats/modVars.h"

namespace status_readout {

std::string Kilobytes(int64_t bytes) { return platform::FormatNumber(bytes / 1024); }

std::string ReadoutText(uint8_t code) {
  using modVars::SystemStats;
  switch (code) {
    case 1: return "Использование процессора: " + std::to_string(SystemStats.CpuUsage) + "%";
    case 2: return "Свободно физической памяти: " + Kilobytes(SystemStats.MemFree) + " Кбайт";
    case 3: return "Память, используемая ОС: " + Kilobytes(SystemStats.MemOs) + " Кбайт";
    case 4: return "Размер файла подкачки: " + Kilobytes(SystemStats.SwapSize) + " Кбайт";
    default: return {};
  }
}

bool InHoverZone(float x, float y) { return x > 190.0f && x < 3390.0f && y > 100.0f && y < 1560.0f; }

void Message(platform::PictureBox& strip, const std::string& text) {
  strip.Cls();
  strip.CurrentX = 10;  // the text starts a little right of the edge and above the top
  strip.CurrentY = -10;
  if (!text.empty()) strip.Print(text);
}

}  // namespace status_readout

void frmQuarnGL::ShowStat(uint8_t code) { StripMessage(status_readout::ReadoutText(code)); }

void frmQuarnGL::StripMessage(const std::string& text) {
  StripText = text;
  status_readout::Message(picStat, text);
}

void frmQuarnGL::PlotMouseMove(uint8_t code, const platform::MouseArgs& a) {
  if (!status_readout::InHoverZone(a.X, a.Y)) return;
  MessageShown = false;
  ShowStat(code);
  State.HoverProc = code == 1 ? VbTrue : VbFalse;
  State.HoverMem = code == 2 ? VbTrue : VbFalse;
  State.HoverMemOs = code == 3 ? VbTrue : VbFalse;
  State.HoverSwp = code == 4 ? VbTrue : VbFalse;
}

void frmQuarnGL::ClearStrip() {
  if (!MessageShown) StripMessage({});
}

void frmQuarnGL::DropMessage() {
  if (!MessageShown) return;
  MessageShown = false;
  StripMessage({});
}

void frmQuarnGL::ClearReadout() {
  ClearStrip();
  State.HoverProc = VbFalse;
  State.HoverMem = VbFalse;
  State.HoverMemOs = VbFalse;
  State.HoverSwp = VbFalse;
}
