// Input scripts: timed pointer actions that play a level the way a finger would, so that a run
// can be repeated exactly. A text file, one action per line:
//
//     # comments start with '#'
//     f30  down 540 700        at frame 30, press at (540, 700)
//     f31  move 540 760        drag (screen pixels, origin bottom-left, y up)
//     1.5s up                  at 1.5 s of unscaled time, release
//     f90  down 300 200 #1     a second finger (pointer id 1)
//     f100 drag 540 500 540 900 20   press, move over 20 frames, release
//     f200 call /LevelManager LevelManager.Success   test hook: an operation by name
//     f400 quit
//
// Frames count from 1; a time in seconds becomes the first frame at or after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Math.h"

namespace app {

struct ScriptAction {
    enum class Kind { Down, Move, Up, Call, Quit };
    Kind kind = Kind::Down;
    int64_t frame = 1;
    int pointer = 0;
    engine::Vec2 position{0, 0};
    bool hasPosition = false;
    std::string objectPath; ///< call: the object
    std::string method;     ///< call: "Type.Method" or "Method"
    std::string argument;   ///< call: optional, as written
    int line = 0;
};

/// Parses a script; `frameSeconds` turns times in seconds into frames.
engine::Result<std::vector<ScriptAction>>
ParseScript(const std::string& text, const std::string& fileName, double frameSeconds);
engine::Result<std::vector<ScriptAction>> LoadScript(const std::string& path, double frameSeconds);

} // namespace app
