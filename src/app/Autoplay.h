// The autoplay bot: plays whole cycles of the game (a sand-art level, the trophy room, the
// runner) through the player's own input. It looks at what the game shows and holds (which
// stage runs, where a button or the trophy is on screen) the way a player looks at the screen,
// and answers only with presses, holds, swerves and drags queued like a finger's; it never
// calls the game's operations. A cycle ends when the runner hands back to the next level.
#pragma once

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "game/shell/LevelManager.h"

namespace app {

class Autoplay : public engine::Component {
public:
    /// Cycles to play before the bot asks the run to end.
    int cycles = 1;

    bool finished() const { return _finished; }
    int cyclesPlayed() const { return _cyclesPlayed; }

    void OnStart() override;

private:
    engine::Routine Play();
    engine::Routine PlayLevel();
    engine::Routine PlayRoom();
    engine::Routine PlayRunner();
    engine::Routine ContinueFromEndPanel();

    // Finger moves, in screen pixels.
    engine::Routine Tap(engine::Vec2 at);
    /// Holds `at` until `done` or `seconds` of unscaled time.
    engine::Routine Hold(engine::Vec2 at, std::function<bool()> done, float seconds);
    engine::Routine Drag(engine::Vec2 from, engine::Vec2 to, int frames);
    /// Waits frames until `done` or `seconds` of unscaled time; `_timedOut` tells which.
    engine::Routine Until(std::function<bool()> done, float seconds);
    engine::Routine Frames(int n);

    int _scene = -1;
    engine::Ref<BriskTemplate::LevelManager> _levelManager; // of the scene being played
    int _cyclesPlayed = 0;
    bool _finished = false;
    bool _timedOut = false;
};

} // namespace app
