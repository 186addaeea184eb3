#include "graph/modGraph.h"

#include <cstdlib>

#include "platform/Platform.h"
#include "platform/Toolkit.h"

namespace modGraph {

TrailGraph ProcGraph;
TrailGraph MemGraph;
TrailGraph MemOsGraph;
TrailGraph SwpGraph;

namespace {

constexpr int16_t kSlots = 121;
constexpr int16_t kMaxPoints = 120;
constexpr int32_t kDay = 86400;
constexpr int32_t kBlack = 0x000000;

enum class Channel { None, Red, Green, Blue };

struct Binding {
  TrailGraph* Graph;
  int32_t BaseColor;
  Channel Fades[2];  // lowered in this order on every fading pass
  platform::PictureBox* Box;
};

Binding gBindings[] = {
    {&ProcGraph, 0x0000FF, {Channel::Red, Channel::None}, nullptr},
    {&MemGraph, 0xFFFF00, {Channel::Green, Channel::Blue}, nullptr},
    {&MemOsGraph, 0x00FF00, {Channel::Green, Channel::None}, nullptr},
    {&SwpGraph, 0xFF0000, {Channel::Blue, Channel::None}, nullptr},
};

// Position in the fade pass, shared by the four graphs; passes never overlap.
int16_t FadeK;

Binding& BindingOf(const TrailGraph& graph) {
  for (Binding& b : gBindings)
    if (b.Graph == &graph) return b;
  std::abort();  // only the four module graphs exist
}

// Index sums are 16-bit and never exceed 240, so a plain remainder wraps them.
int16_t Slot(int sum) { return static_cast<int16_t>(static_cast<int16_t>(sum) % kSlots); }

// Whole seconds since the point was added, rounded half to even; the added
// day keeps ages right across midnight.
int32_t AgeOf(const TrailPoint& p) {
  const double s = static_cast<double>(platform::Timer()) - static_cast<double>(p.Time) + kDay;
  return platform::RoundToInt32(s) % kDay;
}

int32_t ChannelValue(int32_t c, Channel ch) {
  switch (ch) {
    case Channel::Red: return c % 256;
    case Channel::Green: return (c % 65536) / 256;
    case Channel::Blue: return c / 65536;
    case Channel::None: break;
  }
  return 0;
}

int32_t ChannelUnit(Channel ch) {
  switch (ch) {
    case Channel::Red: return 0x1;
    case Channel::Green: return 0x100;
    case Channel::Blue: return 0x10000;
    case Channel::None: break;
  }
  return 0;
}

// A channel stops at 5 rather than 0, so it never borrows from its neighbour.
void FadeColor(const Binding& b, int32_t& c) {
  for (Channel ch : b.Fades)
    if (ChannelValue(c, ch) > 10) c -= 10 * ChannelUnit(ch);
}

void DrawSegment(const Binding& b, const TrailPoint& newer, const TrailPoint& older, int32_t colour) {
  if (b.Box)
    b.Box->Line(static_cast<float>(newer.X), static_cast<float>(newer.Y), static_cast<float>(older.X),
                static_cast<float>(older.Y), colour);
}

void FadePass(TrailGraph& graph, const Binding& b) {
  const int16_t n = graph.Count;
  const int16_t h = graph.Head;
  for (FadeK = 2; FadeK <= n; ++FadeK) {
    TrailPoint& cur = graph.Points[Slot(h + FadeK - 1)];
    const TrailPoint& prev = graph.Points[Slot(h + FadeK - 2)];
    DrawSegment(b, cur, prev, cur.Color);
    if (AgeOf(cur) == 0) continue;
    if (AgeOf(cur) > 3) {
      graph.Head = Slot(graph.Head + 1);
      --graph.Count;
      DrawSegment(b, cur, prev, kBlack);
    } else {
      FadeColor(b, cur.Color);
      DrawSegment(b, cur, prev, cur.Color);
    }
  }
  // A lone point left over by expiry has no segment to fade out with.
  if (graph.Count < 2 && graph.Count < n) graph.Count = 0;
}

}  // namespace

void GraphAttach(TrailGraph& graph, platform::PictureBox& box) { BindingOf(graph).Box = &box; }

void GraphReset(TrailGraph& graph) {
  graph.Head = 0;
  graph.Count = 0;
  graph.Color = BindingOf(graph).BaseColor;
}

void GraphAddPoint(TrailGraph& graph, int32_t X, int32_t Y) {
  const Binding& b = BindingOf(graph);
  while (graph.Count >= kMaxPoints) FadePass(graph, b);
  TrailPoint& p = graph.Points[Slot(graph.Head + graph.Count)];
  p.X = X;
  p.Y = Y;
  p.Color = graph.Color;
  p.Time = platform::Timer();
  // The first segment of a fresh trail is left to the next fade pass.
  if (graph.Count > 1) DrawSegment(b, p, graph.Points[Slot(graph.Head + graph.Count - 1)], p.Color);
  ++graph.Count;
}

void GraphFade(TrailGraph& graph) { FadePass(graph, BindingOf(graph)); }

// A pass leaves each live segment in its colour over the older ones, and
// black wherever no live segment lies: expired ones were erased in order,
// oldest first, before any live one was drawn again.
void GraphRepaint(TrailGraph& graph) {
  const Binding& b = BindingOf(graph);
  if (!b.Box) return;
  b.Box->Cls();
  for (int16_t j = 1; j < graph.Count; ++j) {
    const TrailPoint& cur = graph.Points[Slot(graph.Head + j)];
    DrawSegment(b, cur, graph.Points[Slot(graph.Head + j - 1)], cur.Color);
  }
}

}  // namespace modGraph
