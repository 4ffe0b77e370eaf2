// The coins a won level pays. The scene binds Pay to the end of its level: a win adds `amount`
// to the player's money, which is saved at once, and the in-game panel counts up to the new
// total. The trophy room, which every won sand-art level passes once, is where it is bound.
#pragma once

#include "engine/core/Engine.h"

namespace BriskTemplate {

class LevelReward : public engine::Component {
public:
    /// Coins per level won.
    int amount = 25;

    static void Describe(engine::Schema<LevelReward>& s);

    /// The level has ended: a win (true) pays, a loss pays nothing.
    void Pay(bool success);
};

} // namespace BriskTemplate
