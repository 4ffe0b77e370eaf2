#include "engine/ui/CanvasGroup.h"

namespace engine {

void CanvasGroup::Describe(Schema<CanvasGroup>& s) {
    s.Field("alpha", &CanvasGroup::alpha).Min(0.0f).Max(1.0f);
    s.Field("interactable", &CanvasGroup::interactable);
    s.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

float GroupAlphaOf(const SceneObject& object) {
    float alpha = 1;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (const CanvasGroup* g = o->Get<CanvasGroup>(); g && g->enabled()) {
            alpha *= Clamp01(g->alpha);
        }
    }
    return alpha;
}

bool GroupInteractable(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (const CanvasGroup* g = o->Get<CanvasGroup>(); g && g->enabled() && !g->interactable) {
            return false;
        }
    }
    return true;
}

} // namespace engine
