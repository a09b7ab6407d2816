// The full-screen corner keeper against a simulated X server and window manager, on a
// millisecond clock of the test's own: moves and resizes from outside one by one and in
// bursts, slow answers, and managers that place or size the window again however it is
// asked.
#include "platform/window/window_corner_keeper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace plat::window {
void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
void PrintTo(const Rect& r, std::ostream* out) {
  *out << (r.right - r.left) << "x" << (r.bottom - r.top) << " at (" << r.left << ", " << r.top << ")";
}
}  // namespace plat::window

namespace {

namespace pw = plat::window;
using pw::Point;
using pw::Rect;
using pw::internal::CornerKeeper;

Rect Plus(Rect r, Point b) { return Rect{r.left + b.x, r.top + b.y, r.right + b.x, r.bottom + b.y}; }

constexpr Rect kDisplay{0, 0, 640, 480};
// A picture of the display's size with its corner at (x, y), or of another size.
Rect At(int32_t x, int32_t y, int32_t width = 640, int32_t height = 480) { return Rect{x, y, x + width, y + height}; }
// How deep a window lies in a twm-like frame: a 2-pixel border and a 21-pixel title bar.
constexpr Point kFrameDepth{2, 23};

// A server whose manager answers a request to put the window at `request` (where its
// frame's outer corner is to go, the window `depth` inside it, and the window's size)
// `latency` ms later with the places and sizes the picture takes, in turn; the program sees
// only changes, as SDL reports them (a move and a resize together when both change), and
// looks for due requests once per 16 ms frame.
struct Desk {
  CornerKeeper keeper;
  Point depth;
  std::function<std::vector<Rect>(Rect)> manager;
  uint64_t latency = 1;
  uint64_t now = 1000;
  Rect at{-1, -1, -1, -1};
  std::vector<std::pair<uint64_t, Rect>> coming;  // (time, place and size)
  int requests = 0;
  uint64_t last_request = 0;

  // A manager that puts the picture `miss` off from where the request meant it to be, at
  // the size asked for.
  Desk(Point frame_depth, Point miss) : depth(frame_depth) {
    manager = [this, miss](Rect request) { return std::vector<Rect>{Plus(Plus(request, depth), miss)}; };
  }
  void Request(Rect request) {
    for (Rect r : manager(request)) coming.emplace_back(now + latency, r);
  }
  // As the program asks: the picture's place less the depth, at the picture's size.
  void Ask(bool ask) {
    if (!ask) return;
    ++requests;
    last_request = now;
    const Rect target = keeper.Target();
    keeper.Asked(depth);
    Request(Plus(target, Point{-depth.x, -depth.y}));
  }
  void Seen(Rect r) {
    if (r == at) return;
    at = r;
    Ask(keeper.Moved(r, now));
  }
  // Full screen begins: the window asked for the display as SDL does, without the depth.
  void Begin() {
    keeper.Begin(kDisplay, now);
    Request(kDisplay);
  }
  void Run(uint64_t ms) {
    for (const uint64_t end = now + ms; now < end; ++now) {
      while (!coming.empty() && coming.front().first <= now) {
        const Rect r = coming.front().second;
        coming.erase(coming.begin());
        Seen(r);
      }
      if (now % 16 == 0) Ask(keeper.Due(now));
    }
  }
};

struct Case {
  const char* name;
  Point depth, miss;
  uint64_t latency;
};

const Case kServers[] = {
    {"bare", {0, 0}, {0, 0}, 1},
    {"the frame's outer corner where asked", kFrameDepth, {0, 0}, 1},
    {"twm: the frame's corner inside its border where asked", kFrameDepth, {-2, -2}, 1},
    {"twm answering late", kFrameDepth, {-2, -2}, 400},
    {"the window's own corner where asked", kFrameDepth, {-2, -23}, 30},
};

// Changes from outside, each once the window is back (as a player's): twelve moves, then
// resizes, smaller and larger than the display, alone and with a move; then twelve moves
// and resizes 20 ms apart (as a script's). The window ends covering the display every
// time, each change answered by one request.
TEST(CornerKeeperTest, EveryMoveOrResizeFromOutsideEndsCoveringTheDisplay) {
  std::vector<Rect> changes;
  for (int move = 1; move <= 12; ++move) changes.push_back(At(7 * move, -5 * move));
  for (const Rect r : {At(0, 0, 500, 400), At(0, 0, 1200, 900), At(0, 0, 640, 300), At(200, 150, 500, 400),
                       At(-40, -30, 1200, 900), At(0, 0, 1, 1)}) {
    changes.push_back(r);
  }
  for (const Case& c : kServers) {
    SCOPED_TRACE(c.name);
    Desk desk(c.depth, c.miss);
    desk.latency = c.latency;
    desk.Begin();
    desk.Run(2000);
    ASSERT_EQ(desk.at, kDisplay);
    for (size_t i = 0; i < changes.size(); ++i) {
      SCOPED_TRACE(testing::PrintToString(changes[i]));
      const int before = desk.requests;
      desk.Seen(changes[i]);
      desk.Run(1000);
      EXPECT_EQ(desk.at, kDisplay);
      // The first may show how the manager places the window, with one more request.
      const int asked = desk.requests - before;
      EXPECT_TRUE(asked == 1 || (i == 0 && asked == 2)) << asked << " requests";
    }
    for (int move = 1; move <= 12; ++move) {
      desk.Seen(move % 2 == 0 ? At(11 * move, 9 * move) : At(0, 0, 400 + 11 * move, 300 + 9 * move));
      desk.Run(20);
    }
    desk.Run(2000);
    EXPECT_EQ(desk.at, kDisplay) << "after the burst";
  }
}

// A move from outside that comes between a request and its answer, far off or within the
// frame's depth of the corner, does not throw later requests off for good.
TEST(CornerKeeperTest, AMoveBetweenARequestAndItsAnswerIsPutRight) {
  for (const Rect between : {At(-25, 60), At(1, -3), At(1, -3, 500, 400)}) {
    SCOPED_TRACE(testing::PrintToString(between));
    Desk desk(kFrameDepth, Point{-2, -2});
    desk.latency = 50;
    desk.Begin();
    desk.Run(2000);
    desk.Seen(At(40, 30));
    desk.Run(10);
    desk.Seen(between);
    desk.Run(3000);
    EXPECT_EQ(desk.at, kDisplay);
    desk.Seen(At(70, 20));
    desk.Run(1000);
    EXPECT_EQ(desk.at, kDisplay);
  }
}

// Managers that place or size the window again whenever they are asked: one answers with
// places of its own in turn, one grants the corner and then moves the window away at once,
// one puts it near the corner and then away, one grants the place with sizes of its own in
// turn, one leaves the window as it is. After a move, a resize or both from outside the
// program asks a few times (at most eight) and then no more, the window where the manager
// left it, within seconds; the next change from outside, long after, is answered again,
// as few times.
TEST(CornerKeeperTest, AManagerThatPlacesTheWindowAgainCannotKeepAnExchangeGoing) {
  int turn = 0;
  const std::function<std::vector<Rect>(Rect)> managers[] = {
      [&](Rect) { return std::vector<Rect>{At(30 + 10 * (++turn % 2), 20)}; },
      [&](Rect request) {
        return std::vector<Rect>{Plus(request, kFrameDepth), At(30 + 10 * (++turn % 2), 20)};
      },
      [&](Rect request) {
        return std::vector<Rect>{Plus(request, Point{0, 21}), At(30, 20 + 10 * (++turn % 2))};
      },
      [&](Rect request) {
        return std::vector<Rect>{
            At(request.left + kFrameDepth.x, request.top + kFrameDepth.y, 500 + 20 * (++turn % 2), 400)};
      },
      [&](Rect) { return std::vector<Rect>{}; },
  };
  for (const auto& manager : managers) {
    SCOPED_TRACE(&manager - managers);
    Desk desk(kFrameDepth, Point{0, 0});
    desk.latency = 5;
    desk.Begin();
    desk.Run(2000);
    ASSERT_EQ(desk.at, kDisplay);
    desk.manager = manager;
    for (const Rect change : {At(51, 40), At(0, 0, 450, 350), At(53, 40, 1200, 900)}) {
      SCOPED_TRACE(testing::PrintToString(change));
      const int before = desk.requests;
      desk.Seen(change);
      desk.Run(60000);
      EXPECT_GE(desk.requests - before, 1);
      EXPECT_LE(desk.requests - before, 8);
      EXPECT_LT(desk.last_request, desk.now - 50000) << "the exchange went on";
    }
  }
}

// Out of full screen nothing is asked; back in it the keeper starts afresh, on the place
// and size of the display the window is on.
TEST(CornerKeeperTest, AsksNothingOutOfFullScreen) {
  CornerKeeper keeper;
  EXPECT_FALSE(keeper.Moved(At(10, 10), 100));
  EXPECT_FALSE(keeper.Due(10000));
  keeper.Begin(kDisplay, 200);
  keeper.End();
  EXPECT_FALSE(keeper.Moved(At(10, 10), 300));
  keeper.Begin(Rect{640, 0, 1440, 600}, 400);
  EXPECT_FALSE(keeper.Moved(Rect{640, 0, 1440, 600}, 401));
  EXPECT_TRUE(keeper.Moved(Rect{700, 50, 1100, 350}, 2000));
  EXPECT_EQ(keeper.Target(), (Rect{640, 0, 1440, 600}));
}

}  // namespace
