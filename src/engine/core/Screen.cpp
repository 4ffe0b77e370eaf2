#include "engine/core/Screen.h"

namespace engine {

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

} // namespace engine
