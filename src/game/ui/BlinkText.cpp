/*
 * Starts one endless back-and-forth tween, chosen by fadeOut when the component starts; changing
 * the flag later has no effect.
 */
#include "game/ui/BlinkText.h"

#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

namespace BriskTemplate {

void BlinkText::OnStart() {
    if (fadeOut) {
        if (engine::Text* text = object().Get<engine::Text>()) {
            engine::TweenAlpha(*text, 0.3f, 1.0f)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopKind::Yoyo);
        }
        return;
    }
    // Scaling works around the pivot, so it is centred first; otherwise the element would grow off
    // to one side.
    if (engine::RectLayout* rect = object().Get<engine::RectLayout>()) {
        rect->pivot = {0.5f, 0.5f};
        rect->Apply();
    }
    engine::TweenScale(transform(), 1.2f, 1.0f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopKind::Yoyo);
}

} // namespace BriskTemplate
