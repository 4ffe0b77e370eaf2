// The base of every screen panel: a UI element whose canvas group's alpha makes it visible,
// shown or hidden at once or with a fade.
#pragma once

#include <functional>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"

namespace BriskTemplate {

class Panel : public engine::Component {
public:
    /// The canvas group on the panel's own object, looked up on each use.
    engine::CanvasGroup* group() const;

    /// Shows (alpha 1, object active) or hides (alpha 0, object inactive) at once.
    void Active(bool isActive);
    /// Fades the group's alpha from where it is over `duration` (default easing); hiding
    /// deactivates the object when the fade ends. `onComplete` may be empty.
    void ActiveSmooth(bool isActive, float duration, std::function<void()> onComplete = {});

private:
    // A new show or hide stops the running fade, so a hint shown during an earlier hide stays.
    engine::Tween _fade;
};

} // namespace BriskTemplate
