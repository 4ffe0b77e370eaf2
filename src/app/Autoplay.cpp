#include "app/Autoplay.h"

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "game/layers/DraggableObject.h"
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

bool Shown(const engine::RectLayout* rect) { return rect && rect->object().activeInHierarchy(); }

BriskTemplate::UIManager* Ui() { return BriskTemplate::UIManager::instance.GetLive(); }
PlayerManager* Level() { return PlayerManager::instance.GetLive(); }

Vec2 ScreenMiddle() {
    return {static_cast<float>(engine::TheScreen().width) * 0.5f, static_cast<float>(engine::TheScreen().height) * 0.5f};
}

Vec2 ColourButton(int i) {
    BriskTemplate::UIManager* ui = Ui();
    engine::Button* b = !ui ? nullptr : i == 0 ? ui->colorButton0.Get() : i == 1 ? ui->colorButton1.Get() : ui->colorButton2.Get();
    const engine::RectLayout* rect = b ? b->object().Get<engine::RectLayout>() : nullptr;
    return rect ? CentreOf(*rect) : ScreenMiddle();
}

/// The start button of the main panel, when it is up.
const engine::RectLayout* StartButton() {
    BriskTemplate::UIManager* ui = Ui();
    engine::SceneObject* panel = ui && ui->mainPanel ? &ui->mainPanel->object() : nullptr;
    engine::SceneObject* button = panel && panel->activeInHierarchy() ? panel->Find("StartButton") : nullptr;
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

} // namespace

void Autoplay::OnStart() { StartRoutine(Play()); }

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
            engine::LogDiagnostic("autoplay: gave up waiting in scene " + std::to_string(world().activeSceneIndex()));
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

engine::Routine Autoplay::Play() {
    // The bot outlives every scene load; each scene is played from where it starts.
    while (!_finished) {
        co_await Frames(2);
        // Each load makes a new level manager, so a restarted level counts as new too.
        const int scene = world().activeSceneIndex();
        BriskTemplate::LevelManager* manager = BriskTemplate::LevelManager::instance.GetLive();
        if (!manager || manager == _levelManager.GetLive()) {
            continue;
        }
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
    BriskTemplate::UIManager* ui = Ui();
    PlayerManager* pm = Level();
    if (!ui || !pm) {
        co_return;
    }
    const int scene = world().activeSceneIndex();
    auto left = [&] { return world().activeSceneIndex() != scene || !PlayerManager::instance.IsLive(); };

    if (pm->laser) {
        // A shattering level: each layer takes its colour, then a tap presses it.
        for (int layer = 0; layer < pm->totalProcessAmount; ++layer) {
            co_await Until([&] { return pm->canPickColor || left(); }, kStagePatience);
            if (_timedOut || left()) {
                co_return;
            }
            co_await Tap(ColourButton(pm->requiredColors[static_cast<size_t>(layer)]));
            co_await Until([&] { return pm->canBeProcessed || left(); }, kStagePatience);
            co_await Tap(ScreenMiddle());
            co_await Until([&] { return pm->currentSubstanceIndex > layer || left(); }, kStagePatience);
            if (_timedOut || left()) {
                co_return;
            }
        }
        co_await Until([&] { return pm->isShattering || left(); }, kStagePatience);
        co_await Hold(ScreenMiddle(), [&] { return pm->isShattered || left(); }, kLongPatience);
        co_await Frames(60);
        if (pm->draggableObjects && !left()) {
            // A placed object joins its place's group: the list is taken before the first drag.
            std::vector<::DraggableObject*> objects;
            pm->draggableObjects->GetAllInChildren(objects, false);
            for (::DraggableObject* d : objects) {
                BriskTemplate::CameraManager* rig = BriskTemplate::CameraManager::instance.GetLive();
                const engine::Camera* camera = rig ? rig->cam.GetLive() : nullptr;
                if (!d || !d->dragPlace || !camera || d->isPlaced) {
                    continue;
                }
                co_await Drag(ScreenOf(*camera, d->transform().position()),
                              ScreenOf(*camera, d->dragPlace->transform().position()), 20);
                co_await Frames(45);
            }
        }
        co_await ContinueFromEndPanel();
        co_return;
    }

    if (pm->isOneBigSand) {
        for (int layer = 0; layer < 3; ++layer) {
            co_await Until([&] { return pm->canPickColor || left(); }, kStagePatience);
            if (_timedOut || left()) {
                co_return;
            }
            co_await Tap(ColourButton(pm->requiredColors[static_cast<size_t>(layer)]));
            co_await Until([&] { return Shown(ui->smashOneBigBG.Get()) || left(); }, kStagePatience);
            if (_timedOut || left()) {
                co_return;
            }
            co_await Tap(CentreOf(*ui->smashOneBigBG));
            co_await Until([&] { return pm->currentSubstanceIndex > layer || left(); }, kStagePatience);
        }
    } else {
        // A glass level: hold a colour until its layer is poured, then hold the smash button.
        for (int layer = 0; layer < 2; ++layer) {
            co_await Until([&] { return pm->canPickColor || left(); }, kStagePatience);
            if (_timedOut || left()) {
                co_return;
            }
            const int quota = pm->requiredPourAmounts[static_cast<size_t>(layer)];
            co_await Hold(ColourButton(pm->requiredColors[static_cast<size_t>(layer)]),
                          [&] { return pm->pouredAmount >= quota || left(); }, kLongPatience);
            co_await Until([&] { return Shown(ui->smashBG.Get()) || left(); }, kStagePatience);
            if (_timedOut || left()) {
                co_return;
            }
            co_await Hold(CentreOf(*ui->smashBG), [&] { return pm->currentSandLayer > layer || left(); },
                          kLongPatience);
        }
    }

    // The cutting: swerve down the screen, stroke after stroke, until the level hands over.
    co_await Until([&] { return pm->canCut || (pm->cutObjects && pm->cutObjects->activeInHierarchy()) || left(); },
                   kStagePatience);
    const Vec2 middle = ScreenMiddle();
    const float stroke = static_cast<float>(engine::TheScreen().height) / 160.0f;
    for (int strokes = 0; !left() && strokes < 400; ++strokes) {
        Finger(PointerAction::Kind::Down, middle);
        co_await engine::NextFrame();
        for (int i = 1; i <= 30 && !left(); ++i) {
            Finger(PointerAction::Kind::Move, middle - Vec2(0, stroke * static_cast<float>(i)));
            co_await engine::NextFrame();
        }
        Finger(PointerAction::Kind::Up, middle - Vec2(0, stroke * 30));
        co_await engine::NextFrame();
    }
}

engine::Routine Autoplay::PlayRoom() {
    auto trophy = [] {
        engine::SceneObject* o = engine::World::Current().FindObject("SceneController");
        DragAndDrop::SceneController* room = o ? o->Get<DragAndDrop::SceneController>() : nullptr;
        return room ? room->trophy() : nullptr;
    };
    co_await Until([&] { return trophy() != nullptr && trophy()->place() != nullptr; }, kStagePatience);
    if (_timedOut) {
        co_return;
    }
    co_await Frames(30);
    DragAndDrop::DraggableObject* t = trophy();
    DragAndDrop::CameraManager* rig = DragAndDrop::CameraManager::instance.GetLive();
    const engine::Camera* camera = rig ? rig->cam.GetLive() : nullptr;
    if (t && camera) {
        const auto* box = t->object().Get<engine::BoxCollider>();
        const Vec3 middle = t->transform().TransformPoint(box ? box->center : Vec3(0, 0.3f, 0));
        const Vec3 over = t->place()->transform().position() + Vec3(0, 0.3f, 0);
        co_await Drag(ScreenOf(*camera, middle), ScreenOf(*camera, over), 20);
    }
    co_await ContinueFromEndPanel();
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
