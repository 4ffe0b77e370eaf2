// The developer overlay of windowed runs (F1): frames per second, the median and 99th
// percentile of the last 240 frames' work and a graph of it against the 16.7 ms of a 60 Hz
// frame, counts of what the world holds (objects,
// components, tweens, routines, rigid bodies awake and asleep), the draw calls, and the level,
// template and stage; plus, whether the overlay is shown or not, a note while the game is
// paused and the content problems of a live reload. It draws in screen pixels with a font of
// its own, so its glyphs never move the game's text atlas, and adds its quads on top of the
// game's UI for the renderer.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

struct WorldCounts {
    size_t objects = 0;    ///< live objects, the persistent ones included
    size_t components = 0; ///< live components on those objects
    size_t tweens = 0;
    size_t routines = 0;
    size_t bodiesAwake = 0;
    size_t bodiesAsleep = 0;
};
/// What `world` holds now; objects and components marked for destruction no longer count.
WorldCounts CountWorld(const World& world);

/// The last 240 frames: the host's work on each (milliseconds) and its length (seconds).
class FrameHistory {
public:
    static constexpr int kFrames = 240;
    void Add(double workMs, double frameSeconds);
    int size() const { return _count; }
    /// i = 0 is the oldest frame kept.
    double workMs(int i) const;
    double maxWorkMs() const;
    /// The nearest-rank percentile `p` (0..1) of the work kept; 0 before the first frame.
    double workPercentileMs(double p) const;
    /// Over the frames kept; 0 before the first.
    double framesPerSecond() const;

private:
    std::array<double, kFrames> _work{};
    std::array<double, kFrames> _seconds{};
    int _next = 0;
    int _count = 0;
};

/// What the host knows of the frame besides the world's counts.
struct OverlayStatus {
    WorldCounts counts;
    int drawCalls = 0;
    int keptTriangles = 0; ///< copied from the renderer's picture of still draws
    int level = 0;
    std::string templatePath; ///< the level template in play, or ""
    std::string stage;
    bool paused = false;
};

class DevOverlay {
public:
    /// Milliseconds of one frame at 60 Hz: the graph's line.
    static constexpr double kFrameBudgetMs = 1000.0 / 60.0;

    /// Without a font the lines are still made but nothing is drawn.
    explicit DevOverlay(std::unique_ptr<Font> font);

    bool visible = false;
    FrameHistory history;

    /// The overlay's text, one entry per line, the graph between the first line and the second.
    std::vector<std::string> Lines(const OverlayStatus& status) const;

    /// The game's quads `ui`, then the overlay (when visible), the pause note and `problems`,
    /// into `out`, for a screen of `screen` pixels.
    void Compose(const UiDrawList& ui, const OverlayStatus& status,
                 std::span<const std::string> problems, Vec2 screen, UiDrawList& out);

private:
    void Draw(const OverlayStatus& status, std::span<const std::string> problems, Vec2 screen,
              UiDrawList& out);
    void Rect(UiDrawList& out, Vec2 lo, Vec2 hi, Color color) const;
    /// Draws one line with its top-left at `topLeft`; returns its width.
    float Text(UiDrawList& out, std::string_view text, Vec2 topLeft, float pixels, Color color);
    float TextWidth(std::string_view text, float pixels) const;
    /// `text` broken into lines no wider than `width`.
    std::vector<std::string> Wrap(const std::string& text, float pixels, float width) const;

    std::unique_ptr<Font> _font;
};

} // namespace engine
