/*
 * Success and Fail both go through Enter, which puts a variant into its hidden starting pose,
 * shows it and tweens it back to its rest pose. OnPressRestart then leads from scene 1 to 2 and
 * from 2 to 0.
 */
#include "game/ui/EndPanel.h"

#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiTweens.h"

namespace BriskTemplate {

void EndPanel::Describe(engine::Schema<EndPanel>& s) {
    s.Field("success", &EndPanel::success).Doc("The parts of the success variant");
    s.Field("fail", &EndPanel::fail).Doc("The parts of the failure variant");
    s.Method("Success", &EndPanel::Success);
    s.Method("Fail", &EndPanel::Fail);
    s.Method("OnPressRestart", &EndPanel::OnPressRestart);
}

void EndPanel::Success() {
    activePanel = success;
    Enter(success, 0.5f);
}

void EndPanel::Fail() {
    activePanel = fail;
    Enter(fail, 0.5f);
}

void EndPanel::Enter(EndPanelContainer& variant, float duration) {
    if (!variant.self || !variant.title || !variant.continueButton) {
        return;
    }
    // The variant is told apart by address, so Enter must be given the member itself, not a copy.
    Rest& rest = &variant == &success ? _successRest : _failRest;
    engine::RectLayout& title = *variant.title;
    engine::Transform& button = variant.continueButton->transform();
    if (!rest.known) {
        rest.titlePosition = title.anchoredPosition();
        rest.buttonScale = button.localScale();
        rest.known = true;
    }
    // Posed before it is activated, so the title and button never flash up at rest. Only y is
    // offset, which is why tweening y alone brings the title home.
    title.SetAnchoredPosition(rest.titlePosition + engine::Vec2(0, 1000));
    button.SetLocalScale({0, 0, 0});
    variant.self->object().SetActive(true);
    engine::trace::Record("end_panel", {{"variant", &variant == &success ? "success" : "fail"}});
    engine::TweenAnchoredY(title, rest.titlePosition.y, duration);
    engine::TweenScale(button, rest.buttonScale, duration).SetEase(engine::Ease::OutBack);
}

void EndPanel::OnPressRestart() {
    switch (world().activeSceneIndex()) {
    case 1:
        world().LoadScene(2);
        break;
    case 2:
        world().LoadScene(0);
        break;
    default:
        break; // in the sand-art scene the scene's own buttons lead on
    }
}

} // namespace BriskTemplate
