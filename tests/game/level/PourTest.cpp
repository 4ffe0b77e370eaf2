// The colour choice and the pouring, in the real scene 0 (its shell and UI) with a small level
// template of our own and a small sand piece in place of the shipped ones. Holds and taps go
// through the real colour buttons where the wiring matters.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/geometry_components/PaintSphere.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "game/ShellFixture.h"
#include "game/level/Crusher.h"
#include "game/level/FlagPart.h"
#include "game/level/PlayerManager.h"
#include "game/shell/DataManager.h"
#include "game/shell/LevelManager.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"

namespace {

using BriskTemplate::LevelManager;
using BriskTemplate::UIManager;
using engine::SceneObject;

/// A glass level that passes the load-time checks, its controller (the spout) at (0, 8, 0)
/// turned 30° about y; `fields` adds or replaces controller fields.
std::string LevelJson(const std::string& fields = "") {
    return R"({ "name": "Level", "transform": { "position": [0, 8, 0], "rotation": [0, 30, 0] },
      "components": [{ "type": "PlayerManager",
        "colors": ["#F2545B", "#F7C548", "#3C91E6"],
        "requiredColors": [2, 0, 1],
        "requiredPourAmounts": [12, 5],
        "glassMeshes": ["/Level/Filling0"],
        "presserNew": "/Level/Presser",
        "katanaChildAS": "/Level/Knives",
        "cutPoints": "/Level/CutPoints",
        "paintedSliceableMesh": "/Level/Painted",
        "flagParts": ["/Level/L0", "/Level/L1", "/Level/L2"],
        "oneBigSliceable": "/Level/Big",
        "defaultPaintersOneBig": "/Level/Painters")" +
           fields + R"( }],
      "children": [
        { "name": "Knives", "components": [{ "type": "AudioSource" }], "children": [
          { "name": "A", "children": [{ "name": "a0" }] }, { "name": "B", "children": [{ "name": "b0" }] }] },
        { "name": "CutPoints", "children": [{ "name": "c0" }] },
        { "name": "Presser", "components": [{ "type": "AudioSource" }] },
        { "name": "Painted" },
        { "name": "Filling0", "components": [{ "type": "GlassMesh" }] },
        { "name": "L0", "active": false, "components": [{ "type": "FlagPart" }] },
        { "name": "L1", "active": false, "components": [{ "type": "FlagPart" }] },
        { "name": "L2", "active": false, "components": [{ "type": "FlagPart" }] },
        { "name": "Big", "components": [
          { "type": "MeshFilter", "mesh": { "primitive": "box" } },
          { "type": "MeshRenderer", "materials": ["materials/sand-material-0"] },
          { "type": "PaintableTexture", "width": 8, "height": 8 }] },
        { "name": "Painters", "transform": { "position": [0, 0, 4] }, "children": [
          { "name": "p0", "components": [{ "type": "PaintSphere" }] },
          { "name": "p1", "components": [{ "type": "PaintSphere" }] },
          { "name": "p2", "components": [{ "type": "PaintSphere" }] }] }
      ] })";
}

/// A sand piece as the pouring expects it: body, colour line and brush as children. It neither
/// falls nor pushes, so each piece stays where it was put.
constexpr const char* kPieceJson = R"({ "name": "Piece", "tag": "Sand",
  "components": [
    { "type": "RigidBody", "mass": 0.2, "useGravity": false },
    { "type": "SphereCollider", "radius": 0.3, "isTrigger": true },
    { "type": "Crusher", "paintSphere": "/Piece/Brush" }],
  "children": [
    { "name": "Body", "components": [
      { "type": "MeshFilter", "mesh": { "primitive": "box", "size": [0.5, 0.5, 0.5] } },
      { "type": "MeshRenderer", "materials": ["materials/sand-material-2"] }] },
    { "name": "Line" },
    { "name": "Brush", "components": [{ "type": "PaintSphere", "radius": 0.4 }] }
  ] })";

engine::Template Parse(const std::string& json, const char* path) {
    engine::Result<engine::Value> value = engine::ParseJson(json, std::string(path) + ".json");
    EXPECT_TRUE(value.ok()) << value.error();
    engine::Template t;
    t.path = path;
    if (value.ok()) {
        t.root = std::move(value.value());
    }
    return t;
}

/// Game seconds of one frame at the level's time scale (the fixture's frames are 1/60 s real).
constexpr float kGameFrame = 1.25f / 60;

class PourTest : public game_testing::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // Our piece and three sands told apart by a mark, in place of the shipped ones.
        auto piece =
            std::make_unique<engine::Template>(Parse(kPieceJson, PlayerManager::kSandPiecePath));
        ASSERT_TRUE(library->Add(PlayerManager::kSandPiecePath, std::move(piece)));
        for (int band = 0; band < 3; ++band) {
            auto sand = std::make_unique<engine::Material>();
            sand->shader = "sand";
            sand->SetFloat("_Band", static_cast<float>(band));
            ASSERT_TRUE(
                library->Add("materials/sand-material-" + std::to_string(band), std::move(sand)));
        }
    }

    /// Scene 0 with `json` as its level, started (the colour panel open).
    PlayerManager& Load(const std::string& json) {
        Start(0);
        if (PlayerManager* shipped = PlayerManager::instance.GetLive()) {
            engine::Destroy(&shipped->object());
            Frames(1);
        }
        level = Parse(json, "levels/test-level");
        root = engine::Instantiate(level);
        EXPECT_NE(root, nullptr);
        Frames(1);
        PlayerManager* p = PlayerManager::instance.GetLive();
        EXPECT_NE(p, nullptr);
        // Presses closer than 0.4 s to the clock's start would be refused; start well after.
        Seconds(0.5f);
        levelManager().StartGame();
        Frames(1);
        return *p;
    }

    UIManager& ui() { return *UIManager::instance.GetLive(); }
    LevelManager& levelManager() { return *LevelManager::instance.GetLive(); }
    SceneObject& colorsBG() { return ui().colorsBG->object(); }

    engine::Vec2 ButtonCentre(int i) {
        engine::Button* b = i == 0   ? ui().colorButton0.Get()
                            : i == 1 ? ui().colorButton1.Get()
                                     : ui().colorButton2.Get();
        engine::Vec2 corners[4];
        b->object().Get<engine::RectLayout>()->GetWorldCorners(corners);
        return (corners[0] + corners[2]) * 0.5f;
    }
    void Down(int button) {
        engine::Input::Current().QueuePointer(
            {engine::PointerAction::Kind::Down, 0, ButtonCentre(button), true});
    }
    void Up(int button) {
        engine::Input::Current().QueuePointer(
            {engine::PointerAction::Kind::Up, 0, ButtonCentre(button), true});
    }
    /// Holds colour button `button` for about `gameSeconds` of game time.
    void Hold(int button, float gameSeconds) {
        Down(button);
        GameSeconds(gameSeconds);
        Up(button);
        Frames(1);
    }
    void GameSeconds(float s) { Frames(static_cast<int>(s / kGameFrame + 0.5f)); }

    std::vector<SceneObject*> Pieces(PlayerManager& p) {
        std::vector<SceneObject*> out;
        const SceneObject& container = *p.sandContainer;
        for (int i = 0; i < container.childCount(); ++i) {
            out.push_back(&container.child(i));
        }
        return out;
    }
    static engine::Material* PieceMaterial(SceneObject& piece) {
        return piece.GetInChildren<engine::MeshRenderer>()->sharedMaterial();
    }

    engine::Template level;
    SceneObject* root = nullptr;
};

// ---- the most poured colour --------------------------------------------------------------------

TEST(PourMostPoured, TiesGoToTheLowerIndex) {
    struct Case {
        std::vector<int> amounts;
        int expected;
    };
    const Case cases[] = {{{3, 3, 3}, 0}, {{2, 5, 5}, 1}, {{0, 0, 1}, 2}, {{0, 0, 0}, 0},
                          {{5, 1, 5}, 0}, {{1, 4, 2}, 1}, {{1, 2, 3}, 2}, {{4, 4, 9}, 2}};
    for (const Case& c : cases) {
        PlayerManager p;
        p.pouredAmounts = c.amounts;
        EXPECT_EQ(p.GetMostPouredIndex(), c.expected)
            << c.amounts[0] << c.amounts[1] << c.amounts[2];
    }
}

// ---- glass level: holding a colour
// ----------------------------------------------------------------

TEST_F(PourTest, AHoldPoursOnePieceAtOnceThenOneEveryThreeTenthsOfASecond) {
    struct Case {
        float holdSeconds;
        int pieces;
    };
    // Pieces come at about 0, 0.32, 0.64 and 0.96 s of a hold.
    for (Case c : {Case{0.1f, 1}, Case{0.5f, 2}, Case{0.8f, 3}, Case{1.2f, 4}}) {
        SCOPED_TRACE(c.holdSeconds);
        TearDown();
        trace.clear();
        SetUp();
        PlayerManager& p = Load(LevelJson());
        Down(1);
        Frames(1);
        EXPECT_EQ(p.pouredAmount, 1) << "the press pours at once";
        GameSeconds(c.holdSeconds - kGameFrame);
        Up(1);
        GameSeconds(1.5f); // a release ends the pour at its next check
        EXPECT_EQ(p.pouredAmount, c.pieces);
        EXPECT_EQ(p.pouredAmounts, (std::vector<int>{0, c.pieces, 0}));
        EXPECT_EQ(static_cast<int>(Pieces(p).size()), c.pieces);
    }
}

TEST_F(PourTest, APressWithinFourTenthsOfTheLastAcceptedOnePoursNothing) {
    PlayerManager& p = Load(LevelJson());
    levelManager().ChooseColor(0);
    GameSeconds(0.1f);
    levelManager().StopChoosingColor();
    GameSeconds(0.1f);
    levelManager().ChooseColor(0); // 0.2 s after the accepted press
    GameSeconds(0.1f);
    levelManager().StopChoosingColor();
    GameSeconds(0.15f);
    EXPECT_EQ(p.pouredAmount, 1);
    levelManager().ChooseColor(2); // 0.45 s after it
    Frames(1);
    EXPECT_EQ(p.pouredAmount, 2);
    EXPECT_EQ(p.pouredAmounts, (std::vector<int>{1, 0, 1}));
}

TEST_F(PourTest, EachPieceTakesItsColourItsSandAndAPlaceUnderTheSpout) {
    PlayerManager& p = Load(LevelJson());
    // Colour 0 for two pieces, then colour 2 for one.
    Hold(0, 0.5f);
    GameSeconds(0.5f);
    Hold(2, 0.1f);
    GameSeconds(0.5f);
    ASSERT_EQ(p.pouredAmount, 3);
    EXPECT_EQ(p.pouredAmounts, (std::vector<int>{2, 0, 1}));

    const int expectedColour[] = {0, 0, 2};
    const std::vector<SceneObject*> pieces = Pieces(p);
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        SceneObject& piece = *pieces[i];
        const engine::Color colour = p.colors[static_cast<size_t>(expectedColour[i])];
        engine::MeshRenderer& renderer = *piece.GetInChildren<engine::MeshRenderer>();
        // The renderer's own copy of the sand, tinted; the shared sand stays white.
        EXPECT_TRUE(renderer.OwnsCopy(renderer.sharedMaterial()));
        EXPECT_EQ(renderer.sharedMaterial()->GetFloat("_Band"), 0);
        EXPECT_EQ(renderer.sharedMaterial()->GetColor("_Color"), colour);
        EXPECT_EQ(library->Get<engine::Material>("materials/sand-material-0")->GetColor("_Color"),
                  engine::Color(1, 1, 1, 1));
        EXPECT_EQ(piece.Get<Crusher>()->paintSphere->color, colour);

        // Within half a unit of the spout on every axis (no gravity on our piece), turned as it is.
        const engine::Vec3 offset = piece.transform().position() - p.transform().position();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(std::abs(offset[axis]), 0.5f + 1e-4f) << axis;
        }
        EXPECT_LT(engine::AngleBetween(piece.transform().rotation(), p.transform().rotation()),
                  0.01f);
    }
    EXPECT_NE(pieces[0]->transform().position(), pieces[1]->transform().position());
}

TEST_F(PourTest, EveryPieceIsAMediumTapWhenVibrationIsOn) {
    for (bool vibration : {true, false}) {
        SCOPED_TRACE(vibration);
        TearDown();
        trace.clear();
        SetUp();
        PlayerManager& p = Load(LevelJson());
        BriskTemplate::DataManager::instance->vibration = vibration;
        const int before = CountTraced("\"kind\":\"medium\"");
        Hold(1, 0.5f);
        GameSeconds(0.5f);
        ASSERT_EQ(p.pouredAmount, 2);
        EXPECT_EQ(CountTraced("\"kind\":\"medium\"") - before, vibration ? 2 : 0);
    }
}

TEST_F(PourTest, TheFirstChoiceHidesTheTutorial) {
    Load(LevelJson());
    ui().tutorialPanel->Active(true);
    levelManager().ChooseColor(0);
    EXPECT_FALSE(ui().tutorialPanel->object().activeSelf());
}

// ---- glass level: the quota
// -------------------------------------------------------------------------

TEST_F(PourTest, AHeldColourStopsExactlyAtTheQuotaAndHandsOverOnce) {
    PlayerManager& p = Load(LevelJson());
    // Time of each piece, of the colour panel going, and of the pressing stage's start.
    std::vector<double> pieceAt;
    double panelGoneAt = -1, pressingAt = -1;
    Down(0);
    for (int frame = 0; frame < 300; ++frame) {
        Frames(1);
        const double now = world->time.time();
        while (static_cast<int>(pieceAt.size()) < p.pouredAmount) {
            pieceAt.push_back(now);
        }
        if (panelGoneAt < 0 && !colorsBG().activeSelf()) {
            panelGoneAt = now;
        }
        if (pressingAt < 0 && !p.canPickColor) {
            pressingAt = now;
        }
    }
    Up(0);
    Frames(1);

    ASSERT_EQ(pieceAt.size(), 12u);
    EXPECT_EQ(p.pouredAmount, 12);
    EXPECT_EQ(p.pouredAmounts, (std::vector<int>{12, 0, 0}));
    for (size_t i = 1; i < pieceAt.size(); ++i) {
        // 0.3 s, then the next physics step, then the frame that resumes the pour.
        EXPECT_GE(pieceAt[i] - pieceAt[i - 1], 0.3 - 1e-6) << i;
        EXPECT_LE(pieceAt[i] - pieceAt[i - 1], 0.3 + 2 * kGameFrame + 0.02 + 1e-6) << i;
    }
    ASSERT_GT(panelGoneAt, 0);
    EXPECT_GE(panelGoneAt - pieceAt.back(), 0.3 - 1e-6);
    EXPECT_LE(panelGoneAt - pieceAt.back(), 0.3 + 2 * kGameFrame + 0.02 + 1e-6);
    ASSERT_GT(pressingAt, 0);
    EXPECT_GE(pressingAt - panelGoneAt, 1 - 1e-6);
    EXPECT_LE(pressingAt - panelGoneAt, 1 + 2 * kGameFrame + 1e-6);

    // The sands by piece number: 0 to 5, 6 to 10, 11.
    const std::vector<SceneObject*> pieces = Pieces(p);
    ASSERT_EQ(pieces.size(), 12u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const float band = i <= 5 ? 0.0f : i <= 10 ? 1.0f : 2.0f;
        EXPECT_EQ(PieceMaterial(*pieces[i])->GetFloat("_Band"), band) << i;
    }

    // A full layer takes no more presses.
    p.canPickColor = true;
    Hold(1, 0.5f);
    EXPECT_EQ(p.pouredAmount, 12);
}

TEST_F(PourTest, ReleasingAsTheLastPieceFallsStillHandsOver) {
    PlayerManager& p = Load(LevelJson(R"(, "requiredPourAmounts": [2, 2])"));
    Down(0);
    while (p.pouredAmount < 2) {
        Frames(1);
    }
    Up(0);
    GameSeconds(0.5f);
    EXPECT_FALSE(colorsBG().activeSelf());
    EXPECT_TRUE(p.canPickColor) << "the pressing waits a second";
    GameSeconds(1);
    EXPECT_FALSE(p.canPickColor);
}

TEST_F(PourTest, TwoPoursAliveAtOnceShareTheQuota) {
    PlayerManager& p = Load(LevelJson(R"(, "requiredPourAmounts": [7, 2])"));
    // Release between the second piece and the next accepted press: the first pour is still
    // waiting when the second press lets it go on, so both pour beside each other.
    levelManager().ChooseColor(0);
    while (p.pouredAmount < 2) {
        Frames(1);
    }
    levelManager().StopChoosingColor();
    while (world->time.fixedTime() - p.lastPourTime < 0.4) {
        Frames(1);
    }
    levelManager().ChooseColor(1);
    GameSeconds(3);
    EXPECT_EQ(p.pouredAmount, 7);
    EXPECT_EQ(p.pouredAmounts[0] + p.pouredAmounts[1], 7);
    EXPECT_GE(p.pouredAmounts[0], 3);
    EXPECT_GE(p.pouredAmounts[1], 2);
    EXPECT_EQ(static_cast<int>(Pieces(p).size()), 7);
    EXPECT_FALSE(colorsBG().activeSelf());
    EXPECT_FALSE(p.canPickColor);
}

TEST_F(PourTest, NothingPoursBeforeTheColourChoiceOpens) {
    PlayerManager& p = Load(LevelJson());
    p.canPickColor = false;
    Hold(0, 0.5f);
    EXPECT_EQ(p.pouredAmount, 0);
    EXPECT_EQ(p.sandContainer->childCount(), 0);
}

TEST_F(PourTest, TheCoolDownLastsThreeTenthsAndOnePhysicsStep) {
    PlayerManager& p = Load(LevelJson());
    const double start = world->time.time();
    p.StartRoutine(p.ActivatePourCD());
    EXPECT_TRUE(p.isPourOnCD);
    double endedAt = -1;
    for (int frame = 0; frame < 40 && endedAt < 0; ++frame) {
        Frames(1);
        endedAt = p.isPourOnCD ? -1 : world->time.time();
    }
    EXPECT_GE(endedAt - start, 0.3 - 1e-6);
    EXPECT_LE(endedAt - start, 0.3 + 2 * kGameFrame + 1e-6);
}

// ---- one-big-sand level -------------------------------------------------------------------------

class OneBigPourTest : public PourTest {
protected:
    PlayerManager& LoadOneBig() {
        PlayerManager& p = Load(LevelJson(R"(, "isOneBigSand": true)"));
        return p;
    }
    /// A tap on colour button `button` (a click of the real button).
    void TapColour(int button) {
        const engine::Vec2 at = ButtonCentre(button);
        Tap(at.x, at.y);
    }
    /// What the crushing does once a layer is crushed: the next layer's colour may be chosen.
    void Reopen(PlayerManager& p) {
        ++p.currentSubstanceIndex;
        colorsBG().SetActive(true);
        p.canPickColor = true;
    }
};

TEST_F(OneBigPourTest, EachTapDropsOneLayerInItsColourAndClosesTheChoice) {
    PlayerManager& p = LoadOneBig();
    const int taps[] = {2, 0, 1};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        TapColour(taps[s]);
        EXPECT_EQ(p.chosenColors[static_cast<size_t>(s)], taps[s]);
        EXPECT_TRUE(p.flagParts[static_cast<size_t>(s)]->object().activeSelf());
        EXPECT_FALSE(colorsBG().activeSelf());
        EXPECT_FALSE(p.canPickColor);
        EXPECT_EQ(p.pouredAmount, 0) << "nothing is poured";

        // A second tap while the layer falls changes nothing.
        colorsBG().SetActive(true);
        TapColour((taps[s] + 1) % 3);
        EXPECT_EQ(p.chosenColors[static_cast<size_t>(s)], taps[s]);
        if (s + 1 < 3) {
            EXPECT_FALSE(p.flagParts[static_cast<size_t>(s + 1)]->object().activeSelf());
            Reopen(p);
        }
    }
    EXPECT_EQ(p.chosenColors, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(p.sandContainer->childCount(), 0);
}

TEST_F(OneBigPourTest, TheThirdTapPreparesTheBigBlocksPaint) {
    PlayerManager& p = LoadOneBig();
    SceneObject& painters = *p.defaultPaintersOneBig;
    engine::PaintableTexture& block = *p.oneBigSliceable->object().Get<engine::PaintableTexture>();
    TapColour(2);
    Reopen(p);
    TapColour(0);
    Reopen(p);
    EXPECT_NE(block.fillColor(), p.colors[0]) << "only the third tap paints";
    const float startZ = painters.transform().position().z;
    TapColour(1);

    // The block is cleared to the middle layer's colour; each painter takes its layer's.
    EXPECT_EQ(block.fillColor(), p.colors[0]);
    const int expected[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(painters.child(i).Get<engine::PaintSphere>()->color,
                  p.colors[static_cast<size_t>(expected[i])])
            << i;
    }

    // Out 30 along z in 0.5 s, back in 0.5 s, then switched off.
    GameSeconds(0.5f - 2 * kGameFrame);
    EXPECT_NEAR(painters.transform().position().z, startZ - 30, 0.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(painters.child(i).Get<engine::PaintSphere>()->enabled()) << i;
    }
    GameSeconds(0.5f + 4 * kGameFrame);
    EXPECT_NEAR(painters.transform().position().z, startZ, 1e-3f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(painters.child(i).Get<engine::PaintSphere>()->enabled()) << i;
    }
}

} // namespace
