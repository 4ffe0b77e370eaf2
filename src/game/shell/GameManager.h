// The values the game works with during a run (level, template count, the level the loop
// restarts from, money) and the operations that advance the level and open scenes.
#pragma once

#include <string>

#include "engine/core/Engine.h"

namespace BriskTemplate {

class GameManager : public engine::Component {
public:
    /// -1: take the saved level (always on phones).
    int level = -1;
    int levelCount = 10;
    int levelLoopFrom = 3;
    int money = 0;

    static engine::Ref<GameManager> instance;

    static void Describe(engine::Schema<GameManager>& s);
    void OnCreate() override;

    void AddMoney(int amount);
    /// The only place the saved level advances.
    void LevelUp();
    /// One level on, staying at the largest int once there.
    static int NextLevel(int levelNumber);
    /// Kills every running tween, then loads scene 0 (whatever scene is active).
    void RestartScene();
    void OpenScene(int sceneIndex);
    void OpenScene(const std::string& sceneName);

    /// The level template that `levelNumber` plays, by the level-loop rule: past the last
    /// template the game cycles through templates levelLoopFrom..levelCount.
    static int TemplateNumber(int levelNumber, int levelCount, int levelLoopFrom);
};

} // namespace BriskTemplate
