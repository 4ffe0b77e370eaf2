/*
 * Runs a hint's life on the shared tutorial panel, with a stored counter deciding whether it may
 * still appear. A derived class calls Construct first, which sets the key and fetches the hand and
 * text, then Activate to fade the panel in and Deactivate to count the showing and fade it out.
 */
#include "game/ui/TutorialBase.h"

#include "engine/store/Store.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace BriskTemplate {

int TutorialBase::GetCount() const {
    return engine::Store::Current().GetInt(counterKey, 0);
}

void TutorialBase::Construct(std::string _counterKey, int _count) {
    // The key must be set before GetCount reads it. A key never stored counts as 0, so with a
    // limit of 1 the first run stays and a stored 1 removes the component.
    counterKey = std::move(_counterKey);
    if (GetCount() >= _count) {
        engine::Destroy(this);
    }
    UIManager* ui = UIManager::instance.GetLive();
    TutorialPanel* panel = ui ? ui->tutorialPanel.GetLive() : nullptr;
    if (!panel || !panel->hand || !panel->instruction) {
        return;
    }
    handRect = panel->hand->object().Get<engine::RectLayout>();
    textRect = panel->instruction->object().Get<engine::RectLayout>();
    instructionText = panel->instruction;
    panel->hand->transform().SetLocalScale({1, 1, 1});
    panel->instruction->transform().SetLocalScale({1, 1, 1});
    panel->hand->color = engine::Color(1, 1, 1, 1);
    panel->instruction->color = engine::Color(1, 1, 1, 1);
}

void TutorialBase::Activate() {
    if (TutorialPanel* panel =
            UIManager::instance ? UIManager::instance->tutorialPanel.GetLive() : nullptr) {
        panel->ActiveSmooth(true, 0.5f);
    }
}

void TutorialBase::Deactivate() {
    // The hand and text outlive this hint, so tweens that loop without end on them must be stopped
    // here.
    if (textRect) {
        engine::KillTweens(textRect->object());
    }
    if (handRect) {
        engine::KillTweens(handRect->object());
    }
    // Counted before the fade, so the showing is recorded even when there is no panel or the fade
    // is cut short.
    engine::Store& store = engine::Store::Current();
    store.SetInt(counterKey, GetCount() + 1);
    store.Save();
    TutorialPanel* panel =
        UIManager::instance ? UIManager::instance->tutorialPanel.GetLive() : nullptr;
    if (!panel) {
        engine::Destroy(this);
        return;
    }
    engine::Ref<TutorialBase> self(this);
    panel->ActiveSmooth(false, 0.5f, [self] {
        if (TutorialBase* tutorial = self.GetLive()) {
            engine::Destroy(tutorial);
        }
    });
}

} // namespace BriskTemplate
