// Keeps a full-screen window at its display's corner against moves from outside, without
// an endless exchange of moves with a window manager that places the window again.
//
// Each move away from the corner is answered by one request for the corner. The first move
// seen after a request is its answer: a manager that frames the window puts it off by the
// same amount whatever was asked (the frame's corner where the window's was meant), so the
// next request is shifted by how far that answer was from what was asked.
//
// A move that comes within kAnswerSpan of the last request may be the manager's answer to
// it, so it belongs to that request's exchange; an exchange gets at most kExchangeRequests
// requests at once. When it has had them, the window is left alone until nothing has moved
// it for kAnswerSpan, and then asked for the corner once more (with one correction of that
// answer). After that the exchange gets nothing more: only a move that comes later than
// kAnswerSpan after the last request, which no answer to it is, starts a new one. So every
// move the game did not provoke is answered by at most kExchangeRequests + 2 requests, and
// a manager that places the window again whenever it is asked cannot keep moves going.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/window/window.h"

namespace plat::window::internal {

class CornerKeeper {
 public:
  static constexpr uint64_t kAnswerSpan = 250;  // ms
  static constexpr int kExchangeRequests = 6;

  // Full screen began at `now`, the window asked to be at `corner`; the next move seen is
  // taken as the answer to that.
  void Begin(Point corner, uint64_t now);
  // Full screen ended: nothing more is asked.
  void End() { *this = CornerKeeper{}; }
  // The window's picture was seen at `at`: the place to ask the server for now, if any.
  std::optional<Point> Moved(Point at, uint64_t now);
  // Called now and then: the request held back until the moves stopped, when it is due.
  std::optional<Point> Due(uint64_t now);

 private:
  std::optional<Point> Ask(uint64_t now);

  bool active_ = false;
  Point corner_;
  Point offset_;  // where the manager puts the window against where it was asked to
  Point asked_;
  bool answer_pending_ = false;
  int exchange_requests_ = 0;
  bool held_ = false;        // off the corner, one request owed once the moves stop
  bool reasserted_ = false;  // that request was made in this exchange
  uint64_t last_request_ = 0, last_move_ = 0;
};

}  // namespace plat::window::internal
