#include "platform/window/window_corner_keeper.h"

#include <algorithm>

namespace plat::window::internal {
namespace {

// X places windows at 16-bit coordinates; a request is held to them.
int32_t Coordinate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

void CornerKeeper::Begin(Point corner, uint64_t now) {
  *this = CornerKeeper{};
  active_ = true;
  corner_ = corner;
  asked_ = corner;
  answer_pending_ = true;
  last_request_ = now;
}

std::optional<Point> CornerKeeper::Moved(Point at, uint64_t now) {
  if (!active_) return std::nullopt;
  last_move_ = now;
  if (answer_pending_) {
    offset_ = Point{Coordinate(int64_t{at.x} - asked_.x), Coordinate(int64_t{at.y} - asked_.y)};
    answer_pending_ = false;
  }
  if (at == corner_) {
    held_ = false;
    return std::nullopt;
  }
  if (now - last_request_ > kAnswerSpan) {
    exchange_requests_ = 0;
    reasserted_ = false;
  }
  if (exchange_requests_ < kExchangeRequests) return Ask(now);
  held_ = !reasserted_;
  return std::nullopt;
}

std::optional<Point> CornerKeeper::Due(uint64_t now) {
  if (!held_ || now - last_move_ < kAnswerSpan) return std::nullopt;
  held_ = false;
  reasserted_ = true;
  exchange_requests_ = kExchangeRequests - 2;
  return Ask(now);
}

std::optional<Point> CornerKeeper::Ask(uint64_t now) {
  asked_ = Point{Coordinate(int64_t{corner_.x} - offset_.x), Coordinate(int64_t{corner_.y} - offset_.y)};
  answer_pending_ = true;
  last_request_ = now;
  ++exchange_requests_;
  return asked_;
}

}  // namespace plat::window::internal
