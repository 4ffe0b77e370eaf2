// A shipped sand-art level in the real scene 0, played through the player's own input: taps
// and holds at the controls' places on the 1080×1920 reference screen, in frames of 1/60 s.
#pragma once

#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "game/ShellFixture.h"
#include "game/level/PlayerManager.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace level_testing {

class ShippedLevelFixture : public game_testing::ShellFixture {
protected:
    using Vec2 = engine::Vec2;
    using PointerAction = engine::PointerAction;

    static constexpr Vec2 kMiddle{540, 960};

    /// Scene 0 at saved level `level`, the start panel still up.
    void OpenLevel(int level) {
        saves.values["level"] = level;
        OpenStore();
        Start(0);
        ASSERT_NE(PlayerManager::instance.GetLive(), nullptr);
    }
    /// Taps the start button and lets the start panel fade.
    void PressStart() {
        const Vec2 start = Centre(*StartButton());
        Tap(start.x, start.y);
        Seconds(0.5f);
    }

    static Vec2 Centre(const engine::RectLayout& rect) {
        Vec2 corners[4];
        rect.GetWorldCorners(corners);
        return (corners[0] + corners[2]) * 0.5f;
    }
    BriskTemplate::UIManager& ui() { return *BriskTemplate::UIManager::instance.GetLive(); }
    PlayerManager& pm() { return *PlayerManager::instance.GetLive(); }

    const engine::RectLayout* StartButton() {
        engine::SceneObject* button = ui().mainPanel->object().Find("StartButton");
        return button ? button->Get<engine::RectLayout>() : nullptr;
    }
    Vec2 ColorButton(int i) {
        engine::Button* b = i == 0   ? ui().colorButton0.Get()
                            : i == 1 ? ui().colorButton1.Get()
                                     : ui().colorButton2.Get();
        return Centre(*b->object().Get<engine::RectLayout>());
    }
    void TapAt(Vec2 at) { Tap(at.x, at.y); }
    void Pointer(PointerAction::Kind kind, Vec2 at) {
        engine::Input::Current().QueuePointer({kind, 0, at, true});
    }

    /// Runs frames until `done` holds or `seconds` pass; false on the time running out.
    template <class F> bool Until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) {
                return true;
            }
            Frames(1);
        }
        return done();
    }
    /// Holds `at` until `done`, then lets go.
    template <class F> bool Hold(Vec2 at, F done, float seconds) {
        Pointer(PointerAction::Kind::Down, at);
        const bool ok = Until(done, seconds);
        Pointer(PointerAction::Kind::Up, at);
        Frames(1);
        return ok;
    }
    /// One swerve of the finger down the screen.
    void Swerve() {
        Pointer(PointerAction::Kind::Down, kMiddle);
        Frames(1);
        for (int i = 1; i <= 30; ++i) {
            Pointer(PointerAction::Kind::Move, kMiddle - Vec2(0, 12.0f * static_cast<float>(i)));
            Frames(1);
        }
        Pointer(PointerAction::Kind::Up, kMiddle - Vec2(0, 360));
        Frames(1);
    }

    static bool Shown(const engine::RectLayout* rect) {
        return rect && rect->object().activeInHierarchy();
    }
};

} // namespace level_testing
