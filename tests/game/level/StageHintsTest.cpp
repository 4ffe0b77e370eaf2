// The stage instructions of the shipped levels, played through by the player's own input: a
// table of levels with the instructions each shows, in order. After every frame a watcher
// checks that at most one instruction is on screen, and that it stands only while its action
// can be done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/level/DraggableObject.h"
#include "game/level/ShippedLevelFixture.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/TutorialPanel.h"

namespace {

using Hint = PlayerManager::StageHint;

// A null rect counts as not up, so callers can pass the result of Get() without checking it first.
bool Up(const engine::RectLayout* rect) {
    return rect && rect->object().activeInHierarchy();
}

/// The instructions on screen now, by their text.
std::vector<std::string> Instructions(const BriskTemplate::UIManager& ui) {
    // The three labels are looked at before the tutorial panel, so when several instructions are
    // up at once the first entry is a label's text. The watcher logs that first entry as the
    // current instruction.
    std::vector<std::string> shown;
    for (const engine::RectLayout* label :
         {ui.colorPick.Get(), ui.tapToSqueeze.Get(), ui.holdToShatter.Get()}) {
        if (Up(label)) {
            shown.push_back(label->object().Get<engine::Text>()->text());
        }
    }
    // A missing panel, an inactive one and an active one with empty text all count as showing
    // nothing. Without the check for empty text, an open but blank panel would be reported as a
    // second instruction.
    const BriskTemplate::TutorialPanel* tutorial = ui.tutorialPanel.GetLive();
    if (tutorial && tutorial->object().activeInHierarchy() &&
        !tutorial->instruction->text().empty()) {
        shown.push_back(tutorial->instruction->text());
    }
    return shown;
}

/// Whether what `text` asks for can be done now.
bool Possible(const std::string& text, const PlayerManager& pm,
              const BriskTemplate::UIManager& ui) {
    // Both texts belong to the same stage, the choice of a colour, so they share one condition:
    // the player manager accepts a pick and the colour buttons are on screen.
    if (text == "PICK A COLOR" || text == "HOLD TO POUR") {
        return pm.canPickColor && Up(ui.colorsBG.Get());
    }
    if (text == "HOLD TO CRUSH") {
        return Up(ui.smashBG.Get());
    }
    if (text == "TAP TO SQUEEZE") {
        // The same words serve two kinds of level. With one big sand there is a button to tap,
        // which PlayOneBigSand uses; in a laser level there is none, the tap goes to the middle of
        // the screen, and canBeProcessed tells whether it is due.
        return Up(ui.smashOneBigBG.Get()) || (pm.laser && pm.canBeProcessed);
    }
    if (text == "HOLD TO SHATTER") {
        return pm.isShattering && !pm.isShattered;
    }
    if (text == "SWERVE TO SLICE") {
        // With three cut points the instruction may stand while cutIndex is 0, 1 or 2. At 3 there
        // is nothing left to slice, which is also where PlayCutting stops swerving.
        return pm.cutIndex < pm.cutPoints->childCount();
    }
    if (text == "DRAG TO PLACE") {
        return pm.isShattered && pm.draggedObjectAmount < pm.draggableObjectAmount;
    }
    // A text not listed above counts as impossible, so the watcher reports a new or reworded
    // instruction until its condition is added here.
    return false;
}

/// What the watcher saw; it outlives the watcher, which goes with scene 0.
struct Seen {
    std::vector<std::string> sequence; ///< each instruction as it came up
    std::vector<std::string> problems;
};

/// Looks at the screen after every frame, as a player would.
class HintWatcher : public engine::Component {
public:
    // Frames without a live UI manager or player manager are skipped whole, and `last` stays as it
    // was. In other frames the text on screen is checked against Possible and then compared with
    // the text of the frame before.
    void AfterUpdate() override {
        const BriskTemplate::UIManager* ui = BriskTemplate::UIManager::instance.GetLive();
        const PlayerManager* pm = PlayerManager::instance.GetLive();
        if (!ui || !pm) {
            return;
        }
        const std::vector<std::string> shown = Instructions(*ui);
        if (shown.size() > 1) {
            seen->problems.push_back(shown[0] + " and " + shown[1] + " at once");
        }
        const std::string now = shown.empty() ? "" : shown[0];
        if (!now.empty() && !Possible(now, *pm, *ui)) {
            seen->problems.push_back(now + " while it cannot be done");
        }
        // An instruction is logged when it differs from the frame before, not once per frame.
        // Sixty frames of "HOLD TO CRUSH" give one entry, but the same text coming back after a
        // blank frame gives a second, because the blank frame has set `last` to empty.
        if (!now.empty() && now != last) {
            seen->sequence.push_back(now);
        }
        last = now;
    }

    // Set by the test right after the watcher is added and before a frame runs, since AfterUpdate
    // uses it unchecked. The test owns what it points to.
    Seen* seen = nullptr;
    std::string last;
};

struct HintCase {
    const char* name;
    int level;
    std::vector<std::string> expected;
};

// Each Play method drives one kind of level from the first colour to its end, waiting on the
// player manager's state before each input. They return void because the ASSERT macros need that
// in a helper.
class StageHintsTest : public level_testing::ShippedLevelFixture,
                       public testing::WithParamInterface<HintCase> {
protected:
    void PlayGlass() {
        for (int layer = 0; layer < 2; ++layer) {
            SCOPED_TRACE(layer);
            const int quota = pm().requiredPourAmounts[static_cast<size_t>(layer)];
            ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
            Seconds(0.5f); // a player reads before pressing
            // The button is held until the poured amount reaches the layer's quota, so the length
            // of the press follows from the level's data and not from a fixed time.
            ASSERT_TRUE(Hold(
                ColorButton(layer), [&] { return pm().pouredAmount >= quota; }, 30));
            ASSERT_TRUE(Until([&] { return Shown(ui().smashBG.Get()); }, 10));
            Seconds(0.5f);
            ASSERT_TRUE(Hold(
                Centre(*ui().smashBG), [&] { return pm().currentSandLayer > layer; }, 40));
        }
        PlayCutting();
    }
    void PlayOneBigSand() {
        for (int layer = 0; layer < 3; ++layer) {
            SCOPED_TRACE(layer);
            ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
            Seconds(0.5f);
            // Here the button is looked up by the colour the layer requires, while PlayGlass
            // passes the layer number itself.
            TapAt(ColorButton(pm().requiredColors[static_cast<size_t>(layer)]));
            ASSERT_TRUE(Until([&] { return Shown(ui().smashOneBigBG.Get()); }, 10));
            Seconds(0.5f);
            TapAt(Centre(*ui().smashOneBigBG));
            ASSERT_TRUE(Until([&] { return pm().currentSubstanceIndex > layer; }, 10));
        }
        PlayCutting();
    }
    void PlayCutting() {
        const int cuts = pm().cutPoints->childCount();
        ASSERT_TRUE(Until([&] { return pm().canCut; }, 15));
        ASSERT_TRUE(Until(
            [&] {
                // One swerve need not finish the cutting, so another is made each time the
                // condition is polled. The limit of 90 covers all the cuts together.
                Swerve();
                return pm().cutIndex >= cuts;
            },
            90));
        ASSERT_TRUE(Until([&] { return world->activeSceneIndex() == 1; }, 10));
    }
    void PlayShattering() {
        for (int layer = 0; layer < 3; ++layer) {
            SCOPED_TRACE(layer);
            ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 10));
            Seconds(0.5f);
            TapAt(ColorButton(pm().requiredColors[static_cast<size_t>(layer)]));
            Seconds(0.5f);
            TapAt(kMiddle);
            ASSERT_TRUE(Until([&] { return pm().currentSubstanceIndex > layer; }, 10));
        }
        ASSERT_TRUE(Until([&] { return pm().isShattering; }, 10));
        Seconds(0.5f);
        ASSERT_TRUE(Hold(
            kMiddle, [&] { return pm().isShattered; }, 30));
        Seconds(1);
        const engine::Camera& camera = *BriskTemplate::CameraManager::instance.GetLive()->cam;
        // Pointer input is in screen coordinates, so the projected point loses its depth. The same
        // projection gives both the grip and the goal of each drag.
        const auto screen = [&](engine::Vec3 p) {
            const engine::Vec3 s = camera.WorldToScreenPoint(p);
            return Vec2(s.x, s.y);
        };
        std::vector<::DraggableObject*> objects;
        pm().draggableObjects->GetAllInChildren(objects, false);
        for (::DraggableObject* d : objects) {
            const Vec2 from = screen(d->transform().position());
            const Vec2 to = screen(d->dragPlace->transform().position());
            Pointer(PointerAction::Kind::Down, from);
            Frames(3);
            // The drag goes in twenty equal moves with a frame after each, so the game sees a path
            // and not a jump: k = 10 is half way and k = 20 lands exactly on the drag place.
            for (int k = 1; k <= 20; ++k) {
                Pointer(PointerAction::Kind::Move,
                        from + (to - from) * (static_cast<float>(k) / 20));
                Frames(1);
            }
            Pointer(PointerAction::Kind::Up, to);
            Seconds(0.7f);
        }
        ASSERT_TRUE(Until([&] { return BriskTemplate::LevelManager::instance->isGameActive; }, 10));
        // The watcher keeps looking during this last second, so an instruction left standing after
        // the last object is placed is still reported.
        Seconds(1);
    }
};

TEST_P(StageHintsTest, EachInstructionShowsWhileItsActionCanBeDoneAndOneAtATime) {
    const HintCase& c = GetParam();
    OpenLevel(c.level);
    Seen seen;
    // Added once the level is open and before the start is pressed, so the second that follows
    // shows whether an instruction comes up too early.
    world->CreateObject("HintWatcher").Add<HintWatcher>().seen = &seen;
    Seconds(1);
    // Google Test evaluates the streamed message only when the check fails, so sequence[0] is not
    // read while the list is empty. The message of the last check below relies on the same.
    EXPECT_TRUE(seen.sequence.empty()) << "nothing to do before the start: " << seen.sequence[0];
    PressStart();
    // The level's own flags choose how it is played, and `laser` is asked first. A new row in the
    // table needs no mark for its kind.
    if (pm().laser) {
        PlayShattering();
    } else if (pm().isOneBigSand) {
        PlayOneBigSand();
    } else {
        PlayGlass();
    }
    EXPECT_EQ(seen.sequence, c.expected);
    EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
}

// These must match the texts on screen letter for letter. Possible compares with the same words
// written out, so a changed wording has to be changed in both places.
const std::string kPick = "PICK A COLOR", kPour = "HOLD TO POUR", kCrush = "HOLD TO CRUSH",
                  kSqueeze = "TAP TO SQUEEZE", kShatter = "HOLD TO SHATTER",
                  kSwerve = "SWERVE TO SLICE", kPlace = "DRAG TO PLACE";

// The lists are compared whole. Level 1 has two glass layers, hence pick and crush twice and then
// the swerve; level 3 has three layers, hence three pairs. An empty list still means a full
// playthrough, in which nothing may come up.
INSTANTIATE_TEST_SUITE_P(
    Levels, StageHintsTest,
    testing::Values(
        HintCase{"FirstGlassLevelTeachesEveryStage", 1, {kPick, kCrush, kPick, kCrush, kSwerve}},
        HintCase{"SecondLevelRemindsHowToPourAndCrush", 2, {kPour, kCrush, kPour, kCrush}},
        HintCase{"FirstOneBigSandLevelTeachesEveryStage",
                 3,
                 {kPick, kSqueeze, kPick, kSqueeze, kPick, kSqueeze, kSwerve}},
        HintCase{"FirstShatteringLevelTeachesEveryStage",
                 4,
                 {kPick, kSqueeze, kPick, kSqueeze, kPick, kSqueeze, kShatter, kPlace}},
        HintCase{"ALaterGlassLevelShowsNone", 5, {}},
        HintCase{"ALaterShatteringLevelShowsNone", 7, {}},
        HintCase{"TheFirstLevelsTemplateComingRoundAgainShowsNone", 11, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
