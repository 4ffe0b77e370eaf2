// The one tutorial overlay every hint shares: an instruction text and a pointing hand.
#pragma once

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/Panel.h"

namespace BriskTemplate {

class TutorialPanel : public Panel {
public:
    engine::Ref<engine::Text> instruction;
    engine::Ref<engine::Image> hand;

    static void Describe(engine::Schema<TutorialPanel>& s) {
        s.Field("instruction", &TutorialPanel::instruction).NotEmpty().Doc("The instruction label");
        s.Field("hand", &TutorialPanel::hand)
            .NotEmpty()
            .Doc("The hand picture that shows the gesture");
    }
};

} // namespace BriskTemplate
