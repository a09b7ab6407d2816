// Keeps a full-screen window at its display's corner and size against moves and resizes
// from outside, without an endless exchange of requests with a window manager that places
// or sizes the window again. A move below is any change of the window's place, size or both.
//
// Each move away from the display is answered by one request for the corner and the
// display's size, made once the move's place and size are both known. A move that
// comes within kAnswerSpan of the last request may be the manager's answer to it, so it
// belongs to that request's exchange, and an exchange gets at most kExchangeRequests
// requests as the moves come. When it has had them, the window is left alone until nothing
// has moved it for kAnswerSpan, and is then asked for the corner once more, with one more
// request should the answer to that miss. After that the exchange gets nothing: only a
// move that comes later than kAnswerSpan after the last request, which no answer to it is,
// starts a new one. So each move the program did not provoke is answered by at most
// kExchangeRequests + 2 requests, and a manager that places the window again whenever it
// is asked cannot keep moves going; a burst of moves from outside ends at the corner.
//
// Managers place a framed window differently (the frame's outer corner where the window
// asked to be, its corner inside the border, or the window's own), so the first place seen
// after a request may miss the place asked for by up to the window's depth in its frame:
// such a miss is the manager's way, and later requests are shifted by it. A place further
// off is a move from outside, which teaches nothing. A move from outside that came just
// before the answer may still be taken for it; when a request then moves nothing for
// kAnswerWait (asking where the window already is), the shift is dropped and it is asked
// again, within the same exchange.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace plat::window::internal {

class CornerKeeper {
 public:
  static constexpr uint64_t kAnswerSpan = 250;   // ms
  static constexpr uint64_t kAnswerWait = 1000;  // ms
  static constexpr int kExchangeRequests = 6;

  // Full screen began at `now` (ms), the window asked to cover `display`.
  void Begin(Rect display, uint64_t now);
  // Full screen ended: nothing more is asked.
  void End() { *this = CornerKeeper{}; }
  // The window's picture was seen covering `at`: whether to ask for the display now.
  bool Moved(Rect at, uint64_t now);
  // Called now and then: whether the request held back until the moves stopped is due.
  bool Due(uint64_t now);
  // Where to ask for the picture to be, and its size, after Moved or Due said to ask.
  Rect Target() const;
  // The request was made; the window lay `depth` inside its frame's outer corner then.
  void Asked(Point depth);

 private:
  bool Ask(uint64_t now);

  bool active_ = false;
  Rect display_;
  Rect at_;
  Point shift_;  // how far the manager's answers missed the place asked for
  Point asked_, depth_;
  bool answer_pending_ = false;
  int exchange_requests_ = 0;
  bool held_ = false;        // off the corner, one request owed once the moves stop
  bool reasserted_ = false;  // that request was made in this exchange
  uint64_t last_request_ = 0, last_move_ = 0;
};

}  // namespace plat::window::internal
