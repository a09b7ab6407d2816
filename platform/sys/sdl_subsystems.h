// SDL's subsystems, started and ended by the platform's modules through these calls alone,
// so that every program that starts SDL links the file beside them, which tells the leak
// checker of sanitised builds what the libraries SDL loads leave behind.
#pragma once

#include <cstdint>

namespace plat::sys {

// SDL_InitSubSystem(subsystems): true when they are up.
bool StartSdl(uint32_t subsystems);
// SDL_QuitSubSystem(subsystems), one call for each successful StartSdl.
void EndSdl(uint32_t subsystems);

}  // namespace plat::sys
