// How long each frame's work took, by scene, for --verbose: the median and the 99th percentile
// per scene at exit. Frame work is what the host does for a frame besides waiting for the
// next one (the game's frame, and a window's present).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    /// Adds one frame of `seconds` to `scene`.
    void Add(const std::string& scene, double seconds);

    struct Scene {
        std::string name;
        size_t frames = 0;
        double p50 = 0; // seconds
        double p99 = 0;
        double max = 0;
    };
    /// In the order the scenes first ran.
    std::vector<Scene> Summary() const;
    /// "frame work per scene (ms): Level p50 0.41 p99 0.93 max 3.1 (3721 frames)", one line each.
    void Print(std::FILE* out) const;

private:
    struct Samples {
        std::string name;
        std::vector<float> seconds;
    };
    std::vector<Samples> _scenes;
    size_t _last = 0; // the scene of the last frame: most frames go to it
};

} // namespace app
