// What the files of the window stand-in share among themselves; not for callers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

struct SDL_SysWMmsg;

namespace plat::window::internal {

// Starts SDL's video (once), leaving the screen saver alone; false when it cannot.
bool EnsureVideo();

// Whether a window exists (also while it is being destroyed), and what of it the queue
// and the events need.
bool IsLive(WindowHandle window);
WindowProc ProcOf(WindowHandle window);
Cursor ClassCursorOf(WindowHandle window);
WindowHandle WindowOfSdlId(uint32_t sdl_window_id);
std::vector<WindowHandle> LiveWindows();
// Notes that the user moved focus to or from the window.
void NoteFocus(WindowHandle window, bool active);
// A full-screen window was put at (x, y) (its picture's corner, in desktop coordinates), or
// given another size; KeepFullScreenCorners answers.
void FullScreenMoved(WindowHandle window, int32_t x, int32_t y);
void FullScreenResized(WindowHandle window, int32_t width, int32_t height);
// Run after each poll's events: a full-screen window that these left off its display's
// corner or size asks for them again (window_corner_keeper.h says when), and so do the
// requests that waited for the moves to stop.
void KeepFullScreenCorners();
// Asks the X server to put the SDL window's picture at `place` (desktop coordinates, with
// its size), and gives the window's depth in its frame it went by; nullopt when the video
// is not X11.
std::optional<Point> AskX11Place(SDL_Window* sdl, Rect place);

// An X server's event as SDL hands it on: a click on a full-screen window without the
// keyboard focus gives it the focus.
void TakeFocusOnClick(const SDL_SysWMmsg* msg);

// Queue: drops every posted message of a window being destroyed.
void DropMessagesOf(WindowHandle window);
// Runs the event source once (SDL's queue, or the test's script).
void PollEvents();

// Test hooks.
void Trace(std::string_view call);
const Failures& CurrentFailures();

// Resets of each file's state, for ResetWindowStandIn.
void ResetWindows();
void ResetQueue();
void ResetEvents();
void ResetCursor();
void ResetCom();
void ResetRegions();
void ResetInstanceLockOverride();

}  // namespace plat::window::internal
