/*
 * Keeps the state of one display: the desktop's size and depth, the modes it accepts, a mode set
 * over the desktop, a log of mode requests and a video-memory budget. State() fills the defaults
 * on first use, asking SDL once for the real desktop size and falling back to 1024x768 when SDL
 * has no video. ApplyMode checks a request against the accepted modes, logs it, and on success
 * tells the windows when size or depth changed; RestoreDesktop drops the set mode. ResetDisplay
 * clears everything except the cached real desktop size, so the next call rebuilds the defaults
 * from it.
 */
#include "platform/surface/display.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "platform/sys/sdl_subsystems.h"
#include "platform/window/window.h"

namespace plat::display {
namespace {

constexpr int kFallbackDesktopWidth = 1024;  // when SDL has no video to ask
constexpr int kFallbackDesktopHeight = 768;
// Every standard mode also lists both kStandardRefresh rates, 60 and 75 Hz.
constexpr int kStandardSizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
constexpr int kStandardBits[] = {8, 16, 32};
constexpr int kStandardRefresh[] = {60, 75};

struct DisplayState {
  bool initialised = false;  // defaults filled in
  int desktop_width = 0;     // desktop size in pixels
  int desktop_height = 0;
  int desktop_bits = 32;                       // desktop colour depth
  Layout16 layout16 = Layout16::k565;          // how 16-bit pixels are laid out
  std::vector<ModeSpec> modes;                 // accepted modes
  CurrentMode mode;                            // the mode set by ApplyMode, when mode.changed
  std::vector<ModeAttempt> attempts;           // every ApplyMode call since the last clear
  uint64_t video_total = kDefaultVideoMemory;  // video memory in bytes
  uint64_t video_used = 0;                     // taken by surfaces
};

DisplayState g_display;                             // the one display
// Lives outside DisplayState, so ResetDisplay keeps it and SDL is asked at most once.
std::optional<std::pair<int, int>> g_real_desktop;  // the real desktop's size, asked once

std::pair<int, int> RealDesktopSize() {
  if (g_real_desktop) return *g_real_desktop;
  std::pair<int, int> size{kFallbackDesktopWidth, kFallbackDesktopHeight};
  bool started = false;
  // Video is ended again only when this call started it, so video started elsewhere keeps running.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) started = sys::StartSdl(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0 && dm.h > 0) size = {dm.w, dm.h};
  }
  if (started) sys::EndSdl(SDL_INIT_VIDEO);
  g_real_desktop = size;
  return size;
}

// Each standard size and the desktop size at 8, 16 and 32 bits, without duplicates: a 1024x768
// desktop gives 12 modes, a 1920x1080 one gives 15.
std::vector<ModeSpec> StandardModes(int desktop_w, int desktop_h) {
  std::vector<ModeSpec> modes;
  auto add = [&](int w, int h) {
    for (int bits : kStandardBits) {
      bool present = std::any_of(modes.begin(), modes.end(),
                                 [&](const ModeSpec& m) { return m.width == w && m.height == h && m.bits == bits; });
      if (!present) {
        modes.push_back({w, h, bits, {std::begin(kStandardRefresh), std::end(kStandardRefresh)}});
      }
    }
  };
  for (auto& s : kStandardSizes) add(s[0], s[1]);
  add(desktop_w, desktop_h);
  return modes;
}

DisplayState& State() {
  if (!g_display.initialised) {
    auto [w, h] = RealDesktopSize();
    g_display.initialised = true;
    g_display.desktop_width = w;
    g_display.desktop_height = h;
    g_display.modes = StandardModes(w, h);
  }
  return g_display;
}

// The windows hear of a change of what the screen shows (size or depth), as a desktop
// reports a new display mode; setting the mode it already shows reports nothing.
void ReportChange(const CurrentMode& before) {
  const CurrentMode now = Current();
  if (now.width == before.width && now.height == before.height && now.bits == before.bits) return;
  window::DesktopChanged(now.bits, now.width, now.height);
}

}  // namespace

void SetDesktop(int width, int height, int bits) {
  DisplayState& s = State();
  s.desktop_width = width;
  s.desktop_height = height;
  s.desktop_bits = bits;
}

void SetLayout16(Layout16 layout) { State().layout16 = layout; }

void SetAcceptedModes(std::vector<ModeSpec> modes) { State().modes = std::move(modes); }

void SetVideoMemory(uint64_t total_bytes) { State().video_total = total_bytes; }

// SetDesktop, the layout, accepted modes, memory total and the attempt log all go back to defaults
// on the next State() call.
void ResetDisplay() { g_display = DisplayState{}; }

int DesktopWidth() { return State().desktop_width; }
int DesktopHeight() { return State().desktop_height; }
int DesktopBits() { return State().desktop_bits; }

PixelFormat FormatForBits(int bits) {
  switch (bits) {
    case 8: return kFormatPalette8;
    // 16 bits follows the layout at the time of the call, so a later SetLayout16 changes the
    // answer.
    case 16: return State().layout16 == Layout16::k565 ? kFormatRgb565 : kFormatRgb555;
    case 24: return kFormatRgb888;
    case 32: return kFormatXrgb8888;
    default: return PixelFormat{};
  }
}

CurrentMode Current() {
  const DisplayState& s = State();
  if (s.mode.changed) return s.mode;
  // With no mode set, the desktop is what shows: refresh 0 and changed false.
  return {s.desktop_width, s.desktop_height, s.desktop_bits, 0, false};
}

PixelFormat CurrentFormat() { return FormatForBits(Current().bits); }

bool AcceptsMode(int width, int height, int bits, int refresh) {
  // 24 bits is refused even when the accepted modes list it.
  if (bits == 24) return false;
  for (const ModeSpec& m : State().modes) {
    if (m.width != width || m.height != height || m.bits != bits) continue;
    // Refresh 0 matches any rate; the first entry with this size and depth decides, so a later
    // entry with other rates is never read.
    if (refresh == 0) return true;
    return std::find(m.refresh_rates.begin(), m.refresh_rates.end(), refresh) != m.refresh_rates.end();
  }
  return false;
}

bool ApplyMode(int width, int height, int bits, int refresh) {
  bool ok = AcceptsMode(width, height, bits, refresh);
  DisplayState& s = State();
  // Refused requests are logged too, with ok false.
  s.attempts.push_back({width, height, bits, refresh, ok});
  if (ok) {
    // Taken before s.mode is overwritten so ReportChange can compare; a change of refresh alone
    // reports nothing.
    const CurrentMode before = Current();
    s.mode = {width, height, bits, refresh, true};
    ReportChange(before);
  }
  return ok;
}

void RestoreDesktop() {
  const CurrentMode before = Current();
  State().mode = CurrentMode{};
  ReportChange(before);
}

const std::vector<ModeAttempt>& ModeAttempts() { return State().attempts; }

void ClearModeAttempts() { State().attempts.clear(); }

uint64_t TotalVideoMemory() { return State().video_total; }

uint64_t FreeVideoMemory() {
  const DisplayState& s = State();
  // Yields 0 rather than wrapping when SetVideoMemory lowered the total below what surfaces hold.
  return s.video_used >= s.video_total ? 0 : s.video_total - s.video_used;
}

bool ReserveVideoMemory(uint64_t bytes) {
  // A request of 0 bytes always succeeds.
  if (bytes > FreeVideoMemory()) return false;
  State().video_used += bytes;
  return true;
}

void ReturnVideoMemory(uint64_t bytes) {
  DisplayState& s = State();
  // Returning more than is held leaves the use at 0 instead of wrapping.
  s.video_used = bytes > s.video_used ? 0 : s.video_used - bytes;
}

}  // namespace plat::display
