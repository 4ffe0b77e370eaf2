/*
 * Combines the enabled groups found from an object up through its parents, either multiplying
 * their alphas or looking for one that refuses interaction. Each call walks the tree afresh, so
 * changes show at once.
 */
#include "engine/ui/CanvasGroup.h"

namespace engine {

void CanvasGroup::Describe(Schema<CanvasGroup>& s) {
    s.Field("alpha", &CanvasGroup::alpha)
        .Min(0.0f)
        .Max(1.0f)
        .Doc("Opacity of everything below it, 0 to 1");
    s.Field("interactable", &CanvasGroup::interactable).Doc("Buttons below it react");
    s.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts).Doc("Elements below it catch presses");
}

float GroupAlphaOf(const SceneObject& object) {
    float alpha = 1;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (const CanvasGroup* g = o->Get<CanvasGroup>(); g && g->enabled()) {
            // Clamped per group: 0.5 under 1.5 gives 0.5, not 0.75.
            alpha *= Clamp01(g->alpha);
        }
    }
    return alpha;
}

bool GroupInteractable(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        // One refusal decides; a group further down cannot override it.
        if (const CanvasGroup* g = o->Get<CanvasGroup>(); g && g->enabled() && !g->interactable) {
            return false;
        }
    }
    return true;
}

} // namespace engine
