// The start panel: the level number, the money and the start button.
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
    /// The start button's click.
    void OnPressStart();
};

} // namespace BriskTemplate
