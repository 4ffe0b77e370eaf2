/*
 * Shows or hides a panel by setting its canvas group's alpha and its object's active state
 * together, at once or over a fade. Both ways go through the single _fade handle, so the latest
 * request replaces the one before it.
 */
#include "game/ui/Panel.h"

#include "engine/ui/UiTweens.h"

namespace BriskTemplate {

engine::CanvasGroup* Panel::group() const {
    return object().Get<engine::CanvasGroup>();
}

void Panel::Active(bool isActive) {
    _fade.Kill();
    if (engine::CanvasGroup* g = group()) {
        g->alpha = isActive ? 1.0f : 0.0f;
    }
    object().SetActive(isActive);
    engine::trace::Record("panel", {{"name", object().name}, {"shown", isActive}});
}

void Panel::ActiveSmooth(bool isActive, float duration, std::function<void()> onComplete) {
    _fade.Kill();
    engine::CanvasGroup* g = group();
    // Without a group nothing changes and onComplete is not called.
    if (!g) {
        return; // a panel without a canvas group is a set-up error the loader reports
    }
    engine::trace::Record("panel",
                          {{"name", object().name}, {"shown", isActive}, {"fade", duration}});
    // Activated before the fade so that the rising alpha can be seen; hiding waits for the
    // callback below.
    if (isActive) {
        object().SetActive(true);
    }
    engine::Ref<Panel> self(this);
    _fade = engine::TweenFade(*g, isActive ? 1.0f : 0.0f, duration)
                .SetLink(object())
                .OnComplete([self, isActive, done = std::move(onComplete)] {
                    Panel* panel = self.GetLive();
                    if (!panel) {
                        return;
                    }
                    if (!isActive) {
                        panel->object().SetActive(false);
                    }
                    // Runs last, so a hide's onComplete finds the object already inactive.
                    if (done) {
                        done();
                    }
                });
}

} // namespace BriskTemplate
