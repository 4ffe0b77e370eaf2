/*
 * Construct builds the place in order: the labelled plate, then the trophy copy, then ghost
 * materials over the copy unless the trophy counts as collected. That is worked out once from the
 * game's level and this object's position among its siblings, so a place keeps its look when the
 * level rises later in the visit.
 */
#include "game/trophy_room/PlacePoint.h"

#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/WorldText.h"
#include "game/shell/GameManager.h"
#include "game/trophy_room/TrophyNumber.h"

namespace DragAndDrop {
namespace {

// The plate's label size, in the label's own font units (its object's scale makes it readable).
constexpr float kLabelFontSize = 0.9f;
// The copy stands on the plate, not in it.
constexpr engine::Vec3 kTrophyOnPlate{0, 0.02f, 0};

/// Index of the place whose trophy the player is about to collect: the places before it hold
/// collected trophies.
int CurrentPlaceIndex() {
    const BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive();
    // Level 3 gives index 2, so places 0 and 1 are collected. Level 24 leaves remainder 0 and
    // gives 23; level 25 gives 0 again, so a new round starts with ghosts only.
    const int c = (game ? game->level : 1) % kTrophyCount;
    return c == 0 ? kTrophyCount - 1 : c - 1;
}

void MakeGhost(engine::SceneObject& trophy, const engine::Material& ghost) {
    std::vector<engine::Renderer*> renderers;
    trophy.GetAllInChildren<engine::Renderer>(renderers, true);
    for (engine::Renderer* renderer : renderers) {
        const std::vector<engine::Material*>& own = renderer->sharedMaterials();
        std::vector<engine::Material*> ghosts;
        ghosts.reserve(own.size());
        for (const engine::Material* material : own) {
            // One copy per material slot: colouring the shared ghost material itself would tint
            // the other ghosts too. The slot count stays as it was, and an empty slot becomes
            // faint white.
            engine::Material* copy = engine::Material::Instantiate(ghost);
            engine::Color c = material ? material->color() : engine::Color(1, 1, 1, 1);
            c.a = PlacePoint::kGhostAlpha;
            copy->SetColor(c);
            ghosts.push_back(copy);
        }
        renderer->SetSharedMaterials(std::move(ghosts));
    }
}

} // namespace

void PlacePoint::Describe(engine::Schema<PlacePoint>& s) {
    s.Field("level", &PlacePoint::level).Doc("Trophy number whose place this is");
}

void PlacePoint::Construct(int _index) {
    level = TrophyNumber(_index + 1);

    // The plate has to be made before the trophy, because trophyCopy() finds the copy by its
    // position as child 1.
    if (engine::Template* plate = engine::LoadTemplate(kPlatePath)) {
        if (engine::SceneObject* made = engine::Instantiate(*plate, &object())) {
            if (auto* label = made->GetInChildren<engine::WorldText>(true)) {
                label->fontSize = kLabelFontSize;
                // The label counts on while level wraps: index 24 would read "LEVEL 25" and hold
                // trophy 1.
                label->SetText("LEVEL " + std::to_string(_index + 1));
            }
        }
    }

    engine::Template* trophyTemplate =
        engine::LoadTemplate(kTrophyTemplatePrefix + std::to_string(level));
    engine::SceneObject* trophy =
        trophyTemplate ? engine::Instantiate(*trophyTemplate, &object()) : nullptr;
    if (!trophy) {
        return;
    }
    trophy->transform().SetLocalPosition(kTrophyOnPlate);
    trophy->transform().SetLocalEulerAngles({0, 0, 0});

    if (transform().siblingIndex() < CurrentPlaceIndex()) {
        return; // collected: it keeps its real materials
    }
    std::string error;
    engine::AssetLibrary* library = engine::AssetLibrary::CurrentOrNull();
    engine::Material* ghost =
        library ? library->Get<engine::Material>(kGhostMaterialPath, &error) : nullptr;
    if (!ghost) {
        engine::LogDiagnostic("PlacePoint: no ghost material \"" + std::string(kGhostMaterialPath) +
                              "\"" + (error.empty() ? "" : ": " + error));
        return;
    }
    MakeGhost(*trophy, *ghost);
}

engine::SceneObject* PlacePoint::trophyCopy() const {
    return object().childCount() > 1 ? &object().child(1) : nullptr;
}

} // namespace DragAndDrop
