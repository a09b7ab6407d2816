/*
 * Decides when a full-screen window's observed place and size call for a request back to its
 * display's corner, and measures how far a window manager's answer misses the place asked for.
 * Begin starts a session. Each observed picture goes to Moved, and Due is polled. When either
 * returns true, the caller takes Target, makes the request and reports Asked with the frame depth.
 * That arms the next Moved to compare the new place with what was asked.
 */
#include "platform/window/window_corner_keeper.h"

#include <algorithm>
#include <cstdlib>

namespace plat::window::internal {
namespace {

// X places windows at 16-bit coordinates; places and shifts are held to them.
int32_t Coordinate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A miss is the manager's way only when its size is no larger than the depth's on that axis, in
// either sign. For example, depth 4 accepts misses from -4 to 4.
bool Within(int64_t miss, int32_t depth) { return std::llabs(miss) <= std::llabs(int64_t{depth}); }

}  // namespace

void CornerKeeper::Begin(Rect display, uint64_t now) {
  *this = CornerKeeper{};
  active_ = true;
  display_ = display;
  at_ = display;
  last_request_ = now;
}

bool CornerKeeper::Moved(Rect at, uint64_t now) {
  if (!active_) return false;
  last_move_ = now;
  at_ = at;
  if (answer_pending_) {
    answer_pending_ = false;
    const int64_t mx = int64_t{at.left} - asked_.x, my = int64_t{at.top} - asked_.y;
    // Target subtracts this shift. Asked at x 0 and landing at x 4 gives shift 4, so the next
    // request asks for x -4.
    if (Within(mx, depth_.x) && Within(my, depth_.y)) shift_ = Point{Coordinate(mx), Coordinate(my)};
  }
  if (at == display_) {
    held_ = false;
    return false;
  }
  if (now - last_request_ > kAnswerSpan) {
    exchange_requests_ = 0;
    reasserted_ = false;
  }
  if (exchange_requests_ < kExchangeRequests) return Ask(now);
  held_ = !reasserted_;
  return false;
}

bool CornerKeeper::Due(uint64_t now) {
  if (answer_pending_ && !(at_ == display_) && now - last_request_ > kAnswerWait &&
      exchange_requests_ < kExchangeRequests) {
    answer_pending_ = false;
    shift_ = Point{};
    return Ask(now);
  }
  if (!held_ || now - last_move_ < kAnswerSpan) return false;
  held_ = false;
  reasserted_ = true;
  // This leaves exactly two requests: the reassertion and one retry should its answer miss.
  exchange_requests_ = kExchangeRequests - 2;
  return Ask(now);
}

Rect CornerKeeper::Target() const {
  const int32_t x = Coordinate(int64_t{display_.left} - shift_.x), y = Coordinate(int64_t{display_.top} - shift_.y);
  return Rect{x, y, x + (display_.right - display_.left), y + (display_.bottom - display_.top)};
}

void CornerKeeper::Asked(Point depth) {
  const Rect target = Target();
  asked_ = Point{target.left, target.top};
  depth_ = depth;
  answer_pending_ = true;
}

bool CornerKeeper::Ask(uint64_t now) {
  last_request_ = now;
  ++exchange_requests_;
  return true;
}

}  // namespace plat::window::internal
