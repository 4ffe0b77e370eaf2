/*
 * Opens and closes a fan of two switch buttons and flips the saved setting behind each. OnStart
 * records where the buttons belong when open and then collapses them, and the gear press
 * alternates between AppearSettings and DisappearSettings according to isOpen. Both animations
 * share activeTween, which is completed before a new one starts. The switches read and write the
 * DataManager, and the sound switch also informs the SoundManager.
 */
#include "game/ui/SettingsPanel.h"

#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiTweens.h"
#include "game/shell/DataManager.h"
#include "game/shell/SoundManager.h"

namespace BriskTemplate {

void SettingsPanel::Describe(engine::Schema<SettingsPanel>& s) {
    s.Field("settingsIcon", &SettingsPanel::settingsIcon)
        .NotEmpty()
        .Doc("The gear icon that spins when the panel opens or closes");
    s.Field("settingsButton", &SettingsPanel::settingsButton)
        .NotEmpty()
        .Doc("The settings button; the switch buttons fan out from it");
    s.Field("soundButton", &SettingsPanel::soundButton).NotEmpty().Doc("The sound switch button");
    s.Field("vibrationButton", &SettingsPanel::vibrationButton)
        .NotEmpty()
        .Doc("The vibration switch button");
    s.Field("soundImg", &SettingsPanel::soundImg).NotEmpty().Doc("The sound button's picture");
    s.Field("vibrationImg", &SettingsPanel::vibrationImg)
        .NotEmpty()
        .Doc("The vibration button's picture");
    s.Field("soundSprites", &SettingsPanel::soundSprites).Doc("Pictures for sound on and off");
    s.Field("vibrationSprites", &SettingsPanel::vibrationSprites)
        .Doc("Pictures for vibration on and off");
    s.Method("OnPressSettingsButton", &SettingsPanel::OnPressSettingsButton);
    s.Method("OnPressSoundButton", &SettingsPanel::OnPressSoundButton);
    s.Method("OnPressVibrationButton", &SettingsPanel::OnPressVibrationButton);
}

void SettingsPanel::OnStart() {
    // The two picture sets are not checked here, but every reference used below is.
    if (!soundButton || !vibrationButton || !settingsButton || !soundImg || !vibrationImg) {
        return;
    }
    // Read before the buttons are moved: these are the open positions AppearSettings returns to,
    // and moving first would record the gear's position instead.
    soundStartPos = soundButton->anchoredPosition();
    vibrationStartPos = vibrationButton->anchoredPosition();
    // Collapsed means scale 0, on the gear, with transparent pictures, which is what the opening
    // animation grows out of.
    soundButton->transform().SetLocalScale({0, 0, 0});
    vibrationButton->transform().SetLocalScale({0, 0, 0});
    soundButton->SetAnchoredPosition(settingsButton->anchoredPosition());
    vibrationButton->SetAnchoredPosition(settingsButton->anchoredPosition());
    const DataManager* data = DataManager::instance.GetLive();
    // Without a DataManager both switches show as on.
    const bool sound = !data || data->sound;
    const bool vibration = !data || data->vibration;
    soundImg->sprite = sound ? soundSprites.on : soundSprites.off;
    vibrationImg->sprite = vibration ? vibrationSprites.on : vibrationSprites.off;
    const engine::Color c = soundImg->color;
    soundImg->color = engine::Color(c.r, c.g, c.b, 0);
    vibrationImg->color = engine::Color(c.r, c.g, c.b, 0);
}

void SettingsPanel::OnPressSettingsButton() {
    if (isOpen) {
        DisappearSettings(0.3f);
    } else {
        AppearSettings(0.3f);
    }
    // Flipped at the press, not when the animation ends, so a second press during the 0.3 seconds
    // already runs the opposite animation.
    isOpen = !isOpen;
}

void SettingsPanel::OnPressSoundButton() {
    DataManager* data = DataManager::instance.GetLive();
    ENGINE_ASSERT(data, "the DataManager of scene 0 exists while the settings are open");
    // The setting changes first; the picture and the SoundManager below are then derived from the
    // new value.
    data->SetSound(!data->sound);
    soundImg->sprite = data->sound ? soundSprites.on : soundSprites.off;
    if (SoundManager* sounds = SoundManager::instance.GetLive()) {
        // The argument is the negated setting: switching sound off passes true, switching it on
        // passes false.
        sounds->AllSound(!data->sound);
    }
}

void SettingsPanel::OnPressVibrationButton() {
    DataManager* data = DataManager::instance.GetLive();
    ENGINE_ASSERT(data, "the DataManager of scene 0 exists while the settings are open");
    data->SetVibration(!data->vibration);
    vibrationImg->sprite = data->vibration ? vibrationSprites.on : vibrationSprites.off;
}

void SettingsPanel::AppearSettings(float d) {
    engine::TweenRotate(settingsIcon->transform(), {0, 0, -360}, d, engine::RotateMode::FullTurn);
    // A press in mid-animation first brings the running sequence to its end, so two sequences
    // never pull at the same buttons. The gear's spin is not part of activeTween and is not
    // completed here.
    activeTween.Complete();
    engine::Sequence s = engine::TweenSequence();
    // Moving and scaling take half of d and the picture's fade all of it: with d at 0.3, a button
    // is in place after 0.15 seconds and opaque after 0.3. OutBack carries the scale a little past
    // 1 before it settles.
    s.Join(engine::TweenAnchoredPosition(*soundButton, soundStartPos, d * 0.5f));
    s.Join(engine::TweenScale(soundButton->transform(), 1.0f, d * 0.5f)
               .SetEase(engine::Ease::OutBack));
    s.Join(engine::TweenAlpha(*soundImg, 1.0f, d));
    s.Join(engine::TweenAnchoredPosition(*vibrationButton, vibrationStartPos, d * 0.5f));
    s.Join(engine::TweenScale(vibrationButton->transform(), 1.0f, d * 0.5f)
               .SetEase(engine::Ease::OutBack));
    s.Join(engine::TweenAlpha(*vibrationImg, 1.0f, d));
    // Kept so that the next press can complete it.
    activeTween = s;
}

void SettingsPanel::DisappearSettings(float d) {
    engine::TweenRotate(settingsIcon->transform(), {0, 0, 360}, d, engine::RotateMode::FullTurn);
    activeTween.Complete();
    const float soundHeight = soundButton->size().y;
    const float vibrationHeight = vibrationButton->size().y;
    engine::Sequence s = engine::TweenSequence();
    // The closed position comes from the button's own height: a button 100 high ends at x 0, y
    // -50. The next opening starts from there, while the first one starts from the gear's position
    // set in OnStart.
    s.Join(engine::TweenAnchoredPosition(*soundButton, {0, -soundHeight / 2}, d * 0.5f));
    // InBack swells the button slightly before it shrinks to 0.
    s.Join(
        engine::TweenScale(soundButton->transform(), 0.0f, d * 0.5f).SetEase(engine::Ease::InBack));
    s.Join(engine::TweenAlpha(*soundImg, 0.0f, d));
    s.Join(engine::TweenAnchoredPosition(*vibrationButton, {0, -vibrationHeight / 2}, d * 0.5f));
    s.Join(engine::TweenScale(vibrationButton->transform(), 0.0f, d * 0.5f)
               .SetEase(engine::Ease::InBack));
    s.Join(engine::TweenAlpha(*vibrationImg, 0.0f, d));
    activeTween = s;
}

} // namespace BriskTemplate
