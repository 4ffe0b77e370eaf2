#include "game/shell/GameManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/content/Assets.h"
#include "engine/tween/Tween.h"
#include "game/shell/DataManager.h"
#include "game/shell/LevelManager.h"
#include "game/shell/SingleInstance.h"
#include "platform/device/RunningPlatform.h"

namespace BriskTemplate {

engine::Ref<GameManager> GameManager::instance;

void GameManager::Describe(engine::Schema<GameManager>& s) {
    s.Field("level", &GameManager::level)
        .Doc("Level number played; -1 takes the saved level at start");
    s.Field("levelCount", &GameManager::levelCount)
        .Min(1)
        .Doc("How many level templates exist (levels/level-1 to -N)");
    s.Field("levelLoopFrom", &GameManager::levelLoopFrom)
        .Min(1)
        .Doc("First template played again once the player passes levelCount");
    s.Field("money", &GameManager::money).Doc("Money the player has");
    s.Rule([](const GameManager& g) {
        // A loop start past the last template would make the level-loop rule never end.
        return g.levelLoopFrom <= g.levelCount
                   ? std::string()
                   : "levelLoopFrom: must be at most levelCount (" + std::to_string(g.levelCount) +
                         "), got " + std::to_string(g.levelLoopFrom);
    });
    s.Rule([](const GameManager& g) -> std::string {
        // Every level of the cycle needs its sand-art template and its runner course; a missing
        // one would leave the player in an empty scene with nothing to do.
        engine::AssetLibrary* library = engine::AssetLibrary::CurrentOrNull();
        if (!library) {
            return {};
        }
        for (int n = 1; n <= g.levelCount; ++n) {
            for (int scene : {0, 2}) {
                const std::string path = LevelManager::TemplatePath(scene, n);
                if (!library->Has(path)) {
                    return "levelCount: level " + std::to_string(n) + " needs the template \"" +
                           path + "\", which is missing";
                }
            }
        }
        return {};
    });
    s.Method("AddMoney", &GameManager::AddMoney);
    s.Method("LevelUp", &GameManager::LevelUp);
    s.Method("RestartScene", &GameManager::RestartScene);
    s.Method("OpenScene", static_cast<void (GameManager::*)(int)>(&GameManager::OpenScene));
    s.Method("OpenScene",
             static_cast<void (GameManager::*)(const std::string&)>(&GameManager::OpenScene));
}

void GameManager::OnCreate() {
    if (!ClaimProcessWideInstance(*this, instance)) {
        return;
    }
    const platform::Platform running = platform::RunningPlatform::Current();
    if (running == platform::Platform::Android || running == platform::Platform::IPhone ||
        level == -1) {
        level = DataManager::instance->level;
    }
    money = DataManager::instance->money;
}

// Money and the level stop at the largest int instead of wrapping to a negative number (which
// would read back as level 1: all progress lost); money never goes below 0.
void GameManager::AddMoney(int amount) {
    const int64_t sum = static_cast<int64_t>(money) + amount;
    money = static_cast<int>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max()));
    DataManager::instance->SetMoney(money);
}

void GameManager::LevelUp() {
    level = NextLevel(level);
    DataManager::instance->SetLevel(level);
}

int GameManager::NextLevel(int levelNumber) {
    return levelNumber < std::numeric_limits<int>::max() ? levelNumber + 1 : levelNumber;
}

void GameManager::RestartScene() {
    engine::KillAllTweens();
    world().LoadScene(0);
}

void GameManager::OpenScene(int sceneIndex) {
    world().LoadScene(sceneIndex);
}

void GameManager::OpenScene(const std::string& sceneName) {
    world().LoadScene(sceneName);
}

int GameManager::TemplateNumber(int levelNumber, int levelCount, int levelLoopFrom) {
    if (levelNumber <= levelCount || levelLoopFrom < 1 || levelLoopFrom > levelCount) {
        return levelNumber;
    }
    // Each pass of the loop subtracts the cycle length; do all the passes at once.
    const int cycle = levelCount - levelLoopFrom + 1;
    const int passes = (levelNumber - levelCount + cycle - 1) / cycle;
    return levelNumber - passes * cycle;
}

} // namespace BriskTemplate
