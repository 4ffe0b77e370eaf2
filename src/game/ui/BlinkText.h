// Makes a label pulse for ever: its text fades to 0.3 and back, or the element grows to 1.2
// and back, once a second each way.
#pragma once

#include "engine/core/Engine.h"

namespace BriskTemplate {

class BlinkText : public engine::Component {
public:
    bool fadeOut = false;

    static void Describe(engine::Schema<BlinkText>& s) {
        s.Field("fadeOut", &BlinkText::fadeOut)
            .Doc("Blinks by fading to 0.3 alpha; otherwise by scaling to 1.2");
    }
    void OnStart() override;
};

} // namespace BriskTemplate
