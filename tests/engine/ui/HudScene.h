// A game screen's worth of UI, shared by a test and the UI benchmark: a full-screen press
// catcher, a top bar with the coin counter, level label and settings and restart buttons, three
// colour buttons, a hint with the hand, a progress picture with its percentage, and a 3D label.
// Tick() changes what a playing frame changes: the counter's text, the fill, the hand's angle.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldText.h"

namespace engine::testing {

// Draw adds no quads, yet the graphic still takes presses. Being created first it lies under the
// other elements, so presses rises only when nothing in front stops the press: HudTest taps a
// colour button and expects 0, then bare screen and expects 1.
class HudCatcher : public Graphic {
public:
    int presses = 0;
    void Draw(UiDrawList&, const UiElement&) override {}
    void OnPointerDown(PointerEvent&) override { ++presses; }
};

class HudScene {
public:
    ContentLibrary content;
    UiScene scene;
    // Owns the sprites that the images refer to. Each sits behind a unique_ptr, so growing the
    // vector does not move a sprite and the raw pointers taken in the constructor stay valid.
    std::vector<std::unique_ptr<Sprite>> sprites;
    // The raw pointers from here on own nothing. The constructor points them at components and
    // objects living in scene, so that Tick and the tests can reach them directly.
    HudCatcher* catcher = nullptr;
    Text* money = nullptr;
    Text* percent = nullptr;
    Image* progress = nullptr;
    SceneObject* hand = nullptr;
    std::vector<Button*> colourButtons;
    // Shared by the settings button and the three colour buttons, so it tells that one was clicked
    // but not which.
    int clicks = 0;
    int frame = 0;

    HudScene() {
        Sprite* panel = Make(SpriteShape::RoundedRect, 128, 40);
        Sprite* circle = Make(SpriteShape::Circle, 128);
        Sprite* gear = Make(SpriteShape::Gear, 128);
        Sprite* coin = Make(SpriteShape::Coin, 128);
        Sprite* handSprite = Make(SpriteShape::Hand, 256);
        Sprite* trophy = Make(SpriteShape::Trophy, 256);

        SceneObject& catchAll = scene.FullScreen("InputCatcher");
        catcher = &catchAll.Add<HudCatcher>();

        SceneObject& bar = scene.Element("TopBar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 220}});
        Picture(bar, panel, ImageType::Sliced).color = {0, 0, 0, 0.25f};
        SceneObject& coinBox =
            scene.Element("Coins", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {40, 0}, {300, 120}}, &bar);
        Picture(
            scene.Element("Coin", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {110, 110}}, &coinBox),
            coin);
        // The anchors stretch over the 300-wide box, the position moves the left edge to 130 and
        // the size of -130 takes the same off the width. That leaves 300 - 130 = 170 units,
        // starting clear of the 110-wide coin and ending at the box's right edge.
        money = &Label(
            scene.Element("Amount", {{0, 0}, {1, 1}, {0, 0.5f}, {130, 0}, {-130, 0}}, &coinBox),
            "0", 70);
        Label(scene.Element("Level", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 120}},
                            &bar),
              "LEVEL 12", 80);
        SceneObject& settings = scene.Element(
            "Settings", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-40, 0}, {130, 130}}, &bar);
        Picture(settings, circle);
        // The click listeners capture this, so a HudScene must stay at the address where it was
        // constructed.
        settings.Add<Button>().onClick.AddListener([this] { ++clicks; });
        Picture(scene.Element("Gear", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {90, 90}},
                              &settings),
                gear)
            .color = {0.2f, 0.2f, 0.3f, 1};

        SceneObject& colours =
            scene.Element("Colours", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 80}, {0, 260}});
        colours.Add<CanvasGroup>();
        Picture(colours, panel, ImageType::Sliced).color = {1, 1, 1, 0.35f};
        const Color palette[3] = {
            {0.95f, 0.33f, 0.36f, 1}, {0.97f, 0.77f, 0.28f, 1}, {0.24f, 0.57f, 0.9f, 1}};
        for (int i = 0; i < 3; ++i) {
            // Offsets come out as -300, 0 and 300; with 200-wide buttons that leaves gaps of 100.
            // The centres lie 80 + 260 / 2 = 210 units above the bottom, where HudTest taps the
            // middle one.
            SceneObject& b = scene.Element("Colour",
                                           {{0.5f, 0.5f},
                                            {0.5f, 0.5f},
                                            {0.5f, 0.5f},
                                            {static_cast<float>(i - 1) * 300.0f, 0},
                                            {200, 200}},
                                           &colours);
            Picture(b, circle).color = palette[i];
            colourButtons.push_back(&b.Add<Button>());
            colourButtons.back()->onClick.AddListener([this] { ++clicks; });
            // Present but switched off, so a tap is answered by the Button alone.
            b.Add<PointerTrigger>().SetEnabled(false);
        }

        SceneObject& hint =
            scene.Element("Hint", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 540}, {700, 100}});
        Text& hintText = Label(hint, "HOLD TO POUR", 60);
        hintText.shrinkToFit = true;
        hintText.maxFontSize = 100;
        hand = &scene.Element("Hand", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {260, 420}, {160, 160}});
        Picture(*hand, handSprite);

        SceneObject& picture = scene.Element(
            "Progress", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {420, 420}});
        Picture(picture, trophy).color = {0, 0, 0, 0.3f};
        // The same trophy a second time: the dim one behind stays whole, and this child covers it
        // as far as fillAmount reaches.
        progress = &Picture(scene.FullScreen("Fill", &picture), trophy);
        progress->type = ImageType::Filled;
        progress->fillMethod = FillMethod::Vertical;
        percent =
            &Label(scene.Element("Percent",
                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -80}, {700, 100}}),
                   "0% UNLOCKED", 70);

        // Created straight in the world, not under the canvas, so it is found in worldTexts(),
        // where HudTest expects exactly one.
        SceneObject& plate = scene.world.CreateObject("Plate");
        plate.Add<WorldText>().SetText("LEVEL 12");
    }

    /// One playing frame's changes.
    void Tick() {
        // At frame 250 the counter reads 250, the fill is 0.5, the label says 50% UNLOCKED and the
        // hand stands at 10 degrees. The remainders make every value wrap, so the fill tops out at
        // 0.99 and both texts stay well inside the 32-byte buffer however long a run lasts.
        ++frame;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d", frame % 1000);
        money->SetText(buffer);
        progress->fillAmount = static_cast<float>(frame % 100) / 100.0f;
        std::snprintf(buffer, sizeof buffer, "%d%% UNLOCKED", frame % 100);
        percent->SetText(buffer);
        hand->transform().SetLocalEulerAngles({0, 0, static_cast<float>(frame % 60)});
    }

private:
    Sprite* Make(SpriteShape shape, float size, float radius = 24) {
        SpriteRecipe r;
        r.shape = shape;
        r.size = {size, size};
        r.radius = radius;
        sprites.push_back(GenerateSprite(r));
        return sprites.back().get();
    }
    Image& Picture(SceneObject& o, Sprite* sprite, ImageType type = ImageType::Simple) {
        Image& image = o.Add<Image>();
        image.sprite = AssetRef<Sprite>(sprite);
        image.type = type;
        return image;
    }
    Text& Label(SceneObject& o, const char* text, float size) {
        Text& t = o.Add<Text>();
        t.SetText(text);
        t.fontSize = size;
        return t;
    }
};

} // namespace engine::testing
