#include "game/shell/DataManager.h"

#include "engine/store/Store.h"
#include "game/shell/SingleInstance.h"

namespace BriskTemplate {

engine::Ref<DataManager> DataManager::instance;

void DataManager::Describe(engine::Schema<DataManager>& s) {
    s.Method("SetLevel", &DataManager::SetLevel);
    s.Method("SetMoney", &DataManager::SetMoney);
    s.Method("SetSound", &DataManager::SetSound);
    s.Method("SetVibration", &DataManager::SetVibration);
}

void DataManager::OnCreate() {
    if (!ClaimProcessWideInstance(*this, instance)) {
        return;
    }
    ReadSavedValues();
}

void DataManager::ReadSavedValues() {
    engine::Store& store = engine::Store::Current();
    // A stored level below 1 can only be damage; the first level is the safe reading.
    level = std::max(1, store.GetInt(LEVEL_DATA, 1));
    money = store.GetInt(MONEY_DATA, 0);
    sound = store.GetInt(SOUND_DATA, 1) == 1;
    vibration = store.GetInt(VIBRATION_DATA, 1) == 1;
    engine::trace::Record("saved_values", {{"level", level}, {"money", money}, {"sound", sound},
                                           {"vibration", vibration}});
}

void DataManager::SetLevel(int _level) {
    level = _level;
    engine::Store::Current().SetInt(LEVEL_DATA, level);
    engine::Store::Current().Save();
}

void DataManager::SetMoney(int _money) {
    money = _money;
    engine::Store::Current().SetInt(MONEY_DATA, money);
    engine::Store::Current().Save();
}

void DataManager::SetSound(bool isOn) {
    engine::Store::Current().SetInt(SOUND_DATA, isOn ? 1 : 0);
    engine::Store::Current().Save();
    sound = isOn;
}

void DataManager::SetVibration(bool isOn) {
    engine::Store::Current().SetInt(VIBRATION_DATA, isOn ? 1 : 0);
    engine::Store::Current().Save();
    vibration = isOn;
}

} // namespace BriskTemplate
