// The autoplay bot: plays whole cycles of the game (a sand-art level, the trophy room, the
// runner) through the player's own input. It looks at what the game shows and holds (which
// stage runs, where a button or the trophy is on screen) the way a player looks at the screen,
// and answers only with presses, holds, swerves and drags queued like a finger's; it never
// calls the game's operations. A cycle ends when the runner hands back to the next level.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "game/level/DraggableObject.h"
#include "game/level/PlayerManager.h"
#include "game/shell/LevelManager.h"
#include "game/trophy_room/DraggableObject.h"

namespace app {

class Autoplay : public engine::Component {
public:
    /// Cycles to play before the bot asks the run to end.
    int cycles = 1;

    bool finished() const { return _finished; }
    int cyclesPlayed() const { return _cyclesPlayed; }

    void OnStart() override;
    void Update() override;

private:
    engine::Routine Play();
    engine::Routine PlayLevel();
    // One routine per kind of sand-art level; each gets the level it plays as a Ref, so that
    // a level reloaded or left during any wait reads as gone instead of dangling.
    engine::Routine PlayGlassLevel(engine::Ref<PlayerManager> level);
    engine::Routine PlayOneBigSandLevel(engine::Ref<PlayerManager> level);
    engine::Routine PlayShatteringLevel(engine::Ref<PlayerManager> level);
    engine::Routine PlaceRevealedObjects(engine::Ref<PlayerManager> level);
    /// Sizes the placing stage's look-up for the level just loaded.
    void MakeRoomForPlacing();
    engine::Routine PlayCutting(engine::Ref<PlayerManager> level);
    engine::Routine PlayRoom();
    /// One drag of the trophy onto its place, following the place on screen while the camera
    /// moves.
    engine::Routine DragTrophy(engine::Ref<DragAndDrop::DraggableObject> trophy);
    engine::Routine PlayRunner();
    engine::Routine ContinueFromEndPanel();

    // Finger moves, in screen pixels.
    engine::Routine Tap(engine::Vec2 at);
    /// Holds `at` until `done` or `seconds` of unscaled time.
    engine::Routine Hold(engine::Vec2 at, std::function<bool()> done, float seconds);
    engine::Routine Drag(engine::Vec2 from, engine::Vec2 to, int frames);
    /// Drags from where `from` says to where `to` says, asking `to` again every frame.
    engine::Routine DragBetween(std::function<engine::Vec2()> from,
                                std::function<engine::Vec2()> to, int frames);
    /// Waits frames until `done` or `seconds` of unscaled time; `_timedOut` tells which.
    engine::Routine Until(std::function<bool()> done, float seconds);
    engine::Routine Frames(int n);

    int _scene = -1;
    engine::Ref<BriskTemplate::LevelManager> _levelManager; // of the scene being played
    int _cyclesPlayed = 0;
    bool _finished = false;
    bool _timedOut = false;
    // The placing stage's look-up and the objects it drags, kept from level to level.
    std::vector<::DraggableObject*> _found;
    std::vector<engine::Ref<::DraggableObject>> _placing;
    uint64_t _roomMadeForLoad = 0; // the scene load it was last made for
};

} // namespace app
