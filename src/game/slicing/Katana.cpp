#include "game/slicing/Katana.h"

#include <string>

#include "engine/physics/Collider.h"
#include "game/level/PlayerManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/InputManager.h"
#include "game/slicing/CubeSlicer.h"
#include "game/slicing/CutManager.h"

float Katana::_Slowly = 2;

namespace {

/// The blade closes this fraction of the way to its target per second (at most all of it).
constexpr float kBladeEasePerSecond = 10;

/// The drag ends as if the finger had been lifted: the release event, and no more input.
void EndDrag() {
    if (BriskTemplate::InputManager* input = BriskTemplate::InputManager::instance.GetLive()) {
        input->HandlePointerUp(nullptr);
    }
}

} // namespace

void Katana::Describe(engine::Schema<Katana>& s) {
    s.Field("cubeSlicer", &Katana::cubeSlicer).Doc("The level's slicing cube, if it has one");
    s.Field("mainPos", &Katana::mainPos)
        .Doc("Top height of the blade, where each stroke starts; above downPos");
    s.Field("downPos", &Katana::downPos)
        .Doc("Bottom height of the blade; reaching it ends the stroke");
    s.Field("currentPos", &Katana::currentPos).Doc("The blade's target height (set by the game)");
    s.Field("precision", &Katana::precision)
        .Doc("How far the blade moves per unit of finger movement");
    s.Field("rotFactor", &Katana::rotFactor)
        .Doc("Tilt of the blade in degrees at a target height of mainPos − downPos");
    s.Field("katana", &Katana::katana)
        .Doc("The blade: child 0 of the knife's object, taken at first run");
    s.Field("baseFactor", &Katana::baseFactor)
        .Doc("Speed factor that depends on the level (set at first run)");
    s.Method("Rewind", &Katana::Rewind);
    s.Rule([](const Katana& k) {
        // The tilt divides by the travel, and a top below the bottom would end every frame's
        // drag at once: the knife could never cut.
        return k.mainPos > k.downPos
                   ? std::string()
                   : "mainPos: must be greater than downPos (" + std::to_string(k.downPos) +
                         "), got " + std::to_string(k.mainPos);
    });
}

float Katana::VerticalInput() {
    const BriskTemplate::InputManager* input = BriskTemplate::InputManager::instance.GetLive();
    return input ? input->input.y : 0.0f;
}

void Katana::FollowTarget(engine::SceneObject* blade, float& currentPos, float mainPos,
                          float downPos, float rotFactor, float seconds) {
    currentPos = engine::Clamp(currentPos, downPos, mainPos);
    if (blade) {
        engine::Transform& t = blade->transform();
        t.SetLocalPosition(engine::Lerp(t.localPosition(), engine::Vec3(0, currentPos, 0),
                                        seconds * kBladeEasePerSecond));
        const float travel = mainPos - downPos;
        const float tilt = travel > 0 ? rotFactor * currentPos / travel : 0.0f;
        t.SetLocalEulerAngles({tilt, 0, 0});
    }
    if (currentPos <= downPos) {
        // The stroke is through: back to the top, and the player presses again for the next.
        currentPos = mainPos;
        EndDrag();
    }
}

void Katana::OnStart() {
    _Slowly = 2;
    PlayerManager::waitCutObjectMoveX = false;
    currentPos = mainPos;
    katana = object().childCount() > 0 ? &object().child(0) : nullptr;
    if (PlayerManager* level = PlayerManager::instance.GetLive()) {
        level->katana = &object();
    }
    if (const BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive()) {
        baseFactor = game->level < kFastLevel ? kSlowBaseFactor : kFastBaseFactor;
    }
}

void Katana::Update() {
    const float seconds = world().time.deltaTime();
    if (!PlayerManager::waitCutObjectMoveX) {
        // Dragging down (negative y) lowers the blade.
        currentPos += VerticalInput() * seconds * precision * _Slowly * baseFactor;
    }
    FollowTarget(katana.GetLive(), currentPos, mainPos, downPos, rotFactor, seconds);
}

void Katana::Rewind() {
    currentPos = mainPos;
    EndDrag();
}

void Katana::OnTriggerBegin(engine::Collider& other) {
    engine::SceneObject& touched = other.object();
    // Read before the cut manager sees it: a cut may change the object it was offered.
    const bool lastCutMarker = touched.name == kLastCutMarkerName;
    const bool cube = touched.CompareTag(kCubeTag);
    if (CutManager* cuts = CutManager::instance.GetLive()) {
        cuts->Cut(touched);
    }
    if (lastCutMarker) {
        if (CubeSlicer* slicer = cubeSlicer.GetLive()) {
            slicer->CompleteSlicing();
        } else if (CutManager* cuts = CutManager::instance.GetLive()) {
            cuts->Split = true; // the cut manager ends the mesh cut on its next frame
        }
    } else if (cube) {
        if (CubeSlicer* slicer = cubeSlicer.GetLive()) {
            slicer->Slice(transform().position());
        }
    }
}

void Katana::OnTriggerEnd(engine::Collider& other) {
    if (other.object().CompareTag(kCutTag)) {
        if (CutManager* cuts = CutManager::instance.GetLive()) {
            cuts->Split = false;
        }
    }
}
