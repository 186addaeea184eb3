// The status strip: the value behind the plot under the pointer, kept live
// by the loop, and short messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Toolkit.h"

namespace status_readout {

// A byte count as kilobytes: truncating division by 1024, digits grouped
// with the locale's separator.
std::string Kilobytes(int64_t bytes);

// The readout text for code 1 to 4 from the latest sample; empty for any other code.
std::string ReadoutText(uint8_t code);

// Whether a pointer at (x, y) twips in a plot box is in its hover zone.
bool InHoverZone(float x, float y);

// Clears the strip and prints one line at the readout's place.
void Message(platform::PictureBox& strip, const std::string& text);

// The strip's line, kept for painting it again. A message of the log's is
// pinned: it stays until the pointer next comes into a plot's hover zone.
class Strip {
 public:
  explicit Strip(platform::PictureBox& box) : box_(box) {}

  void Print(const std::string& text);  // clears the strip and prints the text
  void Pin(const std::string& message);
  void Unpin();                         // the pointer came into a hover zone
  void Clear();                         // blanks the strip, unless it holds a pinned message
  void DropMessage();                   // blanks the strip if it holds a pinned message
  void Repaint() { Message(box_, text_); }

 private:
  platform::PictureBox& box_;
  std::string text_;
  bool pinned_ = false;
};

}  // namespace status_readout
