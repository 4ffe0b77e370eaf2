// The in-game panel: a money counter that counts up and pulses, and the restart button.
#pragma once

#include <optional>

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "game/ui/Panel.h"

namespace BriskTemplate {

class GamePanel : public Panel {
public:
    /// The money display; child 1's child 0 is the number's text.
    engine::Ref<engine::RectLayout> coinPanelRect;
    /// Carries the restart button.
    engine::Ref<engine::RectLayout> restartButtonRect;

    static void Describe(engine::Schema<GamePanel>& s);
    void OnPrepare() override;
    void OnCreate() override;
    void OnStart() override;

    engine::Text* moneyText() const;
    engine::Button* restartButton() const;

    /// Counts the shown number to `to` over `duration` and pulses the display.
    void SetMoney(float to, float duration);
    /// Adds to the running total and counts the display to it (never past the largest int).
    void AddMoney(int amount);
    /// Counts the display to the player's whole money, `total`, which it holds from now on.
    void ShowMoney(int total);
    void OnClickRestartButton();
    /// Whether the stage now shown refuses a restart (the trophy room does once its trophy is
    /// placed). Set by the stage at registration, so that the panels need not know it; null
    /// refuses nothing.
    static bool (*refusesRestart)();

private:
    /// The player's money when the panel first runs, and what the display counts to since.
    int inGameCurrency = 0;
    /// The exact number a count-up from ShowMoney ends on; a float cannot hold every int.
    std::optional<int> _exactTarget;
    engine::Tween tween;
    engine::Tween _pulse; // the running pulse: a new one replaces it, from the rest scale
    engine::Vec3 _restScale{1, 1, 1}; // the display's scale before any pulse
    bool _restScaleKnown = false;
    bool _listenerRoomMade = false;

    void MakeRoomForListener();
};

} // namespace BriskTemplate
