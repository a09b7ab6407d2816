// A full-screen window under an X window manager that frames windows but knows nothing of
// full screen (twm), or on a server without one, goes where it is asked to by itself: this
// asks the X server directly, since SDL's own move leaves a full-screen window alone.
#include "platform/window/window_internal.h"
// After the project's headers: Xlib's macros (None, Bool) would break them.
#include <SDL.h>
#include <SDL_syswm.h>

namespace plat::window::internal {

void AskX11Place(SDL_Window* sdl, Point place) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XMoveWindow(info.info.x11.display, info.info.x11.window, place.x, place.y);
  XFlush(info.info.x11.display);
}

}  // namespace plat::window::internal
