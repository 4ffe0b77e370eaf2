// Every screen of the game on a 9:16 phone, a 9:19.5 phone and a 3:4 tablet: in each state,
// the panels, texts and buttons the player sees at once (and the trophy room's shelf) are
// whole on screen and none overlaps another.
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectLayout.h"
#include "game/ShellFixture.h"
#include "game/level/PlayerManager.h"
#include "game/shell/LevelManager.h"
#include "game/trophy_room/CameraManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace {

using engine::Vec2;

/// A screen rectangle, in pixels from the bottom left.
struct Box {
    // Used only in failure messages: the element's path, or a label for the shelf.
    std::string name;
    Vec2 min;
    Vec2 max;
};

// Boxes overlap only when their ranges cross on both axes. The strict comparisons let boxes that
// merely share an edge pass: if one ends at x = 100 and the next starts there, 100 < 100 is false.
bool Overlap(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

struct Size {
    const char* name;
    int width;
    int height;
};

// Runs each layout test once per screen size. A test brings the game to one state, gathers a Box
// for each thing visible at once, and hands the list to ExpectLaidOut.
class ScreenLayoutTest : public game_testing::ShellFixture,
                         public testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Set after the base SetUp and before Open starts a scene, so the scene comes up at this
        // size from its first frame.
        engine::TheScreen().width = GetParam().width;
        engine::TheScreen().height = GetParam().height;
    }

    // The order matters: the level goes into the saves, the store is opened on them, and only then
    // does the scene start and come up on that level.
    void Open(int scene, int level) {
        saves.values["level"] = level;
        OpenStore();
        Start(scene);
        Frames(2);
    }
    void PressStart() {
        // Called directly instead of tapping, so reaching this state does not depend on where the
        // start button lies at each screen size.
        BriskTemplate::LevelManager::instance->StartGame();
        Seconds(0.6f); // the panels' cross-fade
    }
    BriskTemplate::UIManager& ui() { return *BriskTemplate::UIManager::instance; }
    engine::SceneObject& Canvas() { return ui().object(); }

    /// The element at `path` under the shell's canvas (or under the scene's `root` object).
    Box Element(const std::string& path, const char* root = nullptr) {
        engine::SceneObject* base = root ? world->FindObject(root) : &Canvas();
        engine::SceneObject* o = base ? base->Find(path) : nullptr;
        // A missing element fails the test but yields an empty box, so null is not dereferenced
        // and the other elements are still measured. EXPECT is used because gtest's ASSERT cannot
        // return from a function that has a return value.
        EXPECT_NE(o, nullptr) << path;
        if (!o) {
            return {path, {}, {}};
        }
        EXPECT_TRUE(o->activeInHierarchy()) << path << " is not on screen in this state";
        Vec2 corners[4];
        // Corners 0 and 2 are opposite, the bottom left and the top right, so they serve as min
        // and max as long as the element is not rotated.
        o->Get<engine::RectLayout>()->GetWorldCorners(corners);
        return {path, corners[0], corners[2]};
    }

    /// The shelf as the room's camera shows it: every board, side and panel of the cabinet.
    Box Shelf() {
        // Call this only with the trophy room open: both its camera manager and its Cabinet object
        // are read here.
        const engine::Camera& camera = *DragAndDrop::CameraManager::instance->cam;
        // Starts inside out, with min far above and max far below any screen position, so the
        // first projected corner replaces both.
        Box box{"the shelf", {1e9f, 1e9f}, {-1e9f, -1e9f}};
        engine::SceneObject* cabinet = world->FindObject("Cabinet");
        EXPECT_NE(cabinet, nullptr);
        for (int i = 0; cabinet && i < cabinet->childCount(); ++i) {
            const engine::SceneObject& part = cabinet->child(i);
            const auto* collider = part.Get<engine::BoxCollider>();
            if (!collider) {
                continue;
            }
            // The three low bits of k choose the signs along x, y and z, which gives the eight
            // corners of the collider. For k = 5, bits 1 and 4 are set, so the offset is (0.5,
            // -0.5, 0.5) times the size. All eight are needed, since after projection any of them
            // may be the outermost.
            for (int k = 0; k < 8; ++k) {
                const engine::Vec3 local =
                    collider->center +
                    engine::Vec3(k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f) *
                        collider->size;
                // The collider's centre and size are local to the part, so a corner goes through
                // the part's transform before the camera turns it into pixels.
                const engine::Vec3 s =
                    camera.WorldToScreenPoint(part.transform().TransformPoint(local));
                box.min = glm::min(box.min, Vec2(s.x, s.y));
                box.max = glm::max(box.max, Vec2(s.x, s.y));
            }
        }
        return box;
    }

    // Checks each box against the screen's edges, then each pair against each other. EXPECT lets
    // one run report all the misplaced elements instead of stopping at the first.
    void ExpectLaidOut(const std::vector<Box>& boxes) {
        const Vec2 screen(static_cast<float>(GetParam().width),
                          static_cast<float>(GetParam().height));
        constexpr float kSlack = 0.5f; // a pixel's rounding
        for (const Box& b : boxes) {
            EXPECT_TRUE(b.min.x >= -kSlack && b.min.y >= -kSlack && b.max.x <= screen.x + kSlack &&
                        b.max.y <= screen.y + kSlack)
                << b.name << " runs off the screen: (" << b.min.x << ", " << b.min.y << ") to ("
                << b.max.x << ", " << b.max.y << ")";
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Starting at i + 1 compares each pair once and keeps a box from being compared with
            // itself. Four boxes take 3 + 2 + 1 = 6 comparisons.
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(Overlap(boxes[i], boxes[j]))
                    << boxes[i].name << " (" << boxes[i].min.x << ", " << boxes[i].min.y << " to "
                    << boxes[i].max.x << ", " << boxes[i].max.y << ") overlaps " << boxes[j].name
                    << " (" << boxes[j].min.x << ", " << boxes[j].min.y << " to " << boxes[j].max.x
                    << ", " << boxes[j].max.y << ")";
            }
        }
    }

    // The restart button and the coins stay up during play and in the trophy room, so the tests of
    // those states begin their list with these two and add their own.
    std::vector<Box> GamePanel() {
        return {Element("GamePanel/RestartButton"), Element("GamePanel/Coins")};
    }
    /// The tutorial panel showing the hint the level controller would show.
    void Hint(const char* text) {
        BriskTemplate::TutorialPanel& tutorial = *ui().tutorialPanel;
        tutorial.Active(true);
        tutorial.instruction->SetText(text);
        // Only the text is wanted here; the hand is measured in the swerve and runner tests.
        tutorial.hand->object().SetActive(false);
    }
};

TEST_P(ScreenLayoutTest, StartPanelWithItsSettingsOpen) {
    Open(0, 12);
    engine::SceneObject* settings = Canvas().Find("MainPanel/Settings");
    ASSERT_NE(settings, nullptr);
    // The sound and vibration buttons are scaled to zero while the settings are closed, so they
    // must be opened, and the animation given time to end, before the boxes mean anything.
    settings->Get<BriskTemplate::SettingsPanel>()->OnPressSettingsButton();
    Seconds(0.5f);
    ExpectLaidOut({Element("MainPanel/Level"), Element("MainPanel/Money"),
                   Element("MainPanel/StartButton"), Element("MainPanel/Settings/SettingsButton"),
                   Element("MainPanel/Settings/SoundButton"),
                   Element("MainPanel/Settings/VibrationButton")});
}

TEST_P(ScreenLayoutTest, ColourChoiceOfAJudgedLevelWithItsTargetAndHint) {
    Open(0, 4);
    PressStart();
    ASSERT_TRUE(Canvas().Find("ColorPick")->activeInHierarchy()) << "level 4 teaches the pick";
    std::vector<Box> boxes = GamePanel();
    for (const char* path : {"ColorsBG", "ColorPick", "FinalObject"}) {
        boxes.push_back(Element(path));
    }
    ExpectLaidOut(boxes);
}

TEST_P(ScreenLayoutTest, EachStagesButtonWithItsInstruction) {
    Open(0, 4);
    PressStart();
    // The colour choice is up once this level starts. Switching it off by hand reaches the look of
    // the later stages without playing through them.
    ui().colorsBG->object().SetActive(false);
    ui().colorPick->object().SetActive(false);
    struct Stage {
        const char* button; // empty: the stage is played on the screen itself
        const char* label;  // empty: the tutorial panel's instruction
        const char* text;
    };
    // The rows cover a button with the tutorial hint, a button with its own label, two labels
    // alone, and the hint alone.
    for (const Stage& s :
         {Stage{"SmashBG", "", "HOLD TO CRUSH"}, Stage{"SmashOneBigBG", "TapToSqueeze", ""},
          Stage{"", "TapToSqueeze", ""}, Stage{"", "HoldToShatter", ""},
          Stage{"", "", "DRAG TO PLACE"}}) {
        SCOPED_TRACE(std::string(s.button) + s.label + s.text);
        // Dereferencing the path reads its first character, which is zero for an empty string; the
        // pointer then stays null and the steps for a button are skipped.
        engine::SceneObject* button = *s.button ? Canvas().Find(s.button) : nullptr;
        engine::SceneObject* label = *s.label ? Canvas().Find(s.label) : nullptr;
        if (button) {
            button->SetActive(true);
        }
        if (label) {
            label->SetActive(true);
        } else {
            Hint(s.text);
        }
        Frames(1);
        std::vector<Box> boxes = GamePanel();
        boxes.push_back(Element("FinalObject"));
        if (button) {
            boxes.push_back(Element(s.button));
        }
        boxes.push_back(label ? Element(s.label) : Element("TutorialPanel/Instruction"));
        ExpectLaidOut(boxes);
        // What this row switched on goes off again, or it would still be on screen when the next
        // row is measured. The tutorial panel is hidden even for rows that did not show it, which
        // does no harm.
        if (button) {
            button->SetActive(false);
        }
        if (label) {
            label->SetActive(false);
        }
        ui().tutorialPanel->Active(false);
    }
}

TEST_P(ScreenLayoutTest, CuttingWithTheSwerveHintItsHandAndTheAccuracy) {
    Open(0, 3);
    PressStart();
    ui().colorsBG->object().SetActive(false);
    ui().colorPick->object().SetActive(false);
    PlayerManager::instance->ShowTutorial(); // level 3 teaches its stages: the swerve hint
    Frames(1);
    ASSERT_EQ(ui().tutorialPanel->instruction->text(), "SWERVE TO SLICE");
    // The hand sweeps: it must keep clear all the way down.
    engine::RectLayout& hand = *ui().tutorialPanel->hand->object().Get<engine::RectLayout>();
    const Vec2 top = hand.anchoredPosition();
    // Measures the two ends of the sweep: the height at which the hand starts, and -400, with x
    // unchanged.
    for (float y : {top.y, -400.0f}) {
        hand.SetAnchoredPosition({top.x, y});
        Frames(1);
        std::vector<Box> boxes = GamePanel();
        for (const char* path : {"TutorialPanel/Instruction", "TutorialPanel/Hand"}) {
            boxes.push_back(Element(path));
        }
        ExpectLaidOut(boxes);
    }
    // After the last cut the hint goes and the accuracy comes.
    ui().tutorialPanel->Active(false);
    ui().accuracyText->object().SetActive(true);
    Frames(1);
    std::vector<Box> boxes = GamePanel();
    boxes.push_back(Element("AccuracyText"));
    ExpectLaidOut(boxes);
}

struct EndCase {
    // Serves as the trace label and as the name of the child of EndPanel that holds this outcome's
    // title and button, so it must match that object's name.
    const char* name;
    bool success;
};

TEST_P(ScreenLayoutTest, EndPanelsAndTheTargetOnTheFailurePanel) {
    for (const EndCase c : {EndCase{"Fail", false}, EndCase{"Success", true}}) {
        SCOPED_TRACE(c.name);
        Open(0, 4);
        PressStart();
        BriskTemplate::LevelManager& level = *BriskTemplate::LevelManager::instance;
        // Either call ends the level without playing it; the second that follows gives the end
        // panel time to appear.
        c.success ? level.Success() : level.Fail();
        Seconds(1);
        std::vector<Box> boxes = {Element(std::string("EndPanel/") + c.name + "/Title"),
                                  Element(std::string("EndPanel/") + c.name + "/ContinueButton")};
        // The target belongs to the failure panel only, so on success it is checked to be hidden
        // instead of being measured.
        if (!c.success) {
            boxes.push_back(Element("EndPanel/FinalObject"));
        } else {
            EXPECT_FALSE(ui().finalObject->object().activeInHierarchy());
        }
        ExpectLaidOut(boxes);
        // The fixture is rebuilt by hand so that the second outcome starts from a fresh world,
        // with no trace lines carried over. After the last pass this also leaves a fixture that is
        // set up, ready for the TearDown that gtest runs itself.
        TearDown();
        trace.clear();
        SetUp();
    }
}

TEST_P(ScreenLayoutTest, TrophyRoomWithTheWholeShelfItsCoinsAndItsInstruction) {
    Open(1, 1);
    Seconds(2.5f); // a camera swing would be over
    // No PressStart is needed in this scene: the room opens without the main panel.
    EXPECT_FALSE(ui().mainPanel->object().activeInHierarchy());
    std::vector<Box> boxes = GamePanel();
    // The room has a canvas of its own, so its elements are looked up under RoomCanvas, while the
    // coins and the restart button stay on the shell's canvas.
    boxes.push_back(Element("Instruction", "RoomCanvas"));
    boxes.push_back(Shelf());
    ExpectLaidOut(boxes);
}

TEST_P(ScreenLayoutTest, TrophyRoomsProgressBetweenTheEndPanelsTitleAndButton) {
    Open(1, 3);
    // The progress panel and the end panel are switched on by hand, to get both on screen together
    // without playing the room to its end.
    world->FindObject("RoomCanvas")->Find("ProgressPanel")->SetActive(true);
    ui().endPanel->Active(true);
    ui().endPanel->Success();
    Seconds(1);
    ExpectLaidOut({Element("ProgressPanel/Card", "RoomCanvas"),
                   Element("ProgressPanel/ProgressText", "RoomCanvas"),
                   Element("EndPanel/Success/Title"), Element("EndPanel/Success/ContinueButton")});
}

TEST_P(ScreenLayoutTest, RunnersHintOnceTheRunStartsAtTheHeightOfItsPulses) {
    Open(2, 1);
    PressStart();
    // The text pulses to 1.1 and the hand taps up to 1.2: they must keep clear at their largest.
    ui().tutorialPanel->instruction->transform().SetLocalScale(engine::Vec3(1.1f));
    // No frame may run between setting these scales and reading the corners, or the running
    // animations could overwrite them.
    ui().tutorialPanel->hand->transform().SetLocalScale(engine::Vec3(1.2f));
    std::vector<Box> boxes = GamePanel();
    boxes.push_back(Element("TutorialPanel/Instruction"));
    boxes.push_back(Element("TutorialPanel/Hand"));
    ExpectLaidOut(boxes);
}

// Width over height runs from 1080 / 2340 = 0.46 to 1536 / 2048 = 0.75, so each layout is tried
// both tall and wide. The names become part of the test names, where gtest accepts only ASCII
// letters, digits and underscores, hence 9x19_5.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         testing::Values(Size{"Phone9x16", 720, 1280},
                                         Size{"Phone9x19_5", 1080, 2340},
                                         Size{"Tablet3x4", 1536, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
