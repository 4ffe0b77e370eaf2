#include "game/runner/CourseEnd.h"

#include "game/runner/PlayerControl.h"

void CourseEnd::Describe(engine::Schema<CourseEnd>& s) {
    s.Field("Runner", &CourseEnd::Runner)
        .NotEmpty()
        .Doc("The course's runner, whose arrival ends the course");
}

void CourseEnd::PhysicsUpdate() {
    const PlayerControl* runner = Runner.GetLive();
    if (!runner || PlayerControl::Stop) {
        return;
    }
    // The course runs along +z: reaching this point's z is passing it.
    if (runner->transform().position().z >= transform().position().z) {
        PlayerControl::Stop = true;
    }
}
