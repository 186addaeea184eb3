/*
 * Formats the last sample's figures as text and draws one line in a picture box. Strip sends its
 * text through Message and remembers it for repainting. Its pinned flag decides which of the
 * blanking calls take effect.
 */
#include "status/StatusReadout.h"

#include "platform/Platform.h"
#include "stats/modVars.h"

namespace status_readout {

// 1023 bytes give 0 and 2047 give 1.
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

// All four bounds are exclusive: x = 190 is outside.
bool InHoverZone(float x, float y) { return x > 190.0f && x < 3390.0f && y > 100.0f && y < 1560.0f; }

void Message(platform::PictureBox& strip, const std::string& text) {
  strip.Cls();
  strip.CurrentX = 10;  // the text starts a little right of the edge and above the top
  strip.CurrentY = -10;
  if (!text.empty()) strip.Print(text);
}

void Strip::Print(const std::string& text) {
  text_ = text;
  Message(box_, text);
}

void Strip::Pin(const std::string& message) {
  Print(message);
  pinned_ = true;
}

// The text stays on the strip; only the next Clear or Print replaces it.
void Strip::Unpin() { pinned_ = false; }

void Strip::Clear() {
  if (!pinned_) Print({});
}

void Strip::DropMessage() {
  if (!pinned_) return;
  pinned_ = false;
  Print({});
}

}  // namespace status_readout
