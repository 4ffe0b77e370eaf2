#include <gtest/gtest.h>

#include "HudScene.h"

namespace {

using namespace engine;
using namespace engine::testing;

TEST(HudTest, PlayingFramesDrawTheSameScreenAndButtonsStillAnswer) {
    HudScene hud;
    hud.scene.Frame();
    const size_t quads = hud.scene.ui->drawList().quads.size();
    EXPECT_GT(quads, 40u);
    for (int i = 0; i < 30; ++i) {
        hud.Tick();
        hud.scene.Frame();
    }
    // The counter and the fill change what is drawn, not how much of the rest there is.
    EXPECT_NEAR(static_cast<double>(hud.scene.ui->drawList().quads.size()),
                static_cast<double>(quads), 6);
    EXPECT_EQ(hud.scene.ui->worldTexts().size(), 1u);

    hud.scene.Tap({540, 80 + 130}); // the middle colour button
    EXPECT_EQ(hud.clicks, 1);
    EXPECT_EQ(hud.catcher->presses, 0);
    hud.scene.Tap({100, 1200}); // over nothing but the catcher
    EXPECT_EQ(hud.catcher->presses, 1);
}

} // namespace
