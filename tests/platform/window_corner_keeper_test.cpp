// The full-screen corner keeper against a simulated X server and window manager, on a
// millisecond clock of the test's own: moves from outside one by one and in bursts, slow
// answers, and managers that place the window again however it is asked.
#include "platform/window/window_corner_keeper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace plat::window {
void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
}  // namespace plat::window

namespace {

namespace pw = plat::window;
using pw::Point;
using pw::internal::CornerKeeper;

Point Plus(Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; }

constexpr Point kCorner{0, 0};
// How deep a window lies in a twm-like frame: a 2-pixel border and a 21-pixel title bar.
constexpr Point kFrameDepth{2, 23};

// A server whose manager answers a request to put the window at `request` (where its
// frame's outer corner is to go, the window `depth` inside it) `latency` ms later with the
// places the picture goes to, in turn; the program sees only changes of place, as SDL
// reports them, and looks for due requests once per 16 ms frame.
struct Desk {
  CornerKeeper keeper;
  Point depth;
  std::function<std::vector<Point>(Point)> manager;
  uint64_t latency = 1;
  uint64_t now = 1000;
  Point at{-1, -1};
  std::vector<std::pair<uint64_t, Point>> coming;  // (time, place)
  int requests = 0;
  uint64_t last_request = 0;

  // A manager that puts the picture `miss` off from where the request meant it to be.
  Desk(Point frame_depth, Point miss) : depth(frame_depth) {
    manager = [this, miss](Point request) { return std::vector<Point>{Plus(Plus(request, depth), miss)}; };
  }
  void Request(Point request) {
    for (Point p : manager(request)) coming.emplace_back(now + latency, p);
  }
  // As the program asks: the picture's place less the depth.
  void Ask(bool ask) {
    if (!ask) return;
    ++requests;
    last_request = now;
    const Point target = keeper.Target();
    keeper.Asked(depth);
    Request(Point{target.x - depth.x, target.y - depth.y});
  }
  void Seen(Point p) {
    if (p == at) return;
    at = p;
    Ask(keeper.Moved(p, now));
  }
  // Full screen begins: the window asked for the corner as SDL does, without the depth.
  void Begin() {
    keeper.Begin(kCorner, now);
    Request(kCorner);
  }
  void Run(uint64_t ms) {
    for (const uint64_t end = now + ms; now < end; ++now) {
      while (!coming.empty() && coming.front().first <= now) {
        const Point p = coming.front().second;
        coming.erase(coming.begin());
        Seen(p);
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

// Twelve moves from outside, each once the window is back (as a player's), then twelve
// 20 ms apart (as a script's): the window ends at the corner every time.
TEST(CornerKeeperTest, EveryMoveFromOutsideEndsAtTheCorner) {
  for (const Case& c : kServers) {
    SCOPED_TRACE(c.name);
    Desk desk(c.depth, c.miss);
    desk.latency = c.latency;
    desk.Begin();
    desk.Run(2000);
    ASSERT_EQ(desk.at, kCorner);
    for (int move = 1; move <= 12; ++move) {
      const int before = desk.requests;
      desk.Seen(Point{7 * move, -5 * move});
      desk.Run(1000);
      EXPECT_EQ(desk.at, kCorner) << "move " << move;
      // The first may show how the manager places the window, with one more request.
      const int asked = desk.requests - before;
      EXPECT_TRUE(asked == 1 || (move == 1 && asked == 2)) << "move " << move << ": " << asked << " requests";
    }
    for (int move = 1; move <= 12; ++move) {
      desk.Seen(Point{11 * move, 9 * move});
      desk.Run(20);
    }
    desk.Run(2000);
    EXPECT_EQ(desk.at, kCorner) << "after the burst";
  }
}

// A move from outside that comes between a request and its answer, far off or within the
// frame's depth of the corner, does not throw later requests off for good.
TEST(CornerKeeperTest, AMoveBetweenARequestAndItsAnswerIsPutRight) {
  for (const Point between : {Point{-25, 60}, Point{1, -3}}) {
    Desk desk(kFrameDepth, Point{-2, -2});
    desk.latency = 50;
    desk.Begin();
    desk.Run(2000);
    desk.Seen(Point{40, 30});
    desk.Run(10);
    desk.Seen(between);
    desk.Run(3000);
    EXPECT_EQ(desk.at, kCorner) << between.x << ", " << between.y;
    desk.Seen(Point{70, 20});
    desk.Run(1000);
    EXPECT_EQ(desk.at, kCorner) << between.x << ", " << between.y;
  }
}

// Managers that place the window again whenever they are asked: one answers with places
// of its own in turn, one grants the corner and then moves the window away at once, one
// puts it near the corner and then away. After a move from outside the program asks a few times
// (at most eight) and then no more, the window where the manager left it; the next move
// from outside, long after, is answered again, as few times.
TEST(CornerKeeperTest, AManagerThatPlacesTheWindowAgainCannotKeepAnExchangeGoing) {
  int turn = 0;
  const std::function<std::vector<Point>(Point)> managers[] = {
      [&](Point) {
        return std::vector<Point>{Point{30 + 10 * (++turn % 2), 20}};
      },
      [&](Point request) {
        return std::vector<Point>{Plus(request, kFrameDepth), Point{30 + 10 * (++turn % 2), 20}};
      },
      [&](Point request) {
        return std::vector<Point>{Plus(request, Point{0, 21}), Point{30, 20 + 10 * (++turn % 2)}};
      },
  };
  for (const auto& manager : managers) {
    SCOPED_TRACE(&manager - managers);
    Desk desk(kFrameDepth, Point{0, 0});
    desk.latency = 5;
    desk.Begin();
    desk.Run(2000);
    ASSERT_EQ(desk.at, kCorner);
    desk.manager = manager;
    for (int move = 1; move <= 3; ++move) {
      const int before = desk.requests;
      desk.Seen(Point{50 + move, 40});
      desk.Run(60000);
      EXPECT_GE(desk.requests - before, 1) << "move " << move;
      EXPECT_LE(desk.requests - before, 8) << "move " << move;
      EXPECT_LT(desk.last_request, desk.now - 59000) << "move " << move << ": the exchange went on";
    }
  }
}

// Out of full screen nothing is asked; back in it the keeper starts afresh, on the corner
// of the display the window is on.
TEST(CornerKeeperTest, AsksNothingOutOfFullScreen) {
  CornerKeeper keeper;
  EXPECT_FALSE(keeper.Moved(Point{10, 10}, 100));
  EXPECT_FALSE(keeper.Due(10000));
  keeper.Begin(Point{0, 0}, 200);
  keeper.End();
  EXPECT_FALSE(keeper.Moved(Point{10, 10}, 300));
  keeper.Begin(Point{640, 0}, 400);
  EXPECT_FALSE(keeper.Moved(Point{640, 0}, 401));
  EXPECT_TRUE(keeper.Moved(Point{700, 50}, 2000));
  EXPECT_EQ(keeper.Target(), (Point{640, 0}));
}

}  // namespace
