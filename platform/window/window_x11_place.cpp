// A full-screen window on an X server without a window manager, or under one that frames
// windows but knows nothing of full screen (twm), goes only where it is asked to and keeps
// any size it is given; SDL's own move and resize leave a full-screen window alone, so the
// X server is asked directly. A manager puts the frame where the window asks to be, so the
// request is shifted by the window's depth in its frame (on a bare server the window is its
// own frame, and the depth 0).
#include <algorithm>

#include "platform/window/window_internal.h"
// After the project's headers: Xlib's macros (None, Bool) would break them.
#include <SDL.h>
#include <SDL_syswm.h>

namespace plat::window::internal {
namespace {

// The window's ancestor that is a child of the root.
Window TopLevel(Display* display, Window w) {
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &n)) return w;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
}

// X places windows at 16-bit coordinates.
int Coordinate(long v) { return static_cast<int>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

}  // namespace

std::optional<Point> AskX11Place(SDL_Window* sdl, Rect place) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* display = info.info.x11.display;
  const Window window = info.info.x11.window;
  XWindowAttributes top;
  int x = 0, y = 0;
  Window child = 0;
  if (!XGetWindowAttributes(display, TopLevel(display, window), &top) ||
      !XTranslateCoordinates(display, window, top.root, 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  const Point depth{Coordinate(long{x} - top.x), Coordinate(long{y} - top.y)};
  XMoveResizeWindow(display, window, Coordinate(long{place.left} - depth.x), Coordinate(long{place.top} - depth.y),
                    static_cast<unsigned>(std::max(1, place.right - place.left)),
                    static_cast<unsigned>(std::max(1, place.bottom - place.top)));
  XFlush(display);
  return depth;
}

}  // namespace plat::window::internal
