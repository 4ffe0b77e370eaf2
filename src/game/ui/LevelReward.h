// The coins a won level pays. The scene binds Pay to the moment its level is won: a win adds
// `amount` to the player's money, which is saved at once, and the in-game panel counts up to
// the new total. The trophy room, which every won sand-art level passes once, binds it to the
// placing of the trophy, while its in-game panel is on screen.
#pragma once

#include "engine/core/Engine.h"

namespace BriskTemplate {

class LevelReward : public engine::Component {
public:
    /// Coins per level won.
    int amount = 25;

    static void Describe(engine::Schema<LevelReward>& s);

    /// A won level (true) pays; a lost one pays nothing.
    void Pay(bool success);
};

} // namespace BriskTemplate
