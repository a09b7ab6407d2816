// A manager that gives the focus to the window the pointer enters (twm) never gives it back
// to a full-screen window that lost it: the window covers the display, so the pointer never
// enters it again, and the game waits inactive for good. A click activates a window on the
// system the library stands in for, so the full-screen window takes the focus itself on
// the player's click, as of the click's time (an older click cannot undo a later change
// of focus); nothing else takes it.
#include "platform/window/window_internal.h"
// After the project's headers: Xlib's macros (None, Bool) would break them.
#include <SDL.h>
#include <SDL_syswm.h>

namespace plat::window::internal {
namespace {

// Xlib's own handler ends the program on any error.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void TakeFocusOnClick(const SDL_SysWMmsg* msg) {
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11 || msg->msg.x11.event.type != ButtonPress) return;
  const XButtonEvent& click = msg->msg.x11.event.xbutton;
  for (WindowHandle w : LiveWindows()) {
    SDL_Window* sdl = GetSdlWindow(w);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl == nullptr || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.window != click.window) {
      continue;
    }
    if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) == 0) return;
    Display* display = info.info.x11.display;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == click.window) return;
    // A window hidden since the click cannot take the focus; the server says so by an error.
    const auto handler = XSetErrorHandler(IgnoreXError);
    XSetInputFocus(display, click.window, RevertToParent, click.time);
    XSync(display, False);
    XSetErrorHandler(handler);
    return;
  }
}

}  // namespace plat::window::internal
