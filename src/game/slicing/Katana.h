// The knife of the cutting stage: its blade follows the finger's vertical drag between a top
// and a bottom height, tilting as it goes, and its trigger volume is what cuts. Two values
// shared by every knife let the slicing code slow it while it cuts and freeze it while the cut
// object is moved.
//
// The knife's object carries the knife sound and the trigger's body; its child 0 is the blade
// that moves. Every collider entering the trigger is first offered to the cut manager; the
// object named "LastCutPos" ends the cut in progress (the cube's, or the mesh cut through
// CutManager::Split), and one tagged "CubeSlicer" starts a cube cut at the knife's position.
// A stroke that reaches the bottom, or Rewind(), puts the blade back at the top and ends the
// drag, so the player has to press again.
#pragma once

#include "engine/core/Engine.h"

class CubeSlicer;

class Katana : public engine::Component {
public:
    engine::Ref<CubeSlicer> cubeSlicer;
    // While `PlayerManager::waitCutObjectMoveX` is true the knife ignores input (the cut
    // object is being moved or prepared).
    /// Top height of the blade along the knife's up axis; must be above `downPos`.
    float mainPos = 1;
    float downPos = 0;
    /// The blade's target height.
    float currentPos = 1;
    /// Input sensitivity.
    float precision = 2;
    /// Tilt of the blade in degrees at a target height of mainPos − downPos.
    float rotFactor = 10;
    /// Speed factor the slicing code sets: 2 while free, 1 while cutting deeper or after a cut.
    static float _Slowly;
    /// The blade: child 0 of the knife's object, taken at first run.
    engine::Ref<engine::SceneObject> katana;
    /// Level-dependent speed factor, set at first run.
    float baseFactor = 2;

    /// `baseFactor` below kFastLevel, and from it on.
    static constexpr float kSlowBaseFactor = 2, kFastBaseFactor = 2.5f;
    static constexpr int kFastLevel = 4;
    static constexpr const char* kLastCutMarkerName = "LastCutPos";
    static constexpr const char* kCubeTag = "CubeSlicer";
    static constexpr const char* kCutTag = "Cut";

    static void Describe(engine::Schema<Katana>& s);
    void OnStart() override;
    void Update() override;
    void OnTriggerBegin(engine::Collider& other) override;
    void OnTriggerEnd(engine::Collider& other) override;

    /// Sends the blade back to the top and ends the current drag.
    void Rewind();

    /// The blade's movement, shared with KatanaTest: clamps `currentPos` to
    /// downPos..mainPos, eases `blade` towards (0, currentPos, 0) over `seconds`, tilts it,
    /// and when the target reached the bottom puts it back at the top and ends the drag.
    static void FollowTarget(engine::SceneObject* blade, float& currentPos, float mainPos,
                             float downPos, float rotFactor, float seconds);
    /// The finger's vertical movement of this frame, -1..1 (0 without an input manager).
    static float VerticalInput();
};
