// The trophy room's flow: it puts the trophy of the level just played on the floor, shows the
// drag tutorial on the first level, and once the trophy is on its shelf place bursts confetti,
// raises and saves the level, shows how much of the current collection of five is unlocked
// ("% UNLOCKED", levels 1 to 15) and then ends the room with the end panel.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace BriskTemplate {
class EndPanel;
}

namespace DragAndDrop {

class DraggableObject;

class SceneController : public engine::Component {
public:
    engine::Ref<engine::Text> instruction;
    engine::Ref<engine::SceneObject> tutorialHand;
    /// One picture per collection of five: [0] levels 1-5, [1] 6-10, [2] 11-15.
    std::vector<engine::AssetRef<engine::Sprite>> progressSprites;
    /// Where the trophy is put (mirrored in x for trophies 13 to 24).
    engine::Ref<engine::SceneObject> spawnPoint;
    engine::Ref<BriskTemplate::EndPanel> endPanel;
    engine::Ref<engine::CanvasGroup> progressPanel;
    /// Fills over the unfilled picture that its parent's image shows.
    engine::Ref<engine::Image> inProgressImage;
    engine::Ref<engine::Text> progressText;
    /// Raised once, the moment the trophy is on its place: the level is won (and saved).
    engine::Event onTrophyPlaced;

    static constexpr int kCollectionSize = 5;
    /// Levels above this have no collection picture and end at once.
    static constexpr int kLastProgressLevel = 15;
    /// Where the tutorial hand points: the first trophy's place.
    static constexpr engine::Vec3 kTutorialHandTarget{-2.45f, 1.378f, 3.075f};
    static constexpr float kTutorialSeconds = 2.25f;
    static constexpr const char* kConfettiPath = "_drag-and-drop/_particles/confetti";

    static void Describe(engine::Schema<SceneController>& s);
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    /// The trophy has settled on its place.
    void OnSuccess();
    /// Runs one second after OnSuccess: the collection's progress, then the end panel.
    void ShowProgressingImage();

    /// "20% UNLOCKED" for a fill of 0.2: the percentage rounded to a whole number.
    static std::string UnlockedText(float fill);
    /// Whether the trophy of the room that is open now has been placed (and the level saved).
    static bool HasPlacedTrophy();

    /// The trophy put on the floor, or null before the room ran (or without its template).
    DraggableObject* trophy() const;

private:
    void EndRoom();

    int level = 0; // GameManager.level when the room first ran: the level just played
    engine::Ref<DraggableObject> _trophy;
    bool _placed = false;
    /// The placement's burst, made with the room so that placing allocates nothing.
    engine::ObjectPool _confetti;

    static engine::Ref<SceneController> _room;
};

} // namespace DragAndDrop
