// The start panel: the level number, the money and the start button. Its texts follow the
// game's level and money whenever they change while it shows.
#pragma once

#include "engine/ui/Text.h"
#include "game/ui/Panel.h"

namespace BriskTemplate {

class MainPanel : public Panel {
public:
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> moneyText;

    static void Describe(engine::Schema<MainPanel>& s);
    void OnStart() override;
    void Update() override;
    /// The start button's click.
    void OnPressStart();

private:
    void ShowProgress();
    int _shownLevel = 0;
    int _shownMoney = 0;
    bool _shown = false;
};

} // namespace BriskTemplate
