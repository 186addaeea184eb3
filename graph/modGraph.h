// The four fading trail graphs of the main window: rings of timed points that
// draw a bright pen, darken segments older than half a second and erase those
// whose newer end is about 3.5 s old.
#pragma once

#include <cstdint>

namespace platform {
class PictureBox;
}

namespace modGraph {

struct TrailPoint {
  int32_t X;      // twips
  int32_t Y;      // twips
  int32_t Color;  // 0x00BBGGRR of the segment from this point to the one before it
  float Time;     // seconds since midnight when the point was added
};

// Live points, oldest first: Points[(Head + j) mod 121] for j = 0 .. Count - 1.
// At most 120 are live, so one slot is always free.
struct TrailGraph {
  TrailPoint Points[121];
  int16_t Count;
  int16_t Head;
  int32_t Color;  // given to every new point
};

extern TrailGraph ProcGraph;   // picProc, red
extern TrailGraph MemGraph;    // picMem, cyan
extern TrailGraph MemOsGraph;  // picMemOs, green
extern TrailGraph SwpGraph;    // picSwp, blue

// Binds one of the four graphs to the plot box it draws on.
void GraphAttach(TrailGraph& graph, platform::PictureBox& box);

// Empties the graph and gives it its base colour; draws nothing.
void GraphReset(TrailGraph& graph);

// Stores a point stamped with the clock and, from the third point of a trail
// on, draws the segment to the previous point. A full ring first waits in
// fade passes until its oldest segment expires.
void GraphAddPoint(TrailGraph& graph, int32_t X, int32_t Y);

// Redraws every live segment, darkening or erasing the aged ones.
void GraphFade(TrailGraph& graph);

// Draws the plot afresh from the ring: cleared, then every live segment,
// oldest first, in its colour. That is what the fade passes leave on it, so
// a plot whose drawing was held back shows what it would have shown.
void GraphRepaint(TrailGraph& graph);

}  // namespace modGraph
