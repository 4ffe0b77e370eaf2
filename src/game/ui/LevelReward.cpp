#include "game/ui/LevelReward.h"

#include "game/shell/GameManager.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"

namespace BriskTemplate {

void LevelReward::Describe(engine::Schema<LevelReward>& s) {
    s.Field("amount", &LevelReward::amount).Min(0).Doc("Coins a won level pays");
    s.Method("Pay", &LevelReward::Pay);
}

void LevelReward::Pay(bool success) {
    GameManager* game = GameManager::instance.GetLive();
    if (!success || !game) {
        return;
    }
    game->AddMoney(amount);
    // The display follows the money as the game holds it, whatever AddMoney made of the sum.
    const UIManager* ui = UIManager::instance.GetLive();
    if (GamePanel* panel = ui ? ui->gamePanel.GetLive() : nullptr) {
        panel->ShowMoney(game->money);
    }
}

} // namespace BriskTemplate
