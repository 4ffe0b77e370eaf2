// Whole sand-art levels of the shipped content played through the player's own input: the
// start button, the colour buttons, the smash and crush buttons, taps on the screen and the
// knife's swerves, until the level hands over to the trophy room (or ends in scene 0).
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "game/level/DraggableObject.h"
#include "game/level/PlayerManager.h"
#include "game/level/ShippedLevelFixture.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/UIManager.h"

namespace {

using engine::PointerAction;
using engine::Vec2;

// Plays complete levels of three kinds through queued pointer events, so a test passes only when
// the buttons, the layer logic and the cutting or placing work as a chain. StartLevel puts the
// level number in the save, loads scene 0 and taps start. From there each test alternates waiting
// on the player manager's state with the next touch, since a touch sent before its stage opens may
// be ignored. Waits are bounded, and most are asserted, so a stalled stage stops the test where it
// got stuck.
class PlaythroughTest : public level_testing::ShippedLevelFixture {
protected:
    // Reference-screen point (1080×1920, origin bottom left) of the start button.
    static constexpr Vec2 kStart{540, 480};

    Vec2 SmashButton() { return Centre(*ui().smashBG); }
    Vec2 CrushButton() { return Centre(*ui().smashOneBigBG); }

    // The level number goes into the saved values before the store is opened and the scene starts;
    // the half second after the tap lets the start take effect before a test touches the colours.
    void StartLevel(int level) {
        saves.values["level"] = level;
        OpenStore();
        Start(0);
        ASSERT_NE(PlayerManager::instance.GetLive(), nullptr);
        Tap(kStart.x, kStart.y);
        Seconds(0.5f);
    }

    bool Shown(const engine::RectLayout* rect) const {
        return rect && rect->object().activeInHierarchy();
    }

    /// Swerves the finger down the screen until the knife has made `cuts` cuts.
    bool Cut(int cuts, float seconds) {
        // Each failed check plays one whole stroke: a press, 30 moves of 12 units and a release,
        // 32 frames in all. The time limit must therefore cover many strokes.
        return Until(
            [&] {
                // Checked before pressing too, so no extra stroke is made once the count is
                // reached.
                if (pm().cutIndex >= cuts) {
                    return true;
                }
                Pointer(PointerAction::Kind::Down, kMiddle);
                Frames(1);
                for (int i = 1; i <= 30; ++i) {
                    Pointer(PointerAction::Kind::Move,
                            kMiddle - Vec2(0, 12.0f * static_cast<float>(i)));
                    Frames(1);
                }
                // The release is at 360 below the middle, the same point as the last move (30 ×
                // 12), so the finger does not jump as it lifts.
                Pointer(PointerAction::Kind::Up, kMiddle - Vec2(0, 360));
                Frames(1);
                return pm().cutIndex >= cuts;
            },
            seconds);
    }
};

TEST_F(PlaythroughTest, AGlassLevelIsPouredPressedAndCutThroughToTheTrophyRoom) {
    StartLevel(1);
    BriskTemplate::UIManager& ui = this->ui();
    const int cuts = pm().cutPoints->childCount();
    for (int layer = 0; layer < 2; ++layer) {
        SCOPED_TRACE(layer);
        const int quota = pm().requiredPourAmounts[static_cast<size_t>(layer)];
        ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
        ASSERT_TRUE(Hold(
            ColorButton(layer), [&] { return pm().pouredAmount >= quota; }, 30));
        // The hold ends on reaching or passing the quota; this equality is what catches a piece
        // too many.
        EXPECT_EQ(pm().pouredAmount, quota);
        ASSERT_TRUE(Until([&] { return Shown(ui.smashBG.Get()); }, 10)) << "the smash button comes";
        // The layer counter moves on when pressing is done: for layer 0 the hold lasts until it
        // reads 1.
        ASSERT_TRUE(Hold(
            SmashButton(), [&] { return pm().currentSandLayer > layer; }, 40));
    }
    // Ties go to the lower index, so a result of 1 means colour 1 is strictly ahead of colour 0.
    EXPECT_EQ(pm().GetMostPouredIndex(), 1) << "layer 1 was poured in colour 1";
    ASSERT_TRUE(Until([&] { return pm().canCut; }, 15)) << "the block reaches the knife";
    ASSERT_TRUE(Cut(cuts, 90));
    EXPECT_TRUE(Until([&] { return world->activeSceneIndex() == 1; }, 10))
        << "the trophy room follows";
}

TEST_F(PlaythroughTest, AOneBigSandLevelIsDroppedCrushedAndCutThroughToTheTrophyRoom) {
    StartLevel(3);
    BriskTemplate::UIManager& ui = this->ui();
    const int cuts = pm().cutPoints->childCount();
    for (int layer = 0; layer < 3; ++layer) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
        // The button is picked by the level's required colour for this layer, not by the layer's
        // own number as in the glass level.
        const Vec2 colour = ColorButton(pm().requiredColors[static_cast<size_t>(layer)]);
        Tap(colour.x, colour.y);
        ASSERT_TRUE(Until([&] { return Shown(ui.smashOneBigBG.Get()); }, 10))
            << "the crush button comes";
        Tap(CrushButton().x, CrushButton().y);
        // Waiting for the index to pass this layer keeps the next round from starting on an
        // unfinished crush.
        ASSERT_TRUE(Until([&] { return pm().currentSubstanceIndex > layer; }, 10));
    }
    ASSERT_TRUE(Until([&] { return pm().canCut || pm().cutObjects->activeInHierarchy(); }, 15));
    ASSERT_TRUE(Cut(cuts, 90));
    EXPECT_TRUE(Until([&] { return world->activeSceneIndex() == 1; }, 10))
        << "the trophy room follows";
}

TEST_F(PlaythroughTest, AShatteringLevelIsPressedShatteredAndJudgedInTheLevelScene) {
    StartLevel(4);
    for (int layer = 0; layer < pm().totalProcessAmount; ++layer) {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
        const Vec2 colour = ColorButton(pm().requiredColors[static_cast<size_t>(layer)]);
        Tap(colour.x, colour.y);
        EXPECT_EQ(pm().chosenColors[static_cast<size_t>(layer)],
                  pm().requiredColors[static_cast<size_t>(layer)]);
        Tap(kMiddle.x, kMiddle.y);
        // Either flag ends the wait, because shattering may begin instead of another layer.
        ASSERT_TRUE(Until([&] { return !pm().canBeProcessed || pm().isShattering; }, 10));
    }
    ASSERT_TRUE(Until([&] { return pm().isShattering; }, 10));
    ASSERT_TRUE(Hold(
        kMiddle, [&] { return pm().isShattered; }, 30))
        << "holding drives the laser through";
    Seconds(1);
    // A level without draggable objects skips the placing and goes straight to the verdict.
    if (pm().draggableObjects) {
        const engine::Camera& camera = *BriskTemplate::CameraManager::instance.GetLive()->cam;
        auto screen = [&](engine::Vec3 p) {
            const engine::Vec3 s = camera.WorldToScreenPoint(p);
            return Vec2(s.x, s.y);
        };
        // A placed object joins its place's group, so the list is taken before the first drag.
        std::vector<::DraggableObject*> objects;
        pm().draggableObjects->GetAllInChildren(objects, false);
        ASSERT_EQ(static_cast<int>(objects.size()), pm().draggableObjectAmount);
        for (size_t i = 0; i < objects.size(); ++i) {
            ::DraggableObject& d = *objects[i];
            // Both ends are projected just before each drag, so they reflect whatever earlier
            // drops have moved.
            const Vec2 from = screen(d.transform().position());
            const Vec2 to = screen(d.dragPlace->transform().position());
            Pointer(PointerAction::Kind::Down, from);
            Frames(3);
            // Twenty even steps: k = 10 is halfway and k = 20 lands exactly on the target, where
            // the release follows.
            for (int k = 1; k <= 20; ++k) {
                Pointer(PointerAction::Kind::Move,
                        from + (to - from) * (static_cast<float>(k) / 20));
                Frames(1);
            }
            Pointer(PointerAction::Kind::Up, to);
            Seconds(0.7f);
            EXPECT_TRUE(d.isPlaced) << i;
        }
    }
    // This level is judged by its traced end event rather than by a scene change; an end without
    // success would run out the ten seconds.
    EXPECT_TRUE(Until([&] { return Traced("\"level_end\",\"success\":true"); }, 10))
        << "the colours asked for were chosen, and every object is in its place";
}

} // namespace
