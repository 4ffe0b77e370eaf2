// A knocked-off item: enabling it throws the item across the course (shaking, tumbling and
// jumping far ahead), after which it lies on the course as a collectible again. Should the
// throw meet the finish area, physics takes the item over instead.
//
// It sits, disabled, on every item of the line, since enabling it starts the throw; the stack
// enables it on the thrown copy.
#pragma once

#include "engine/core/Engine.h"

class Fall : public engine::Component {
public:
    static void Describe(engine::Schema<Fall>&) {}
    void OnStart() override;
    void OnTriggerBegin(engine::Collider& other) override;
};
