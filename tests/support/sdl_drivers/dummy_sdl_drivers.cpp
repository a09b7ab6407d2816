// Compiled into every test program: before SDL starts, a video or audio driver that the
// environment does not name is SDL's dummy one, so a test program run by hand on a desktop
// behaves as under CTest and CI. A driver named in the environment (x11 for a test's own X
// server) is kept, and programs a test starts get the variables it hands them.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kDriversChosen = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

}  // namespace
