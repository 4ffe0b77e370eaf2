/*
 * Runs one visit to the room. OnStart notes the level being played, spawns its trophy and hands it
 * a callback; the settled trophy then calls OnSuccess, which saves the progress and schedules
 * ShowProgressingImage, and both ways through that end in EndRoom. The level is kept in a member
 * because OnSuccess raises the game's own level before the progress is shown. The static _room
 * lets the restart button ask, without knowing the room, whether the trophy has been placed.
 */
#include "game/trophy_room/SceneController.h"

#include <cmath>
#include <cstdio>

#include "engine/content/Template.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/UiTweens.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelManager.h"
#include "game/trophy_room/DraggableObject.h"
#include "game/trophy_room/TrophyNumber.h"
#include "game/ui/EndPanel.h"

namespace DragAndDrop {
namespace {

constexpr float kShowProgressDelay = 1.0f; // seconds after the placement
// Counted from the moment the panel appears. With the delay before it and the fill after it, the
// room ends about 1.0 + 0.6 + 1.2 = 2.8 seconds after the placement.
constexpr float kFillDelay = 0.6f;
constexpr float kFillSeconds = 1.2f;
constexpr float kFillStep = 0.2f; // one trophy of a collection of five
constexpr float kPopScale = 1.25f;
constexpr float kPopSeconds = 0.8f;
constexpr engine::Vec3 kConfettiEuler{-90, 0, 0}; // the burst shoots up

// Without a live GameManager the room plays as level 1, tutorial included.
int CurrentLevel() {
    const BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive();
    return game ? game->level : 1;
}

} // namespace

engine::Ref<SceneController> SceneController::_room;

void SceneController::Describe(engine::Schema<SceneController>& s) {
    s.Field("instruction", &SceneController::instruction).Doc("Tutorial instruction label");
    s.Field("tutorialHand", &SceneController::tutorialHand)
        .Doc("Tutorial hand that shows the drag");
    s.Field("progressSprites", &SceneController::progressSprites)
        .Doc("One picture per collection of five trophies: levels 1-5, 6-10, 11-15");
    s.Field("spawnPoint", &SceneController::spawnPoint)
        .NotEmpty()
        .Doc("Where the trophy is put (mirrored in x for trophies 13 to 24)");
    s.Field("endPanel", &SceneController::endPanel).NotEmpty().Doc("The room's end panel");
    s.Field("progressPanel", &SceneController::progressPanel)
        .Doc("Panel with the progress picture and text");
    s.Field("inProgressImage", &SceneController::inProgressImage)
        .Doc("Fills over the picture its parent's image shows");
    s.Field("progressText", &SceneController::progressText).Doc("The \"% UNLOCKED\" label");
    s.Field("onTrophyPlaced", &SceneController::onTrophyPlaced)
        .Doc("Raised when the trophy is placed on its shelf point (the scene pays the level's "
             "coins here)");
    s.Method("OnSuccess", &SceneController::OnSuccess);
    s.Method("ShowProgressingImage", &SceneController::ShowProgressingImage);
    // Levels 1 to 15 each show one of the three collection pictures.
    s.Rule([](const SceneController& c) -> std::string {
        // 15 / 5 = 3 pictures; the count follows the two constants, but the ranges written in the
        // message do not.
        constexpr size_t needed = kLastProgressLevel / kCollectionSize;
        if (c.progressSprites.size() < needed) {
            return "progressSprites: needs " + std::to_string(needed) +
                   " pictures (levels 1-5, 6-10, 11-15), got " +
                   std::to_string(c.progressSprites.size());
        }
        for (size_t i = 0; i < needed; ++i) {
            if (!c.progressSprites[i]) {
                return "progressSprites[" + std::to_string(i) + "]: must be set";
            }
        }
        return {};
    });
}

void SceneController::OnCreate() {
    _room = this;
}

void SceneController::OnDestroy() {
    // A newer room may have registered itself already; its entry must survive the end of this one.
    if (_room.Get() == this) {
        _room.Reset();
    }
}

// Installed as GamePanel::refusesRestart, so it has to work with no room open: it then answers
// false and the restart goes ahead.
bool SceneController::HasPlacedTrophy() {
    const SceneController* room = _room.GetLive();
    return room && room->_placed;
}

DraggableObject* SceneController::trophy() const {
    return _trophy.GetLive();
}

void SceneController::OnStart() {
    // Read before anything can raise it: the trophy, the tutorial and the progress picture all
    // belong to this level, not to the one LevelUp moves on to.
    level = CurrentLevel();
    const int n = TrophyNumber(level);

    if (engine::SceneObject* spawn = spawnPoint.GetLive()) {
        engine::Transform& at = spawn->transform();
        if (OnMirroredSide(n)) {
            const engine::Vec3 p = at.position();
            // The spawn object itself is moved, so OnSuccess later reads the mirrored position for
            // the confetti as well. For trophy 13 an x of -2 becomes 2.
            at.SetPosition({-p.x, p.y, p.z});
        }
        if (engine::Template* t = engine::LoadTemplate(kTrophyTemplatePrefix + std::to_string(n))) {
            if (engine::SceneObject* made =
                    engine::Instantiate(*t, at.position(), engine::IdentityRotation())) {
                _trophy = made->Get<DraggableObject>();
                if (DraggableObject* trophy = _trophy.GetLive()) {
                    // The trophy keeps this callback, so it holds a Ref rather than a bare
                    // pointer: if the room has gone by then, the call does nothing.
                    engine::Ref<SceneController> self(this);
                    trophy->Construct(n, [self] {
                        if (SceneController* room = self.GetLive()) {
                            room->OnSuccess();
                        }
                    });
                } else {
                    engine::LogDiagnostic("SceneController: trophy " + std::to_string(n) +
                                          " has no DraggableObject");
                }
            }
        }
    }

    if (engine::Template* t = engine::LoadTemplate(kConfettiPath)) {
        _confetti.Fill(world(), "pool: confetti", 1, [t](engine::SceneObject& holder) {
            return engine::Instantiate(*t, &holder);
        });
    }

    // Stays hidden until ShowProgressingImage has set its picture, fill and text.
    if (engine::CanvasGroup* panel = progressPanel.GetLive()) {
        panel->object().SetActive(false);
    }

    if (level < 2) {
        engine::SceneObject* hand = tutorialHand.GetLive();
        engine::Text* text = instruction.GetLive();
        if (hand) {
            hand->SetActive(true);
        }
        if (text) {
            text->object().SetActive(true);
            text->SetText("DRAG TO PLACE");
        }
        // Loops without end, starting over from the hand's first position each time; OnSuccess
        // kills it.
        if (hand) {
            engine::TweenMove(hand->transform(), kTutorialHandTarget, kTutorialSeconds)
                .SetEase(engine::Ease::OutQuad)
                .SetLoops(-1, engine::LoopKind::Restart);
        }
    }
}

// Reached through the trophy's callback and also registered as a method that content can call,
// hence the guard against a second run.
void SceneController::OnSuccess() {
    if (_placed) {
        return; // one placement per visit: one level saved
    }
    // Set before the level is raised and the event goes out, so a listener that leads back here is
    // turned away and HasPlacedTrophy() already answers true.
    _placed = true;

    const engine::SceneObject* spawn = spawnPoint.GetLive();
    const engine::Vec3 at = spawn ? spawn->transform().position() : transform().position();
    const engine::Quat up = engine::EulerToQuat(kConfettiEuler);
    // Peek leaves the burst in the pool so that it can be posed first; Take then releases it. With
    // nothing pooled, a fresh one is made at the same pose.
    if (engine::SceneObject* burst = _confetti.Peek()) {
        // Posed while it waits (its holder stands at the origin), so that it starts where it
        // bursts, as a fresh one would.
        burst->transform().SetPositionAndRotation(at, up);
        _confetti.Take();
    } else if (engine::Template* t = engine::LoadTemplate(kConfettiPath)) {
        engine::Instantiate(*t, at, up);
    }
    if (BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive()) {
        game->LevelUp();
    }
    // Comes after LevelUp, so listeners run when the level has already been raised.
    onTrophyPlaced.Invoke();
    // Called by name: the string has to stay the same as the one registered in Describe.
    CallLater("ShowProgressingImage", kShowProgressDelay);
    if (engine::Text* text = instruction.GetLive()) {
        text->object().SetActive(false);
    }
    if (engine::SceneObject* hand = tutorialHand.GetLive()) {
        hand->SetActive(false);
        engine::KillTweens(*hand); // its loop would run on unseen
    }
}

void SceneController::ShowProgressingImage() {
    if (level > kLastProgressLevel || level < 1) {
        EndRoom();
        return;
    }
    // Level 7 gives (7 - 1) / 5 = 1, the second picture; level 5 still gives 0 and level 6 is the
    // first to give 1.
    const size_t collection = static_cast<size_t>((level - 1) / kCollectionSize);
    engine::Sprite* sprite =
        collection < progressSprites.size() ? progressSprites[collection].get() : nullptr;
    engine::Image* fill = inProgressImage.GetLive();
    engine::CanvasGroup* panel = progressPanel.GetLive();
    if (!sprite || !fill || !panel) {
        // Without its picture the room still ends, so the player can go on.
        engine::LogDiagnostic("SceneController: no progress picture for level " +
                              std::to_string(level) + "; the room ends without it");
        EndRoom();
        return;
    }
    engine::SceneObject* picture = fill->object().parent();
    // The fill and the image behind it show the same picture, so the filled part lies exactly over
    // its unfilled counterpart.
    fill->sprite = engine::AssetRef<engine::Sprite>(sprite);
    if (engine::Image* background = picture ? picture->Get<engine::Image>() : nullptr) {
        background->sprite = engine::AssetRef<engine::Sprite>(sprite);
    }
    // Starts from the trophies of this collection placed before this one. Level 7 starts at 6 % 5
    // = 1 step, "20% UNLOCKED", and the tween takes it to 40%; level 5 goes from 80% to 100%.
    fill->fillAmount = static_cast<float>((level - 1) % kCollectionSize) * kFillStep;
    engine::Ref<engine::Text> text = progressText;
    if (engine::Text* t = text.GetLive()) {
        t->SetText(UnlockedText(fill->fillAmount));
    }
    panel->object().SetActive(true);

    // The tween's callbacks run later, when the image, its parent or the label may be gone, so
    // they look each one up again through a Ref. The completion uses the room directly and relies
    // on the link to it.
    engine::Ref<engine::Image> fillRef(fill);
    engine::Ref<engine::SceneObject> pictureRef(picture);
    engine::TweenFillAmount(*fill, fill->fillAmount + kFillStep, kFillSeconds)
        .SetDelay(kFillDelay)
        .SetLink(*this)
        .OnUpdate([fillRef, text] {
            engine::Image* f = fillRef.GetLive();
            engine::Text* t = text.GetLive();
            if (f && t) {
                t->SetText(UnlockedText(f->fillAmount));
            }
        })
        .OnComplete([this, fillRef, pictureRef] {
            // Comes first and without conditions, so the room ends even when the picture has gone
            // meanwhile.
            EndRoom();
            const engine::Image* f = fillRef.GetLive();
            engine::SceneObject* full = pictureRef.GetLive();
            // Only the fifth trophy of a collection (levels 5, 10 and 15) pops the picture. The
            // exact comparison can hold because 4 * 0.2f + 0.2f rounds to exactly 1.0f; another
            // step size may miss it.
            if (f && full && f->fillAmount == 1.0f) {
                engine::TweenScale(full->transform(), kPopScale, kPopSeconds)
                    .SetEase(engine::Ease::OutBack);
            }
        });
}

void SceneController::EndRoom() {
    // The level manager and the end panel are told separately, so either one can be absent without
    // holding back the other.
    if (BriskTemplate::LevelManager* levelManager =
            BriskTemplate::LevelManager::instance.GetLive()) {
        levelManager->Success();
    }
    if (BriskTemplate::EndPanel* panel = endPanel.GetLive()) {
        panel->Success();
    }
}

std::string SceneController::UnlockedText(float fill) {
    // Whole percent, halves away from zero.
    const long percent = std::lround(static_cast<double>(fill) * 100.0);
    // Enough for the longest 64-bit number: 20 characters, 10 for the "% UNLOCKED" part and the
    // closing zero make 31.
    char text[32];
    std::snprintf(text, sizeof text, "%ld%% UNLOCKED", percent);
    return text;
}

} // namespace DragAndDrop
