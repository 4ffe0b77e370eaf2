// The settings fan: a gear button that opens and closes two switch buttons (sound and
// vibration). Each switch flips its saved value and shows its on or off picture.
#pragma once

#include "engine/tween/Sequence.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Sprite.h"

namespace BriskTemplate {

struct SettingsSprite {
    engine::AssetRef<engine::Sprite> on;
    engine::AssetRef<engine::Sprite> off;

    static void Describe(engine::Schema<SettingsSprite>& s) {
        s.Field("on", &SettingsSprite::on).Doc("Picture while the switch is on");
        s.Field("off", &SettingsSprite::off).Doc("Picture while the switch is off");
    }
};

class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::RectLayout> settingsIcon;
    engine::Ref<engine::RectLayout> settingsButton;
    engine::Ref<engine::RectLayout> soundButton;
    engine::Ref<engine::RectLayout> vibrationButton;
    engine::Ref<engine::Image> soundImg;
    engine::Ref<engine::Image> vibrationImg;
    SettingsSprite soundSprites;
    SettingsSprite vibrationSprites;

    static void Describe(engine::Schema<SettingsPanel>& s);
    void OnStart() override;

    void OnPressSettingsButton();
    void OnPressSoundButton();
    void OnPressVibrationButton();
    void AppearSettings(float duration);
    void DisappearSettings(float duration);

    bool open() const { return isOpen; }

private:
    engine::Vec2 soundStartPos{0, 0};
    engine::Vec2 vibrationStartPos{0, 0};
    bool isOpen = false;
    engine::Sequence activeTween;
};

} // namespace BriskTemplate
