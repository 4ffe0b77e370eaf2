/*
 * Registers the runner stage's component types with the engine in one call, each under a string
 * equal to its class name.
 */
#include "game/runner/RunnerRegistration.h"

#include "engine/core/ComponentType.h"
#include "game/runner/CourseEnd.h"
#include "game/runner/DragSteering.h"
#include "game/runner/Fall.h"
#include "game/runner/FollowCamera.h"
#include "game/runner/FollowFrontStack.h"
#include "game/runner/PlayerControl.h"
#include "game/runner/RotateForObs.h"

namespace runner {

void RegisterRunnerComponents() {
    // The strings are independent of the C++ identifiers, so renaming a class leaves its
    // registered name unchanged until the string is edited too.
    engine::RegisterComponent<FollowFrontStack>("FollowFrontStack");
    engine::RegisterComponent<PlayerControl>("PlayerControl");
    engine::RegisterComponent<FollowCamera>("FollowCamera");
    engine::RegisterComponent<Fall>("Fall");
    engine::RegisterComponent<RotateForObs>("RotateForObs");
    engine::RegisterComponent<DragSteering>("DragSteering");
    engine::RegisterComponent<CourseEnd>("CourseEnd");
}

} // namespace runner
