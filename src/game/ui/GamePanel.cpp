#include "game/ui/GamePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/tween/TransformTweens.h"
#include "engine/tween/ValueTweens.h"
#include "game/shell/GameManager.h"

namespace BriskTemplate {

bool (*GamePanel::refusesRestart)() = nullptr;

namespace {
/// How long the display takes to count to a new amount.
constexpr float kCountSeconds = 0.3f;

/// A shown number truncated toward zero, kept within int (a float past it cannot be cast).
int WholeNumber(float value) {
    constexpr double kHighest = std::numeric_limits<int>::max();
    constexpr double kLowest = std::numeric_limits<int>::min();
    const double v = std::isfinite(value) ? static_cast<double>(value) : 0.0;
    return static_cast<int>(std::clamp(std::trunc(v), kLowest, kHighest));
}
} // namespace

void GamePanel::Describe(engine::Schema<GamePanel>& s) {
    s.Field("coinPanelRect", &GamePanel::coinPanelRect)
        .NotEmpty()
        .Doc("The money display, which pulses when the money changes; child 1's child 0 is the "
             "number's label");
    s.Field("restartButtonRect", &GamePanel::restartButtonRect)
        .NotEmpty()
        .Doc("Carries the restart button");
    s.Method("AddMoney", &GamePanel::AddMoney);
    s.Method("ShowMoney", &GamePanel::ShowMoney);
    s.Method("OnClickRestartButton", &GamePanel::OnClickRestartButton);
}

engine::Text* GamePanel::moneyText() const {
    if (!coinPanelRect) {
        return nullptr;
    }
    engine::SceneObject& display = coinPanelRect->object();
    if (display.childCount() < 2 || display.child(1).childCount() < 1) {
        return nullptr;
    }
    return display.child(1).child(0).Get<engine::Text>();
}

engine::Button* GamePanel::restartButton() const {
    return restartButtonRect ? restartButtonRect->object().Get<engine::Button>() : nullptr;
}

void GamePanel::OnPrepare() {
    MakeRoomForListener();
}

void GamePanel::OnCreate() {
    MakeRoomForListener();
}

void GamePanel::MakeRoomForListener() {
    // A panel shown in play starts there: the room for its listener is made while its scene
    // loads, so that the start allocates nothing.
    if (_listenerRoomMade) {
        return;
    }
    _listenerRoomMade = true;
    if (engine::Button* button = restartButton()) {
        button->onClick.Reserve(button->onClick.ListenerCount() + 1);
    }
}

void GamePanel::OnStart() {
    if (engine::Button* button = restartButton()) {
        button->onClick.AddListener([this] { OnClickRestartButton(); }, this);
    }
    // The counter holds the player's money, so that what a level pays counts up from it.
    const GameManager* game = GameManager::instance.GetLive();
    inGameCurrency = game ? game->money : 0;
    if (engine::Text* text = moneyText()) {
        text->SetText(std::to_string(inGameCurrency));
    }
}

void GamePanel::SetMoney(float to, float duration) {
    engine::Text* text = moneyText();
    if (!text) {
        return;
    }
    tween.Kill();
    engine::Transform& display = coinPanelRect->transform();
    // Overlapping pulses must not ratchet the display up: every pulse runs from the rest scale.
    if (!_restScaleKnown) {
        _restScale = display.localScale();
        _restScaleKnown = true;
    }
    _pulse.Kill();
    display.SetLocalScale(_restScale);
    _pulse = engine::TweenScale(display, _restScale * 1.2f, duration * 0.5f)
                 .SetEase(engine::Ease::Linear)
                 .SetLoops(2, engine::LoopKind::Yoyo);

    char* end = nullptr;
    const std::string& shown = text->text();
    const long start = std::strtol(shown.c_str(), &end, 10);
    if (shown.empty() || (end && *end != '\0')) {
        return; // the display holds no number: nothing to count from
    }
    engine::Ref<engine::Text> target(text);
    // The number, not its text, so that the completion fits the tween's own room.
    const int last = _exactTarget ? *_exactTarget : WholeNumber(to);
    _exactTarget.reset();
    tween = engine::TweenFloat(static_cast<float>(start), to, duration,
                               [target](float value) {
                                   if (engine::Text* t = target.GetLive()) {
                                       t->SetText(std::to_string(WholeNumber(value)));
                                   }
                               })
                .SetLink(*text)
                .OnComplete([target, last] {
                    if (engine::Text* t = target.GetLive()) {
                        t->SetText(std::to_string(last));
                    }
                });
}

void GamePanel::AddMoney(int amount) {
    // The running total grows, so two additions of 5 show 10.
    const int64_t total = static_cast<int64_t>(inGameCurrency) + amount;
    ShowMoney(static_cast<int>(std::clamp<int64_t>(total, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max())));
}

void GamePanel::ShowMoney(int total) {
    inGameCurrency = total;
    _exactTarget = total;
    SetMoney(static_cast<float>(total), kCountSeconds);
}

void GamePanel::OnClickRestartButton() {
    const int scene = world().activeSceneIndex();
    // The trophy room refuses once its placed trophy has saved the next level.
    if (scene == 1 && refusesRestart && refusesRestart()) {
        return;
    }
    if (scene >= 0 && scene <= 2) {
        world().LoadScene(scene);
    }
}

} // namespace BriskTemplate
