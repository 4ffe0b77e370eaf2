// A shattering level from the first touch: nothing presses before the start or without the
// layer's colour, the colour is taken by a tap, and the colour choice goes away once picked.
// Level 4 asks for colours 2, 1, 0, so a layer pressed in colour 0 by a stray tap loses it.
#include <gtest/gtest.h>

#include "game/level/FlagPart.h"
#include "game/level/ShippedLevelFixture.h"

namespace {

class ShatteringGateTest : public level_testing::ShippedLevelFixture {
protected:
    void SetUp() override {
        ShippedLevelFixture::SetUp();
        OpenLevel(4);
        ASSERT_TRUE(pm().laser) << "level 4 is a shattering level";
        restY = pm().presser->transform().localPosition().y;
    }

    /// Taps the middle of the screen and gives a press all the time it would take.
    void StrayTap() {
        TapAt(kMiddle);
        Seconds(4);
    }
    void ExpectNothingPressed(int layer) {
        EXPECT_EQ(pm().currentSubstanceIndex, layer);
        EXPECT_FLOAT_EQ(pm().presser->transform().localPosition().y, restY);
        EXPECT_FALSE(pm().fracturedSubstance->child(layer).activeSelf())
            << "the layer has not been swapped for its pieces";
        EXPECT_FALSE(pm().canBeProcessed);
    }
    bool ColoursShown() { return Shown(ui().colorsBG.Get()) && Shown(ui().colorPanel.Get()); }

    float restY = 0;
};

TEST_F(ShatteringGateTest, NoTapPressesALayerBeforeTheStartOrBeforeItsColour) {
    StrayTap();
    ExpectNothingPressed(0);

    PressStart();
    ASSERT_TRUE(ColoursShown());
    StrayTap();
    ExpectNothingPressed(0);

    for (int layer = 0; layer < 2; ++layer) {
        SCOPED_TRACE(layer);
        const int colour = pm().requiredColors[static_cast<size_t>(layer)];
        TapAt(ColorButton(colour));
        EXPECT_EQ(pm().chosenColors[static_cast<size_t>(layer)], colour);
        EXPECT_TRUE(pm().canBeProcessed) << "the colour arms the press";
        EXPECT_FALSE(ColoursShown()) << "the colour choice goes once a colour is picked";
        TapAt(kMiddle);
        ASSERT_TRUE(Until([&] { return pm().currentSubstanceIndex == layer + 1; }, 5));
        EXPECT_TRUE(ColoursShown()) << "the next layer's colour choice opens";
        EXPECT_TRUE(pm().canPickColor);
        StrayTap();
        ExpectNothingPressed(layer + 1);
    }
}

TEST_F(ShatteringGateTest, AColourIsTakenByATapNotByPressingIt) {
    PressStart();
    const Vec2 colour = ColorButton(2);
    Pointer(PointerAction::Kind::Down, colour);
    Seconds(1);
    EXPECT_EQ(pm().chosenColors[0], 0) << "a finger resting on a colour has not tapped it";
    EXPECT_FALSE(pm().canBeProcessed);
    Pointer(PointerAction::Kind::Up, colour);
    Frames(1);
    EXPECT_EQ(pm().chosenColors[0], 2);
    EXPECT_TRUE(pm().canBeProcessed);
}

TEST_F(ShatteringGateTest, TheColourChoiceStaysAwayThroughTheLaserAndThePlacing) {
    PressStart();
    for (int layer = 0; layer < 3; ++layer) {
        ASSERT_TRUE(Until([&] { return pm().canPickColor; }, 5));
        TapAt(ColorButton(pm().requiredColors[static_cast<size_t>(layer)]));
        TapAt(kMiddle);
        ASSERT_TRUE(Until([&] { return pm().currentSubstanceIndex == layer + 1; }, 5));
    }
    bool shownAfterLastColour = false;
    const auto watch = [&] {
        shownAfterLastColour = shownAfterLastColour || ColoursShown();
        return pm().isShattered;
    };
    ASSERT_TRUE(Until([&] { return watch() || pm().isShattering; }, 5));
    ASSERT_TRUE(Hold(kMiddle, watch, 30)) << "holding drives the laser through";
    Until([&] { return watch() && false; }, 3); // the placing begins; nothing to place yet
    EXPECT_FALSE(shownAfterLastColour);
    EXPECT_FALSE(pm().canPickColor);
}

} // namespace
