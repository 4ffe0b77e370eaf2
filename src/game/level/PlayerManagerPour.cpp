// The colour choice and the pouring of sand pieces. In a glass level a held colour button pours
// one piece at once and then one about every 0.3 s until the button is let go or the layer's
// quota is in, when the pressing stage takes over; in a one-big-sand level a tap on a colour
// drops the current layer in that colour, and the third tap also prepares the big block's paint.
#include "game/level/PlayerManager.h"

#include "engine/content/Assets.h"
#include "engine/geometry_components/PaintSphere.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/RectLayout.h"
#include "game/level/Crusher.h"
#include "game/level/FlagPart.h"
#include "game/shell/DataManager.h"
#include "game/ui/TutorialPanel.h"
#include "game/ui/UIManager.h"
#include "platform/device/Haptics.h"

namespace {

/// Presses closer together than this (seconds on the physics clock) pour nothing. The clock
/// moves in whole steps, so the slack only absorbs the rounding of their sum.
constexpr double kPourCooldown = 0.4;
constexpr double kClockSlack = 1e-6;
/// Seconds between two pieces of one pour (each wait is followed by one physics step).
constexpr float kPourInterval = 0.3f;
/// Seconds between the colour panel going and the pressing stage starting.
constexpr float kSmashDelay = 1;
/// Each random offset of a new piece from the spout, per axis, lies within ± this.
constexpr float kSpoutSpread = 0.5f;

// The first pieces of a layer lie at the bottom and the last on top, each band in a sand of
// its own.
constexpr const char* kSandMaterials[] = {"materials/sand-material-0", "materials/sand-material-1",
                                          "materials/sand-material-2"};

int SandBandFor(int sandIndex) {
    if (sandIndex <= 5) {
        return 0;
    }
    return sandIndex <= 10 ? 1 : 2;
}

/// How far the one-big-sand painters travel along z, out and back, and how long each way takes.
constexpr float kPaintersTravel = 30;
constexpr float kPaintersSeconds = 0.5f;

bool ValidColor(const std::vector<engine::Color>& colors, int index) {
    return index >= 0 && index < static_cast<int>(colors.size());
}

void SwitchOffPainters(const engine::SceneObject& painters) {
    for (int i = 0; i < painters.childCount(); ++i) {
        if (engine::PaintSphere* sphere = painters.child(i).Get<engine::PaintSphere>()) {
            sphere->SetEnabled(false);
        }
    }
}

/// The big block of a one-big-sand level, once its three colours are known.
void PaintOneBigBlock(PlayerManager& pm) {
    const std::vector<int>& chosenColors = pm.chosenColors;
    const std::vector<engine::Color>& colors = pm.colors;
    if (chosenColors.size() < 3) {
        return;
    }
    for (int c : chosenColors) {
        if (!ValidColor(colors, c)) {
            return;
        }
    }
    if (engine::MeshRenderer* block = pm.oneBigSliceable.GetLive()) {
        if (auto* texture = block->object().Get<engine::PaintableTexture>()) {
            // The block starts in the middle layer's colour; the painters lay the other two.
            texture->SetFillColor(colors[static_cast<size_t>(chosenColors[1])]);
            texture->Clear();
        }
    }
    engine::SceneObject* painters = pm.defaultPaintersOneBig.GetLive();
    if (!painters) {
        return;
    }
    // A painter paints only once it has its layer's colour: one that was on before would
    // have laid its blank colour wherever it reached.
    for (int i = 0; i < painters->childCount() && i < 3; ++i) {
        if (auto* sphere = painters->child(i).Get<engine::PaintSphere>()) {
            sphere->SetColor(colors[static_cast<size_t>(chosenColors[static_cast<size_t>(i)])]);
            sphere->SetEnabled(true);
        }
    }
    // Out past the block and back, then the painters are switched off.
    engine::Transform& t = painters->transform();
    engine::TweenMoveZ(t, t.position().z - kPaintersTravel, kPaintersSeconds)
        .SetLink(pm)
        .OnComplete([&pm] {
            engine::SceneObject* p = pm.defaultPaintersOneBig.GetLive();
            if (!p) {
                return;
            }
            engine::Transform& back = p->transform();
            engine::TweenMoveZ(back, back.position().z + kPaintersTravel, kPaintersSeconds)
                .SetLink(pm)
                .OnComplete([&pm] {
                    if (engine::SceneObject* done = pm.defaultPaintersOneBig.GetLive()) {
                        SwitchOffPainters(*done);
                    }
                });
        });
}

} // namespace

void PlayerManager::ChooseColor(int colorIndex) {
    if (!ValidColor(colors, colorIndex) || colorIndex > 2) {
        return; // only the three buttons choose
    }
    if (isOneBigSand) {
        if (!canPickColor) {
            return;
        }
        const int s = currentSubstanceIndex;
        if (s < 0 || s >= static_cast<int>(chosenColors.size()) ||
            s >= static_cast<int>(flagParts.size())) {
            return;
        }
        chosenColors[static_cast<size_t>(s)] = colorIndex;
        if (FlagPart* layer = flagParts[static_cast<size_t>(s)].GetLive()) {
            layer->object().SetActive(true);
            layer->StartFalling(colors[static_cast<size_t>(colorIndex)]);
        }
        if (um && um->colorsBG) {
            um->colorsBG->object().SetActive(false);
        }
        canPickColor = false;
        if (s == 2) {
            PaintOneBigBlock(*this);
        }
        return;
    }

    if (laser) {
        // A shattering level pours nothing: a colour button gives the layer standing next in
        // the vessel its colour, which the judgement compares with the colours asked for.
        const int s = currentSubstanceIndex;
        if (!canPickColor || s < 0 || s >= static_cast<int>(chosenColors.size()) ||
            s >= static_cast<int>(flagParts.size())) {
            return;
        }
        chosenColors[static_cast<size_t>(s)] = colorIndex;
        if (FlagPart* layer = flagParts[static_cast<size_t>(s)].GetLive()) {
            // It waits hidden above, so that the presser never meets it on the way to a lower
            // layer; coloured, it drops into its place.
            layer->object().SetActive(true);
            layer->StartFallingOld();
        }
        // The chosen colour arms this layer's press; the colour choice goes until the layer
        // is done.
        canPickColor = false;
        canBeProcessed = true;
        if (um && um->colorsBG) {
            um->colorsBG->object().SetActive(false);
        }
        return;
    }

    DismissHint(); // a press on a colour is what the colour stage's instruction asks for
    const int layer = currentSandLayer;
    if (!canPickColor || layer < 0 || layer >= static_cast<int>(requiredPourAmounts.size()) ||
        pouredAmount == requiredPourAmounts[static_cast<size_t>(layer)]) {
        return;
    }
    const double now = world().time.fixedTime();
    if (now - lastPourTime < kPourCooldown - kClockSlack) {
        return; // even while the finger stays down
    }
    lastPourTime = static_cast<float>(now);
    pourEnum = StartRoutine(StartPour(colorIndex));
}

void PlayerManager::StopPour() {
    canPour = false;
}

engine::Routine PlayerManager::StartPour(int colorIndex) {
    canPour = true;
    for (;;) {
        const int layer = currentSandLayer;
        if (layer < 0 || layer >= static_cast<int>(requiredPourAmounts.size()) || colorIndex < 0 ||
            colorIndex >= static_cast<int>(pouredAmounts.size())) {
            co_return;
        }
        const int quota = requiredPourAmounts[static_cast<size_t>(layer)];
        if (pouredAmount >= quota || !canPour) {
            // Only a sequence that finds the quota exactly met hands over (and only the first
            // hand-over counts, see ActivateSmashButton).
            if (pouredAmount == quota) {
                StartRoutine(ActivateSmashButton());
            }
            co_return;
        }
        ++pouredAmounts[static_cast<size_t>(colorIndex)];
        Pour(pouredAmount, colorIndex);
        ++pouredAmount;
        co_await engine::Wait(kPourInterval);
        co_await engine::NextPhysicsStep();
    }
}

namespace {

/// Shows `sand` on the piece, through a copy of its own.
void GiveSand(engine::MeshRenderer& renderer, engine::Material* sand) {
    if (sand) {
        renderer.SetSharedMaterial(sand);
    }
    if (engine::Material* own = renderer.material()) {
        // The colour is the pour's; it is there now so that setting it adds nothing.
        own->SetColor("_Color", own->color());
    }
}

} // namespace

void PlayerManager::FillSandPieces() {
    engine::Template* pieceTemplate = smoothCube();
    engine::SceneObject* container = sandContainer.GetLive();
    engine::AssetLibrary* library = engine::AssetLibrary::CurrentOrNull();
    if (!pieceTemplate || !container || !library) {
        return;
    }
    for (int band = 0; band < 3; ++band) {
        std::string error;
        _sandMaterials[band] = library->Get<engine::Material>(kSandMaterials[band], &error);
        if (!_sandMaterials[band]) {
            engine::LogDiagnostic("PlayerManager: " + error);
        }
    }
    std::vector<int> bands;
    for (const int quota : requiredPourAmounts) {
        for (int i = 0; i < quota; ++i) {
            bands.push_back(SandBandFor(i));
        }
    }
    container->transform().ReserveChildren(bands.size());
    size_t made = 0;
    _sandPieces.Fill(world(), "sand-piece-pool", bands.size(),
                     [&](engine::SceneObject& holder) -> engine::SceneObject* {
                         engine::SceneObject* piece = engine::Instantiate(*pieceTemplate, &holder);
                         if (piece) {
                             if (auto* renderer =
                                     piece->GetInChildren<engine::MeshRenderer>(true)) {
                                 GiveSand(*renderer, _sandMaterials[bands[made]]);
                             }
                             ++made;
                         }
                         return piece;
                     });
    bands.resize(made);
    _pieceBands = std::move(bands);
    Crusher::ReserveShakes(made);
    // Each piece listens to the presses from its first step on.
    for (engine::Event* e : {&onPressed, &onCrushedCompletely, &onStopPainting}) {
        e->Reserve(made + 8);
    }
}

void PlayerManager::Pour(int sandIndex, int sandColorIndex) {
    engine::SceneObject* container = sandContainer.GetLive();
    if (!container || !ValidColor(colors, sandColorIndex)) {
        return;
    }
    const int band = SandBandFor(sandIndex);
    // A piece made with the level, when its sand is the one this place in the layer takes; a
    // piece beyond the pool, or one given another sand, is made and tinted now.
    bool prepared = false;
    engine::SceneObject* piece = _sandPieces.Take();
    if (piece) {
        const size_t made = _sandPieces.takenCount() - 1; // its place in the pool
        prepared = made < _pieceBands.size() && _pieceBands[made] == band;
    } else if (engine::Template* pieceTemplate = smoothCube()) {
        piece = engine::Instantiate(*pieceTemplate);
    }
    if (!piece) {
        return;
    }
    piece->transform().SetParent(&container->transform(), true);
    if (BriskTemplate::DataManager::VibrationOn()) {
        platform::Haptics::Current().Medium();
    }

    const engine::Color color = colors[static_cast<size_t>(sandColorIndex)];
    if (auto* renderer = piece->GetInChildren<engine::MeshRenderer>(true)) {
        if (!prepared) {
            engine::Material* sand = _sandMaterials[band];
            if (!sand) {
                std::string error;
                sand = engine::AssetLibrary::Current().Get<engine::Material>(kSandMaterials[band],
                                                                             &error);
                if (!sand) {
                    engine::LogDiagnostic("PlayerManager: " + error);
                }
            }
            GiveSand(*renderer, sand);
        }
        if (engine::Material* own = renderer->material()) {
            own->SetColor("_Color", color);
        }
    }
    if (Crusher* crusher = piece->Get<Crusher>()) {
        if (engine::PaintSphere* brush = crusher->paintSphere.GetLive()) {
            brush->SetColor(color);
        }
    }

    // The controller is the spout: each piece starts a little off it and falls into the vessel.
    engine::Random& random = world().random;
    const float x = random.Range(-kSpoutSpread, kSpoutSpread);
    const float y = random.Range(-kSpoutSpread, kSpoutSpread);
    const float z = random.Range(-kSpoutSpread, kSpoutSpread);
    piece->transform().SetPositionAndRotation(transform().position() + engine::Vec3(x, y, z),
                                              transform().rotation());
}

engine::Routine PlayerManager::ActivateSmashButton() {
    // A second sequence that also found the quota met finds the panel gone and does nothing.
    if (!um || !um->colorsBG || !um->colorsBG->object().activeSelf()) {
        co_return;
    }
    um->colorsBG->object().SetActive(false);
    co_await engine::Wait(kSmashDelay);
    StartRoutine(StartPressing());
}

engine::Routine PlayerManager::ActivatePourCD() {
    isPourOnCD = true;
    co_await engine::Wait(kPourInterval);
    co_await engine::NextPhysicsStep();
    isPourOnCD = false;
}

int PlayerManager::GetMostPouredIndex() const {
    if (pouredAmounts.size() < 3) {
        return 0;
    }
    const int a = pouredAmounts[0], b = pouredAmounts[1], c = pouredAmounts[2];
    if (a >= b && a >= c) {
        return 0;
    }
    return b >= c ? 1 : 2; // ties go to the lower index
}
