// The windowed host: an SDL2 window with a GL renderer and the OpenAL device, real frame time
// paced to the game's target frame rate, pointer input from the mouse and touches.
#pragma once

#include "app/Game.h"

namespace app {

/// Runs until the window closes (or --max-frames); returns the exit code.
int RunWindowed(Options options);

} // namespace app
