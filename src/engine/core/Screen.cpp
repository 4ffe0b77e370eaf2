/*
 * Holds the one process-wide Screen, constructed with its defaults on first use.
 */
#include "engine/core/Screen.h"

namespace engine {

Screen& Screen::Current() {
    static Screen screen;
    return screen;
}

} // namespace engine
