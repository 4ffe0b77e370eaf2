// The sand-art level's controller. For now it holds the operations the level's controls reach
// through the level manager; its stages (pouring, pressing, crushing, shattering, cutting)
// come with the sand-art levels.
#pragma once

#include "engine/core/Engine.h"

class PlayerManager : public engine::Component {
public:
    static engine::Ref<PlayerManager> instance;

    void OnCreate() override;

    void ChooseColor(int colorIndex);
    void StopPour();
    void ToggleSmashing(bool isHolding);
    void CrushOneBig();
};
