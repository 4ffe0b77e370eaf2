/*
 * Checks which object hears a press, a move and a release, and in what order. RoutingScene builds
 * small screens and hangs probes on their objects; the tests drive it with Down, MoveTo, Up and
 * Tap, and compare what the probes wrote to the shared log with the expected sequence. Take
 * empties that log, so each comparison covers only what happened since the last one. Other tests
 * read the live pointer record, call RaycastUi directly, or look at the drawn quads and at the
 * hooks a component type declares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;
using namespace engine::testing;

// Writes every pointer hook it receives into a shared log, prefixed with its label.
class Probe : public Component {
public:
    // Must be set before the first event, since Write dereferences it; ProbeOn does that.
    std::vector<std::string>* log = nullptr;
    std::string label;
    PointerEvent* held = nullptr; // the record of the press it took, as a game component keeps it
    // One address per press taken, so a test can tell whether two touches share a record or have
    // their own.
    std::vector<const PointerEvent*> downs;

    void OnPointerDown(PointerEvent& e) override {
        Write("down");
        held = &e;
        downs.push_back(&e);
    }
    void OnPointerUp(PointerEvent&) override { Write("up"); }
    void OnPointerClick(PointerEvent&) override { Write("click"); }
    void OnPointerEnter(PointerEvent&) override { Write("enter"); }
    void OnPointerExit(PointerEvent&) override { Write("exit"); }
    void OnPointerDrag(PointerEvent&) override { Write("drag"); }

private:
    void Write(const char* what) { log->push_back(label + "." + what); }
};

// The invisible full-screen catcher: draws nothing, still stops presses.
class Catcher : public Graphic {
public:
    void Draw(UiDrawList&, const UiElement&) override {}
};

using Log = std::vector<std::string>;

// Probes keep the address of log, so a RoutingScene must not be moved once one has been added.
struct RoutingScene {
    UiScene scene;
    Log log;

    // A probe is no Graphic and cannot be hit by itself. The object also needs something that can,
    // such as a Catcher or an Image, or it has to be returned by the world picker.
    Probe& ProbeOn(SceneObject& o, const std::string& label) {
        Probe& p = o.Add<Probe>();
        p.log = &log;
        p.label = label;
        return p;
    }
    // Call this before adding other elements: later siblings lie on top, so a catcher added last
    // would cover the button.
    SceneObject& Catch() {
        SceneObject& c = scene.FullScreen("Catcher");
        c.Add<Catcher>();
        return c;
    }
    // A 300 x 150 button near the bottom centre, over whatever came before it.
    SceneObject& ButtonAtBottom(const std::string& name = "Button") {
        // Only the Image is added here, which is enough to stop a press. Each test adds the
        // Button, trigger or probe it wants to study.
        SceneObject& b =
            scene.Element(name, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 300}, {300, 150}});
        b.Add<Image>();
        return b;
    }
    Log Take() { return std::exchange(log, {}); }
};

// The button is centred here and spans 390 to 690 across and 225 to 375 up. The second point is in
// the same column but far above its top edge.
constexpr Vec2 kOnButton{540, 300};
constexpr Vec2 kAboveButton{540, 1400};

TEST(PointerRoutingTest, ButtonOverFullScreenCatcherTakesThePress) {
    RoutingScene s;
    s.ProbeOn(s.Catch(), "catcher");
    Button& button = s.ButtonAtBottom().Add<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    s.scene.Tap(kOnButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(s.Take(), Log{}); // the catcher heard nothing, not even an enter

    s.scene.Tap(kAboveButton);
    EXPECT_EQ(clicks, 1);
    // A tap on its own gives the full set, ending in an exit because a lifted finger no longer
    // hovers over anything.
    EXPECT_EQ(s.Take(), (Log{"catcher.enter", "catcher.down", "catcher.up", "catcher.click",
                             "catcher.exit"}));
}

TEST(PointerRoutingTest, PressOnAButtonsLabelOrIconReachesTheButton) {
    RoutingScene s;
    SceneObject& b = s.ButtonAtBottom();
    Button& button = b.Add<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    // Neither child has a press handler of its own, so a press that hits one has to be passed up
    // to the button. The icon spans 520 to 560 across; the second tap, at 640, misses it but is
    // still within the label.
    SceneObject& label = s.scene.FullScreen("Label", &b);
    label.Add<Text>().raycastTarget = true;
    SceneObject& icon =
        s.scene.Element("Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40}}, &b);
    icon.Add<Image>();

    s.scene.Tap(kOnButton);                // lands on the icon, over the label
    s.scene.Tap(kOnButton + Vec2(100, 0)); // lands on the label
    EXPECT_EQ(clicks, 2);
}

// The first three flags set up the components; the four counts are what a single tap must then
// produce.
struct DisabledCase {
    const char* name;
    bool buttonEnabled, triggerEnabled, interactable;
    int clicks, triggerDowns, triggerUps, triggerClicks;
};

// In the last row the button is enabled but not interactable: it gives no click, while the trigger
// on the same object still counts one down, one up and one click.
const DisabledCase kDisabledCases[] = {
    {"tapOnlyButton", true, false, true, 1, 0, 0, 0},
    {"pressReleaseOnlyTrigger", false, true, true, 0, 1, 1, 1},
    {"neither", false, false, true, 0, 0, 0, 0},
    {"notInteractableButtonBesideTrigger", true, true, false, 0, 1, 1, 1},
};

class DisabledTest : public ::testing::TestWithParam<DisabledCase> {};

TEST_P(DisabledTest, OnlyEnabledInteractableComponentsReact) {
    const DisabledCase& c = GetParam();
    RoutingScene s;
    s.ProbeOn(s.Catch(), "catcher");
    SceneObject& colour = s.ButtonAtBottom("ColourButton");
    Button& button = colour.Add<Button>();
    PointerTrigger& trigger = colour.Add<PointerTrigger>();
    button.SetEnabled(c.buttonEnabled);
    button.interactable = c.interactable;
    trigger.SetEnabled(c.triggerEnabled);
    int clicks = 0, downs = 0, ups = 0, triggerClicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    trigger.down.AddListener([&] { ++downs; });
    trigger.up.AddListener([&] { ++ups; });
    trigger.click.AddListener([&] { ++triggerClicks; });
    int screenPresses = 0;
    // Would fire if the press found no element at all, so it catches a leak that the catcher's
    // probe could not show.
    s.scene.ui->screenPressed.AddListener([&](PointerEvent&) { ++screenPresses; });

    s.scene.Tap(kOnButton);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(downs, c.triggerDowns);
    EXPECT_EQ(ups, c.triggerUps);
    EXPECT_EQ(triggerClicks, c.triggerClicks);
    // The button's picture still stops the press: nothing leaks to the catcher or the screen.
    EXPECT_EQ(s.Take(), Log{});
    EXPECT_EQ(screenPresses, 0);
}

// The case name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DisabledTest, ::testing::ValuesIn(kDisabledCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointerRoutingTest, PressOnEmptyScreenReachesTheScreenHandler) {
    RoutingScene s;
    Button& button = s.ButtonAtBottom().Add<Button>();
    int presses = 0, releases = 0;
    // Starts off the screen, so a handler that never ran cannot pass for a press at a real
    // position.
    Vec2 pressedAt{-1, -1};
    s.scene.ui->screenPressed.AddListener([&](PointerEvent& e) {
        ++presses;
        pressedAt = e.position;
    });
    s.scene.ui->screenReleased.AddListener([&](PointerEvent&) { ++releases; });

    s.scene.Down(kAboveButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(pressedAt, kAboveButton);
    EXPECT_EQ(releases, 0);
    s.scene.Up(kOnButton); // released over the button: still the screen's press
    EXPECT_EQ(releases, 1);

    // Listening starts only now, so clicks counts the tap below and nothing from the earlier
    // gesture.
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    s.scene.Tap(kOnButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(clicks, 1);
}

TEST(PointerRoutingTest, ReleaseGoesToThePressedElementAfterMovingAway) {
    RoutingScene s;
    SceneObject& a =
        s.scene.Element("A", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, 0}, {200, 200}});
    SceneObject& b =
        s.scene.Element("B", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {200, 200}});
    a.Add<Image>();
    b.Add<Image>();
    s.ProbeOn(a, "a");
    s.ProbeOn(b, "b");
    // The screen's centre is (540, 960), so A spans 140 to 340 across and B 740 to 940, with empty
    // space between them.
    const Vec2 onA{240, 960}, onB{840, 960};

    s.scene.Down(onA);
    s.scene.MoveTo(onB);
    s.scene.Up(onB);
    // The press stays with A: it gets the drag and the up although the finger is over B. There is
    // no a.click because the release was elsewhere, and B sees only the finger entering and
    // leaving.
    EXPECT_EQ(s.Take(),
              (Log{"a.enter", "a.down", "a.drag", "a.exit", "b.enter", "a.up", "b.exit"}));

    s.scene.Tap(onB);
    EXPECT_EQ(s.Take(), (Log{"b.enter", "b.down", "b.up", "b.click", "b.exit"}));
}

TEST(PointerRoutingTest, PointerRecordFollowsTheFingerWhilePressed) {
    RoutingScene s;
    Probe& catcher = s.ProbeOn(s.Catch(), "catcher");
    s.scene.Down({100, 100});
    ASSERT_NE(catcher.held, nullptr);
    // A reference to the record itself, not a copy, so the checks below see each later change
    // without another callback.
    const PointerEvent& e = *catcher.held;
    EXPECT_TRUE(e.pressed);

    s.scene.MoveTo({150, 180});
    EXPECT_EQ(e.position, Vec2(150, 180));
    EXPECT_EQ(e.pressPosition, Vec2(100, 100));
    // The movement since the previous update: 150 - 100 = 50 and 180 - 100 = 80.
    EXPECT_EQ(e.delta, Vec2(50, 80));
    EXPECT_EQ(e.pressObject.Get(), &catcher.object());

    // A frame without movement must clear delta, or a component reading it every frame would keep
    // moving.
    s.scene.Frame(); // held still
    EXPECT_EQ(e.delta, Vec2(0, 0));
    EXPECT_EQ(e.position, Vec2(150, 180));

    s.scene.Up({160, 190});
    EXPECT_FALSE(e.pressed);
    EXPECT_EQ(e.position, Vec2(160, 190));
}

TEST(PointerRoutingTest, SecondTouchOnTheSameElementIsItsOwnPress) {
    RoutingScene s;
    Probe& catcher = s.ProbeOn(s.Catch(), "catcher");
    s.scene.Down({100, 100}, 0);
    s.scene.Down({900, 900}, 1);
    ASSERT_EQ(catcher.downs.size(), 2u);
    EXPECT_NE(catcher.downs[0], catcher.downs[1]);
    EXPECT_EQ(catcher.downs[1]->pointerId, 1);

    s.scene.MoveTo({950, 950}, 1);
    EXPECT_EQ(catcher.downs[0]->position, Vec2(100, 100));
    EXPECT_EQ(catcher.downs[1]->position, Vec2(950, 950));

    // Drops what both presses and the move wrote, leaving only the second finger's release to
    // compare.
    s.Take();
    s.scene.Up({950, 950}, 1);
    EXPECT_EQ(s.Take(), (Log{"catcher.up", "catcher.click", "catcher.exit"})); // that finger left
    EXPECT_TRUE(catcher.downs[0]->pressed);
    EXPECT_FALSE(catcher.downs[1]->pressed);
}

TEST(PointerRoutingTest, ThreeDObjectGetsItsPressBesideTheCatcherAndItsReleaseAnywhere) {
    RoutingScene s;
    s.ProbeOn(s.Catch(), "catcher");
    SceneObject& trophy = s.scene.world.CreateObject("Trophy");
    Probe& probe = s.ProbeOn(trophy, "trophy");
    // The trophy fills the left half of the screen.
    s.scene.ui->SetWorldPicker([&](Vec2 p) { return p.x < 540 ? &trophy : nullptr; });

    s.scene.Down({100, 100});
    s.scene.MoveTo({900, 100});
    s.scene.Up({900, 100});
    // The catcher covers the whole screen, so releasing at 900 is still a click for it. The trophy
    // ends at 540: it gets the drag and the up because it was pressed, but no click. It gets no
    // enter or exit either.
    EXPECT_EQ(s.Take(),
              (Log{"catcher.enter", "catcher.down", "trophy.down", "catcher.drag", "trophy.drag",
                   "catcher.up", "catcher.click", "trophy.up", "catcher.exit"}));
    ASSERT_EQ(probe.downs.size(), 1u);
    EXPECT_TRUE(probe.downs[0]->world);

    s.scene.Tap({900, 100}); // off the trophy: only the catcher
    EXPECT_EQ(s.Take(), (Log{"catcher.enter", "catcher.down", "catcher.up", "catcher.click",
                             "catcher.exit"}));
}

TEST(PointerRoutingTest, TopMostTargetWins) {
    RoutingScene s;
    // Both elements share one rectangle, so only their order can decide the hit.
    const Layout overlap{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}};
    SceneObject& under = s.scene.Element("Under", overlap);
    SceneObject& over = s.scene.Element("Over", overlap);
    under.Add<Image>();
    over.Add<Image>();
    s.ProbeOn(under, "under");
    s.ProbeOn(over, "over");

    EXPECT_EQ(s.scene.ui->RaycastUi({540, 960}), over.Get<Image>()); // the later sibling

    // From here on rays pass through Over, which is why Under is the answer whenever the other
    // canvas does not win.
    over.Add<CanvasGroup>().blocksRaycasts = false;
    EXPECT_EQ(s.scene.ui->RaycastUi({540, 960}), under.Get<Image>());

    // Another canvas sorted above draws and catches over this one, though it came later.
    SceneObject& top = s.scene.world.CreateObject("TopCanvas");
    top.Add<Canvas>().sortingOrder = 5;
    s.scene.canvas->sortingOrder = 1;
    SceneObject& cover = s.scene.Element("Cover", overlap, &top);
    cover.Add<Image>();
    EXPECT_EQ(s.scene.ui->RaycastUi({540, 960}), cover.Get<Image>());
    // Now 0 against 1, so the first canvas is in front again. No Frame call comes between, so
    // RaycastUi has to notice the new order by itself.
    top.Get<Canvas>()->sortingOrder = 0;
    EXPECT_EQ(s.scene.ui->RaycastUi({540, 960}), under.Get<Image>());
}

TEST(PointerRoutingTest, HeldButtonDrawsSmallerWithoutTouchingItsTransform) {
    RoutingScene s;
    SceneObject& b = s.ButtonAtBottom();
    Button& button = b.Add<Button>();
    s.scene.Down(kOnButton);
    ASSERT_EQ(s.scene.ui->drawList().quads.size(), 1u);
    // Copied, because the draw list is filled anew when the pointer moves. Corners 0 and 2 are
    // opposite ones, so their difference gives the drawn width.
    const UiQuad held = s.scene.ui->drawList().quads[0];
    EXPECT_TRUE(button.isPressed());
    EXPECT_NEAR(held.corners[2].x - held.corners[0].x, 300 * button.pressedScale, 1e-3f);
    EXPECT_EQ(b.transform().localScale(), Vec3(1, 1, 1));

    s.scene.MoveTo(kAboveButton); // slid off: drawn full size, still held
    EXPECT_FALSE(button.isPressed());
    EXPECT_NEAR(s.scene.ui->drawList().quads[0].corners[2].x -
                    s.scene.ui->drawList().quads[0].corners[0].x,
                300, 1e-3f);
    s.scene.Up(kAboveButton);
}

// A game component may override a hook in a private section.
class PrivateListener : public Component {
private:
    // Never called; the test below reads only the type's hook mask, which must include an override
    // that outside code cannot access.
    void OnPointerUp(PointerEvent&) override {}
};

TEST(PointerRoutingTest, OnlyOverriddenHooksCountAsListening) {
    EXPECT_EQ(ComponentType::Of<PrivateListener>().pointerHooks, kPointerUpHook);
    EXPECT_EQ(ComponentType::Of<Image>().pointerHooks, 0u);
    EXPECT_EQ(ComponentType::Of<Button>().pointerHooks, kPointerDownHook | kPointerUpHook |
                                                            kPointerEnterHook | kPointerExitHook |
                                                            kPointerClickHook);
    // Probe overrides all six hooks, giving the six low bits, 0x3F. Button has five, lacking only
    // drag, and Image has none even though it can be hit.
    EXPECT_EQ(ComponentType::Of<Probe>().pointerHooks, 0x3Fu);
}

} // namespace
