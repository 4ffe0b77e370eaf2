// The player's saved progress: level, money and the sound and vibration switches. Read once
// when the first scene is made; every change is written and flushed at once, so a value the
// game has shown is never lost to a crash.
#pragma once

#include "engine/core/Engine.h"

namespace BriskTemplate {

class DataManager : public engine::Component {
public:
    static constexpr const char* LEVEL_DATA = "level";
    static constexpr const char* MONEY_DATA = "money";
    static constexpr const char* SOUND_DATA = "sound";
    static constexpr const char* VIBRATION_DATA = "vibration";

    int level = 1;
    int money = 0;
    bool sound = true;
    bool vibration = true;

    static engine::Ref<DataManager> instance;

    /// Whether a stage may tap the phone: the player's vibration switch, off while no
    /// DataManager runs. Every stage asks before a tap but the runner, whose taps ignore the
    /// switch.
    static bool VibrationOn();

    static void Describe(engine::Schema<DataManager>& s);
    void OnCreate() override;

    void SetLevel(int _level);
    void SetMoney(int _money);
    void SetSound(bool isOn);
    void SetVibration(bool isOn);

private:
    void ReadSavedValues();
};

} // namespace BriskTemplate
