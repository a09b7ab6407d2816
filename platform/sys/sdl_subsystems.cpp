#include "platform/sys/sdl_subsystems.h"

#include <SDL.h>

// Read by the leak checker of sanitised builds only; here, since a static library links a
// file only when something calls into it, and every start of SDL comes through this one.

// Where a desktop is named (DISPLAY), SDL's video start and its audio thread ask the
// session bus, and libdbus keeps a read buffer for good, whether or not the bus answers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

// On an X display SDL's renderer loads the system's GL driver, whose libraries take small
// blocks of thread-local storage from the heap. The checker's record of such a block, when
// the block starts 16 bytes into a page, takes the 16 bytes before it for a header of an
// older C library and reads its bounds from them; here they are the heap's own header, and
// the check at exit reads from near address 0 and dies ("Tracer caught signal 11") after
// every test passed. Without that record it still reaches those blocks and what they hold,
// through the thread's own table of them.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }

namespace plat::sys {

bool StartSdl(uint32_t subsystems) { return SDL_InitSubSystem(subsystems) == 0; }

void EndSdl(uint32_t subsystems) { SDL_QuitSubSystem(subsystems); }

}  // namespace plat::sys
