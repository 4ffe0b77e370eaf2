// The screen the game draws on, in pixels (portrait). The window host sets it on every resize;
// headless runs use the default. Screen coordinates have their origin at the bottom left and y
// pointing up.
#pragma once

namespace engine {

struct Screen {
    int width = 720;
    int height = 1280;
    /// Pixels per inch, for sizes that should feel the same on every device.
    float dpi = 160;

    /// The current screen (one per process; the host writes it).
    static Screen& Current();
};

} // namespace engine
