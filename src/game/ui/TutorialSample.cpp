#include "game/ui/TutorialSample.h"

#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiSystem.h"
#include "game/shell/InputManager.h"

namespace BriskTemplate {

void TutorialSample::OnCreate() {
    Construct("tutorial-sample", 1);
}

void TutorialSample::OnStart() {
    ShowTutorial();
    // Nothing else ends this hint; the first press on the screen while it shows does, so its
    // counter rises and it is not shown again. The screen's presses arrive through the input
    // manager's full-screen catcher, or as presses that hit no UI where there is none.
    if (InputManager* input = InputManager::instance.GetLive()) {
        input->onPress.AddListener(
            [this] {
                if (!killed) {
                    KillTutorial();
                }
            },
            this);
    } else if (engine::UiSystem* ui = engine::UiSystem::CurrentOrNull()) {
        ui->screenPressed.AddListener(
            [this](engine::PointerEvent&) {
                if (!killed) {
                    KillTutorial();
                }
            },
            this);
    }
}

void TutorialSample::ShowTutorial() {
    if (!textRect || !handRect || !instructionText) {
        return;
    }
    // Below the middle of the screen: the shared panel's rectangles may be anchored for the
    // level's hints at the bottom edge, where these positions would lie off screen.
    for (engine::RectLayout* rect : {textRect.Get(), handRect.Get()}) {
        rect->anchorMin = {0.5f, 0.5f};
        rect->anchorMax = {0.5f, 0.5f};
    }
    textRect->sizeDelta = {700, 200}; // room for the hint's two lines
    // The hand hangs from its fingertip, so that its taps and its tilt keep it below the text.
    handRect->pivot = {0.5f, 1};
    textRect->SetAnchoredPosition({0, -250});
    handRect->SetAnchoredPosition({0, -500});
    handRect->transform().SetLocalEulerAngles({0, 0, 30});
    instructionText->SetText("TAP & HOLD TO CONTROL");
    engine::TweenScale(textRect->transform(), 1.1f, 2.0f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopKind::Yoyo);
    engine::Sequence tap = engine::TweenSequence();
    tap.Append(engine::TweenScale(handRect->transform(), 1.2f, 0.3f).SetEase(engine::Ease::Linear));
    tap.Append(engine::TweenScale(handRect->transform(), 0.8f, 0.5f).SetEase(engine::Ease::Linear));
    tap.AppendInterval(1.5f);
    tap.SetLoops(-1, engine::LoopKind::Restart);
    tween = tap;
    Activate();
}

void TutorialSample::KillTutorial() {
    killed = true;
    tween.Kill();
    Deactivate();
}

} // namespace BriskTemplate
