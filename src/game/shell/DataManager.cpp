#include "game/shell/DataManager.h"

#include <algorithm>
#include <limits>
#include <string>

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
    // The trophy room saves the level and the money in a frame of play.
    engine::Store& store = engine::Store::Current();
    for (const char* key : {LEVEL_DATA, MONEY_DATA, SOUND_DATA, VIBRATION_DATA}) {
        store.MakeRoomFor(key);
    }
}

namespace {

// A saved value outside what the game can show can only be damage (or a hand-edited file); it
// reads as the nearest value that makes sense, and the player's other values are kept. Said
// once, when the values are read.
int ReadWithin(const engine::Store& store, const char* key, int defaultValue, int min, int max) {
    const int stored = store.GetInt(key, defaultValue);
    const int read = std::clamp(stored, min, max);
    if (read != stored) {
        engine::LogDiagnostic("saved value \"" + std::string(key) + "\" is " +
                              std::to_string(stored) + ", outside " + std::to_string(min) + " to " +
                              std::to_string(max) + "; it reads as " + std::to_string(read));
    }
    return read;
}

// Only 1 counts as on; anything but 0 or 1 is damage, said once, and reads as off.
bool ReadSwitch(const engine::Store& store, const char* key) {
    const int stored = store.GetInt(key, 1);
    if (stored != 0 && stored != 1) {
        engine::LogDiagnostic("saved switch \"" + std::string(key) + "\" is " +
                              std::to_string(stored) +
                              ", neither 0 (off) nor 1 (on); it reads as off");
    }
    return stored == 1;
}

constexpr int kMaxInt = std::numeric_limits<int>::max();

} // namespace

void DataManager::ReadSavedValues() {
    const engine::Store& store = engine::Store::Current();
    level = ReadWithin(store, LEVEL_DATA, 1, 1, kMaxInt);
    money = ReadWithin(store, MONEY_DATA, 0, 0, kMaxInt);
    sound = ReadSwitch(store, SOUND_DATA);
    vibration = ReadSwitch(store, VIBRATION_DATA);
    engine::trace::Record(
        "saved_values",
        {{"level", level}, {"money", money}, {"sound", sound}, {"vibration", vibration}});
}

// The setters keep the values in their domain whatever a caller passes, so that nothing out of
// range is ever saved.
void DataManager::SetLevel(int _level) {
    level = std::max(1, _level);
    engine::Store::Current().SetInt(LEVEL_DATA, level);
    engine::Store::Current().Save();
}

void DataManager::SetMoney(int _money) {
    money = std::max(0, _money);
    engine::Store::Current().SetInt(MONEY_DATA, money);
    engine::Store::Current().Save();
}

void DataManager::SetSound(bool isOn) {
    engine::Store::Current().SetInt(SOUND_DATA, isOn ? 1 : 0);
    engine::Store::Current().Save();
    sound = isOn;
}

bool DataManager::VibrationOn() {
    const DataManager* data = instance.GetLive();
    return data && data->vibration;
}

void DataManager::SetVibration(bool isOn) {
    engine::Store::Current().SetInt(VIBRATION_DATA, isOn ? 1 : 0);
    engine::Store::Current().Save();
    vibration = isOn;
}

} // namespace BriskTemplate
