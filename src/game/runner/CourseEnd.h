// The end of a course: a run always ends. Should the runner reach this point before the finish
// obstacles have eaten its line down to one item (or with its last item having slipped past
// them), the run stops here as if they had.
#pragma once

#include "engine/core/Engine.h"

class PlayerControl;

class CourseEnd : public engine::Component {
public:
    /// The course's runner; content must set it.
    engine::Ref<PlayerControl> Runner;

    static void Describe(engine::Schema<CourseEnd>& s);
    void PhysicsUpdate() override;
};
