#include "app/Autoplay.h"

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "game/level/DraggableObject.h"
#include "game/level/PlayerManager.h"
#include "game/shell/CameraManager.h"
#include "game/shell/LevelManager.h"
#include "game/trophy_room/CameraManager.h"
#include "game/trophy_room/DraggableObject.h"
#include "game/trophy_room/SceneController.h"
#include "game/ui/EndPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace app {

namespace {

using engine::PointerAction;
using engine::Vec2;
using engine::Vec3;

// Patience for each wait, in seconds: generous, so that only a stuck game runs out of it.
constexpr float kStagePatience = 30;
constexpr float kLongPatience = 120;

void Finger(PointerAction::Kind kind, Vec2 at) {
    engine::Input::Current().QueuePointer({kind, 0, at, true});
}

Vec2 CentreOf(const engine::RectLayout& rect) {
    Vec2 corners[4];
    rect.GetWorldCorners(corners);
    return (corners[0] + corners[2]) * 0.5f;
}

bool Shown(const engine::RectLayout* rect) {
    return rect && rect->object().activeInHierarchy();
}

BriskTemplate::UIManager* Ui() {
    return BriskTemplate::UIManager::instance.GetLive();
}
PlayerManager* Level() {
    return PlayerManager::instance.GetLive();
}

Vec2 ScreenMiddle() {
    return {static_cast<float>(engine::Screen::Current().width) * 0.5f,
            static_cast<float>(engine::Screen::Current().height) * 0.5f};
}

Vec2 ColourButton(int i) {
    BriskTemplate::UIManager* ui = Ui();
    engine::Button* b = !ui      ? nullptr
                        : i == 0 ? ui->colorButton0.Get()
                        : i == 1 ? ui->colorButton1.Get()
                                 : ui->colorButton2.Get();
    const engine::RectLayout* rect = b ? b->object().Get<engine::RectLayout>() : nullptr;
    return rect ? CentreOf(*rect) : ScreenMiddle();
}

int RequiredColour(const PlayerManager& level, int layer) {
    const size_t i = static_cast<size_t>(layer);
    return i < level.requiredColors.size() ? level.requiredColors[i] : 0;
}

/// A control of the UI manager, shown or not, by its field.
const engine::RectLayout* UiRect(engine::Ref<engine::RectLayout> BriskTemplate::UIManager::*field) {
    const BriskTemplate::UIManager* ui = Ui();
    return ui ? (ui->*field).GetLive() : nullptr;
}

bool UiShown(engine::Ref<engine::RectLayout> BriskTemplate::UIManager::*field) {
    return Shown(UiRect(field));
}

Vec2 UiCentre(engine::Ref<engine::RectLayout> BriskTemplate::UIManager::*field) {
    const engine::RectLayout* rect = UiRect(field);
    return rect ? CentreOf(*rect) : ScreenMiddle();
}

/// The start button of the main panel, when it is up.
const engine::RectLayout* StartButton() {
    BriskTemplate::UIManager* ui = Ui();
    engine::SceneObject* panel = ui && ui->mainPanel ? &ui->mainPanel->object() : nullptr;
    engine::SceneObject* button =
        panel && panel->activeInHierarchy() ? panel->Find("StartButton") : nullptr;
    return button ? button->Get<engine::RectLayout>() : nullptr;
}

/// The continue button of the end panel's variant that is up, or null.
const engine::RectLayout* EndPanelButton() {
    BriskTemplate::UIManager* ui = Ui();
    BriskTemplate::EndPanel* end = ui ? ui->endPanel.GetLive() : nullptr;
    if (!end || !end->object().activeInHierarchy()) {
        return nullptr;
    }
    for (const BriskTemplate::EndPanelContainer* variant : {&end->success, &end->fail}) {
        if (Shown(variant->self.Get()) && variant->continueButton) {
            return variant->continueButton.Get();
        }
    }
    return nullptr;
}

Vec2 ScreenOf(const engine::Camera& camera, Vec3 world) {
    const Vec3 p = camera.WorldToScreenPoint(world);
    return {p.x, p.y};
}

/// Where an object of the sand-art level stands on screen (the middle when it or the camera is
/// gone).
Vec2 OnLevelScreen(const engine::SceneObject* o) {
    const BriskTemplate::CameraManager* rig = BriskTemplate::CameraManager::instance.GetLive();
    const engine::Camera* camera = rig ? rig->cam.GetLive() : nullptr;
    return camera && o ? ScreenOf(*camera, o->transform().position()) : ScreenMiddle();
}

} // namespace

void Autoplay::OnStart() {
    StartRoutine(Play());
}

engine::Routine Autoplay::Frames(int n) {
    for (int i = 0; i < n; ++i) {
        co_await engine::NextFrame();
    }
}

engine::Routine Autoplay::Until(std::function<bool()> done, float seconds) {
    _timedOut = false;
    for (int i = 0, frames = static_cast<int>(seconds * 60); !done(); ++i) {
        if (i >= frames) {
            _timedOut = true;
            engine::LogDiagnostic("autoplay: gave up waiting in scene " +
                                  std::to_string(world().activeSceneIndex()));
            co_return;
        }
        co_await engine::NextFrame();
    }
}

engine::Routine Autoplay::Tap(Vec2 at) {
    Finger(PointerAction::Kind::Down, at);
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    Finger(PointerAction::Kind::Up, at);
    co_await engine::NextFrame();
}

engine::Routine Autoplay::Hold(Vec2 at, std::function<bool()> done, float seconds) {
    Finger(PointerAction::Kind::Down, at);
    co_await Until(std::move(done), seconds);
    Finger(PointerAction::Kind::Up, at);
    co_await engine::NextFrame();
}

engine::Routine Autoplay::Drag(Vec2 from, Vec2 to, int frames) {
    Finger(PointerAction::Kind::Down, from);
    co_await Frames(3);
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        Finger(PointerAction::Kind::Move, from + (to - from) * t);
        co_await engine::NextFrame();
    }
    co_await Frames(3);
    Finger(PointerAction::Kind::Up, to);
    co_await engine::NextFrame();
}

engine::Routine Autoplay::DragBetween(std::function<Vec2()> from, std::function<Vec2()> to,
                                      int frames) {
    // The start is taken once, where the finger goes down; the end is followed as it moves.
    const Vec2 start = from();
    Finger(PointerAction::Kind::Down, start);
    co_await Frames(3);
    Vec2 at = start;
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        at = start + (to() - start) * t;
        Finger(PointerAction::Kind::Move, at);
        co_await engine::NextFrame();
    }
    // Hold over the end until it stands still (a camera still swinging moves it).
    for (int i = 0; i < 60; ++i) {
        const Vec2 end = to();
        const bool still = glm::length(end - at) < 1.0f;
        at = end;
        Finger(PointerAction::Kind::Move, at);
        co_await engine::NextFrame();
        if (still && i >= 2) {
            break;
        }
    }
    Finger(PointerAction::Kind::Up, at);
    co_await engine::NextFrame();
}

engine::Routine Autoplay::Play() {
    // The bot outlives every scene load; each scene is played from where it starts.
    int idleFrames = 0;
    while (!_finished) {
        co_await Frames(2);
        // Each load makes a new level manager, so a restarted level counts as new too.
        const int scene = world().activeSceneIndex();
        BriskTemplate::LevelManager* manager = BriskTemplate::LevelManager::instance.GetLive();
        if (!manager || manager == _levelManager.GetLive()) {
            // A played scene that never hands over (a scene that failed to load, say) ends the
            // run instead of keeping it going for ever.
            if ((idleFrames += 2) > static_cast<int>(kLongPatience * 60)) {
                engine::LogDiagnostic("autoplay: gave up waiting for the next scene after scene " +
                                      std::to_string(scene));
                _finished = true;
                co_return;
            }
            continue;
        }
        idleFrames = 0;
        _levelManager = manager;
        if (_scene == 2 && scene == 0 && ++_cyclesPlayed >= cycles) {
            _finished = true;
            co_return;
        }
        _scene = scene;
        if (scene == 0) {
            co_await PlayLevel();
        } else if (scene == 1) {
            co_await PlayRoom();
        } else if (scene == 2) {
            co_await PlayRunner();
        }
        if (_timedOut) {
            // A stage that never came: end the run rather than press forever.
            _finished = true;
            co_return;
        }
    }
}

engine::Routine Autoplay::ContinueFromEndPanel() {
    co_await Until([] { return EndPanelButton() != nullptr; }, kLongPatience);
    if (_timedOut) {
        co_return;
    }
    co_await Frames(90); // the title drops in and the button pops before a player would tap
    if (const engine::RectLayout* button = EndPanelButton()) {
        co_await Tap(CentreOf(*button));
    }
}

engine::Routine Autoplay::PlayLevel() {
    co_await Until([] { return StartButton() != nullptr && Level() != nullptr; }, kStagePatience);
    if (_timedOut) {
        co_return;
    }
    co_await Tap(CentreOf(*StartButton()));
    co_await Frames(45); // the start panel fades before a player reaches for the colours
    const engine::Ref<PlayerManager> level = PlayerManager::instance;
    const PlayerManager* pm = level.GetLive();
    if (!pm) {
        co_return;
    }
    if (pm->laser) {
        co_await PlayShatteringLevel(level);
        co_return;
    }
    if (pm->isOneBigSand) {
        co_await PlayOneBigSandLevel(level);
    } else {
        co_await PlayGlassLevel(level);
    }
    co_await PlayCutting(level);
}

engine::Routine Autoplay::PlayShatteringLevel(engine::Ref<PlayerManager> level) {
    const auto gone = [level] { return !level.IsLive(); };
    const int layers = level->totalProcessAmount;
    // Each layer takes its colour by a tap, then a tap on the screen presses it.
    for (int layer = 0; layer < layers; ++layer) {
        co_await Until([level] { return !level.IsLive() || level->canPickColor; }, kStagePatience);
        if (_timedOut || gone()) {
            co_return;
        }
        co_await Tap(ColourButton(RequiredColour(*level, layer)));
        co_await Until([level] { return !level.IsLive() || level->canBeProcessed; },
                       kStagePatience);
        if (_timedOut || gone()) {
            co_return;
        }
        co_await Tap(ScreenMiddle());
        co_await Until(
            [level, layer] { return !level.IsLive() || level->currentSubstanceIndex > layer; },
            kStagePatience);
        if (_timedOut || gone()) {
            co_return;
        }
    }
    co_await Until([level] { return !level.IsLive() || level->isShattering; }, kStagePatience);
    if (_timedOut || gone()) {
        co_return;
    }
    co_await Hold(
        ScreenMiddle(), [level] { return !level.IsLive() || level->isShattered; }, kLongPatience);
    co_await Frames(60);
    co_await PlaceRevealedObjects(level);
    if (!gone()) {
        co_await ContinueFromEndPanel();
    }
}

void Autoplay::Update() {
    // Each frame, as the bot's routines may first look at a level only after it has settled.
    if (_roomMadeForLoad != world().sceneLoadCount()) {
        MakeRoomForPlacing();
    }
}

void Autoplay::MakeRoomForPlacing() {
    // While the level loads (its template is instantiated in its first frame): room for every
    // draggable object it has, shown or not yet, so that the look-up once they are revealed
    // takes nothing from the heap.
    const PlayerManager* pm = PlayerManager::instance.GetLive();
    if (!pm || !pm->draggableObjects) {
        return;
    }
    _roomMadeForLoad = world().sceneLoadCount();
    _found.clear();
    pm->draggableObjects->GetAllInChildren(_found, true);
    _placing.reserve(_found.size());
    _found.clear();
}

engine::Routine Autoplay::PlaceRevealedObjects(engine::Ref<PlayerManager> level) {
    const PlayerManager* pm = level.GetLive();
    if (!pm || !pm->draggableObjects) {
        co_return;
    }
    // A placed object joins its place's group: the list is taken before the first drag.
    _found.clear();
    pm->draggableObjects->GetAllInChildren(_found, false);
    _placing.assign(_found.begin(), _found.end());
    for (const engine::Ref<::DraggableObject>& object : _placing) {
        const ::DraggableObject* d = object.GetLive();
        if (!d || !d->dragPlace || d->isPlaced) {
            continue;
        }
        const engine::Ref<engine::SceneObject> piece(&d->object());
        const engine::Ref<engine::SceneObject> place = d->dragPlace;
        co_await DragBetween([piece] { return OnLevelScreen(piece.GetLive()); },
                             [place] { return OnLevelScreen(place.GetLive()); }, 20);
        co_await Frames(45);
    }
}

engine::Routine Autoplay::PlayOneBigSandLevel(engine::Ref<PlayerManager> level) {
    const auto gone = [level] { return !level.IsLive(); };
    for (int layer = 0; layer < 3; ++layer) {
        co_await Until([level] { return !level.IsLive() || level->canPickColor; }, kStagePatience);
        if (_timedOut || gone()) {
            co_return;
        }
        co_await Tap(ColourButton(RequiredColour(*level, layer)));
        co_await Until(
            [level] {
                return !level.IsLive() || UiShown(&BriskTemplate::UIManager::smashOneBigBG);
            },
            kStagePatience);
        if (_timedOut || gone()) {
            co_return;
        }
        co_await Tap(UiCentre(&BriskTemplate::UIManager::smashOneBigBG));
        co_await Until(
            [level, layer] { return !level.IsLive() || level->currentSubstanceIndex > layer; },
            kStagePatience);
    }
}

engine::Routine Autoplay::PlayGlassLevel(engine::Ref<PlayerManager> level) {
    const auto gone = [level] { return !level.IsLive(); };
    // Hold a colour until its layer is poured, then hold the smash button.
    for (int layer = 0; layer < 2; ++layer) {
        co_await Until([level] { return !level.IsLive() || level->canPickColor; }, kStagePatience);
        if (_timedOut || gone()) {
            co_return;
        }
        const int quota = level->requiredPourAmounts[static_cast<size_t>(layer)];
        co_await Hold(
            ColourButton(RequiredColour(*level, layer)),
            [level, quota] { return !level.IsLive() || level->pouredAmount >= quota; },
            kLongPatience);
        co_await Until(
            [level] { return !level.IsLive() || UiShown(&BriskTemplate::UIManager::smashBG); },
            kStagePatience);
        if (_timedOut || gone()) {
            co_return;
        }
        co_await Hold(
            UiCentre(&BriskTemplate::UIManager::smashBG),
            [level, layer] { return !level.IsLive() || level->currentSandLayer > layer; },
            kLongPatience);
    }
}

engine::Routine Autoplay::PlayCutting(engine::Ref<PlayerManager> level) {
    const auto gone = [level] { return !level.IsLive(); };
    // Swerve down the screen, stroke after stroke, until the level hands over.
    co_await Until(
        [level] {
            return !level.IsLive() || level->canCut ||
                   (level->cutObjects && level->cutObjects->activeInHierarchy());
        },
        kStagePatience);
    const Vec2 middle = ScreenMiddle();
    const float stroke = static_cast<float>(engine::Screen::Current().height) / 160.0f;
    for (int strokes = 0; !gone() && strokes < 400; ++strokes) {
        Finger(PointerAction::Kind::Down, middle);
        co_await engine::NextFrame();
        for (int i = 1; i <= 30 && !gone(); ++i) {
            Finger(PointerAction::Kind::Move, middle - Vec2(0, stroke * static_cast<float>(i)));
            co_await engine::NextFrame();
        }
        Finger(PointerAction::Kind::Up, middle - Vec2(0, stroke * 30));
        co_await engine::NextFrame();
    }
}

engine::Routine Autoplay::PlayRoom() {
    const auto trophy = [] {
        engine::SceneObject* o = engine::World::Current().FindObject("SceneController");
        const DragAndDrop::SceneController* room =
            o ? o->Get<DragAndDrop::SceneController>() : nullptr;
        return engine::Ref<DragAndDrop::DraggableObject>(room ? room->trophy() : nullptr);
    };
    co_await Until([&] { return trophy() && trophy()->place() != nullptr; }, kStagePatience);
    if (_timedOut) {
        co_return;
    }
    co_await Frames(30);
    // A player lets go where the place was; if the trophy glides back, they try again.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const engine::Ref<DragAndDrop::DraggableObject> t = trophy();
        if (!t || t->isPlaced()) {
            break;
        }
        co_await DragTrophy(t);
        co_await Frames(30);
    }
    co_await ContinueFromEndPanel();
}

engine::Routine Autoplay::DragTrophy(engine::Ref<DragAndDrop::DraggableObject> trophy) {
    const auto camera = [] {
        const DragAndDrop::CameraManager* rig = DragAndDrop::CameraManager::instance.GetLive();
        return rig ? rig->cam.GetLive() : nullptr;
    };
    const auto middle = [trophy, camera] {
        const DragAndDrop::DraggableObject* t = trophy.GetLive();
        const engine::Camera* c = camera();
        if (!t || !c) {
            return ScreenMiddle();
        }
        const auto* box = t->object().Get<engine::BoxCollider>();
        return ScreenOf(*c, t->transform().TransformPoint(box ? box->center : Vec3(0, 0.3f, 0)));
    };
    const auto over = [trophy, camera] {
        const DragAndDrop::DraggableObject* t = trophy.GetLive();
        const engine::SceneObject* place = t ? t->place() : nullptr;
        const engine::Camera* c = camera();
        return place && c ? ScreenOf(*c, place->transform().position() + Vec3(0, 0.3f, 0))
                          : ScreenMiddle();
    };
    co_await DragBetween(middle, over, 20);
}

engine::Routine Autoplay::PlayRunner() {
    co_await Until([] { return StartButton() != nullptr; }, kStagePatience);
    if (_timedOut) {
        co_return;
    }
    co_await Tap(CentreOf(*StartButton()));
    // The courses are made to be run hands-off: the stack follows the finger only when held.
    co_await ContinueFromEndPanel();
}

} // namespace app
