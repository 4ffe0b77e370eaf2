/*
 * Checks how canvas groups affect what is drawn and what can be clicked below them. GroupScene
 * nests a picture in an inner element in a panel, with a group on each of the two outer ones.
 * Tests set fields on the groups or the image, then either call Draw, which runs a frame and
 * returns the resulting quads, or tap the screen and count clicks. Changes show up only after such
 * a frame or tap.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace {

using namespace engine;
using namespace engine::testing;

// Panel > Inner > Picture, each with a group of its own.
struct GroupScene {
    // Must stay the first member: the references below are initialised from it in order of
    // declaration.
    UiScene scene;
    SceneObject& panel = scene.FullScreen("Panel");
    SceneObject& inner = scene.FullScreen("Inner", &panel);
    SceneObject& picture = scene.Element("Picture", {}, &inner);
    CanvasGroup& panelGroup = panel.Add<CanvasGroup>();
    CanvasGroup& innerGroup = inner.Add<CanvasGroup>();
    Image& image = picture.Add<Image>();

    // The returned list belongs to the scene's UI, so the reference must not outlive the
    // GroupScene.
    const std::vector<UiQuad>& Draw() {
        scene.Frame();
        return scene.ui->drawList().quads;
    }
};

TEST(CanvasGroupTest, AlphaMultipliesDownTheTree) {
    struct Case {
        float panel, inner, colour;
        bool innerEnabled;
        float drawn;
    };
    const Case cases[] = {
        {1, 1, 1, true, 1},
        {0.5f, 0.5f, 0.8f, true, 0.2f},
        {0.5f, 0.5f, 0.8f, false, 0.4f}, // a disabled group counts as absent
        {0.25f, 1, 1, true, 0.25f},
    };
    for (const Case& c : cases) {
        GroupScene s;
        s.panelGroup.alpha = c.panel;
        s.innerGroup.alpha = c.inner;
        s.innerGroup.SetEnabled(c.innerEnabled);
        s.image.color.a = c.colour;
        const std::vector<UiQuad>& quads = s.Draw();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_NEAR(quads[0].color.a, c.drawn, 1e-6f);
        // Dividing by the image's own alpha leaves the groups' share: 0.2 / 0.8 = 0.25, which is
        // 0.5 * 0.5.
        EXPECT_NEAR(GroupAlphaOf(s.picture), c.drawn / c.colour, 1e-6f);
    }
}

TEST(CanvasGroupTest, InvisibleAndInactiveElementsDrawNothing) {
    GroupScene s;
    s.panelGroup.alpha = 0;
    EXPECT_TRUE(s.Draw().empty());
    // Each cause is undone before the next is set, so every empty list comes from one cause alone.
    s.panelGroup.alpha = 1;
    s.inner.SetActive(false);
    EXPECT_TRUE(s.Draw().empty());
    s.inner.SetActive(true);
    s.image.SetEnabled(false);
    EXPECT_TRUE(s.Draw().empty());
}

TEST(CanvasGroupTest, InteractableFalseSilencesButtonsBelow) {
    GroupScene s;
    Button& button = s.picture.Add<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    s.innerGroup.interactable = false;
    s.scene.Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button.IsInteractable());
    s.innerGroup.interactable = true;
    // The same spot now gives a click, which shows that the first tap failed because of the flag
    // and not because it missed the button.
    s.scene.Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

} // namespace
