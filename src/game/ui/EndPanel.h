// The end panel: a success and a failure variant, each sliding its title in from above and
// popping its button in; its button moves the player on to the next scene.
#pragma once

#include "engine/ui/RectLayout.h"
#include "game/ui/Panel.h"

namespace BriskTemplate {

struct EndPanelContainer {
    engine::Ref<engine::RectLayout> self;
    engine::Ref<engine::RectLayout> title;
    engine::Ref<engine::RectLayout> continueButton;

    static void Describe(engine::Schema<EndPanelContainer>& s) {
        s.Field("self", &EndPanelContainer::self)
            .NotEmpty()
            .Doc("The variant's own rectangle, shown when it enters");
        s.Field("title", &EndPanelContainer::title).NotEmpty().Doc("Its title, which drops in");
        s.Field("continueButton", &EndPanelContainer::continueButton)
            .NotEmpty()
            .Doc("Its continue button, which pops in after the title");
    }
};

class EndPanel : public Panel {
public:
    EndPanelContainer success;
    EndPanelContainer fail;

    static void Describe(engine::Schema<EndPanel>& s);

    void Success();
    void Fail();
    void OnPressRestart();

private:
    void Enter(EndPanelContainer& variant, float duration);

    EndPanelContainer activePanel;
    // Each variant's resting title position and button scale, taken the first time it enters,
    // so that a second entrance ends where the first did.
    struct Rest {
        bool known = false;
        engine::Vec2 titlePosition{0, 0};
        engine::Vec3 buttonScale{1, 1, 1};
    };
    Rest _successRest;
    Rest _failRest;
};

} // namespace BriskTemplate
