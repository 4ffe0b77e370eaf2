/*
 * Keeps a raw time sample per frame, grouped by scene name, and leaves the sorting and percentiles
 * to the moment a summary is asked for.
 */
#include "app/FrameStats.h"

#include <algorithm>

namespace app {

void FrameStats::Add(const std::string& scene, double seconds) {
    // The size check must come first: with no scenes yet, `_last` is 0 and indexes nothing.
    if (_last >= _scenes.size() || _scenes[_last].name != scene) {
        _last = 0;
        while (_last < _scenes.size() && _scenes[_last].name != scene) {
            ++_last;
        }
        // A failed search leaves `_last` at the old size, which is the index the new entry gets.
        if (_last == _scenes.size()) {
            _scenes.push_back({scene, {}});
            _scenes.back().seconds.reserve(1 << 16); // a long run grows it rarely
        }
    }
    _scenes[_last].seconds.push_back(static_cast<float>(seconds));
}

std::vector<FrameStats::Scene> FrameStats::Summary() const {
    std::vector<Scene> out;
    for (const Samples& s : _scenes) {
        // Sorts a copy, so the recorded samples keep their order.
        std::vector<float> v = s.seconds;
        std::sort(v.begin(), v.end());
        Scene scene;
        scene.name = s.name;
        scene.frames = v.size();
        if (!v.empty()) {
            // Nearest rank: the smallest sample with at least p of them at or below it.
            auto rank = [&v](double p) {
                // Adding just under 1 before truncating rounds up: 3 samples at 0.5 give 2.499999,
                // so rank 2, index 1.
                const auto k = static_cast<size_t>(p * static_cast<double>(v.size()) + 0.999999);
                return static_cast<double>(v[std::clamp<size_t>(k, 1, v.size()) - 1]);
            };
            scene.p50 = rank(0.5);
            scene.p99 = rank(0.99);
            scene.max = v.back();
        }
        out.push_back(scene);
    }
    return out;
}

void FrameStats::Print(std::FILE* out) const {
    std::fprintf(out, "frame work per scene (ms):\n");
    for (const Scene& s : Summary()) {
        std::fprintf(out, "  %-12s p50 %.3f  p99 %.3f  max %.3f  (%zu frames)\n", s.name.c_str(),
                     s.p50 * 1e3, s.p99 * 1e3, s.max * 1e3, s.frames);
    }
}

} // namespace app
