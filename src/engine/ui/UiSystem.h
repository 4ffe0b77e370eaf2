// The UI's part in the frame. In FrameBegin (after InputSystem) it lays out every canvas and
// replays the frame's pointer actions, in order, as pointer events:
//
// - A press goes to the top-most raycast target under the pointer (canvases in sorting order,
//   later siblings over earlier ones, children over parents), skipping inactive objects,
//   disabled graphics and subtrees whose canvas group does not block raycasts. The hit object
//   or its nearest parent with an enabled component that listens for presses receives
//   OnPointerDown; its release (OnPointerUp) goes to that same object wherever the pointer is
//   then, followed by OnPointerClick when released over it. Moves while pressed are
//   OnPointerDrag; the hovered chain gets OnPointerEnter/OnPointerExit. Each pointer (each
//   finger) is a press of its own with its own PointerEvent record.
// - Independently, each press is offered to the 3D scene: the world picker (wired to a physics
//   ray cast from the main camera) names the object under the pointer, whose components get
//   OnPointerDown, OnPointerDrag and, wherever the pointer is by then, OnPointerUp. So a 3D
//   object under a full-screen UI catcher still gets its press, as the catcher does.
// - A press that hits no UI at all raises screenPressed (and its release screenReleased).
//
// In FrameLate (before rendering) it lays out again and builds the draw list the renderer
// reads, and brings 3D text meshes up to date.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class Canvas;
class Graphic;
class WorldText;

class UiSystem : public System {
public:
    /// After InputSystem, before physics; its FrameLate must come before the renderer's.
    static constexpr int kOrder = -100;

    explicit UiSystem(World& world);
    ~UiSystem() override;

    /// The current world's UI system, or null when it has none.
    static UiSystem* CurrentOrNull() { return CurrentSystemOrNull<UiSystem>(); }

    /// The object of the 3D scene under a screen point (null for none).
    using WorldPicker = std::function<SceneObject*(Vec2 screenPoint)>;
    void SetWorldPicker(WorldPicker picker) { _picker = std::move(picker); }

    /// Presses that hit no UI element, and their releases.
    PointerSignal screenPressed;
    PointerSignal screenReleased;

    /// This frame's quads, back to front (valid after FrameLate until the next one).
    const UiDrawList& drawList() const { return _drawList; }
    /// Active 3D text labels, meshes up to date (after FrameLate).
    const std::vector<WorldText*>& worldTexts() const { return _worldTexts; }

    /// The top-most raycast target under a screen point, or null.
    Graphic* RaycastUi(Vec2 screenPoint);
    /// Lays out every canvas and builds the draw list now (FrameLate does this).
    void BuildDrawList();

    void FrameBegin() override;
    void FrameLate() override;
    void SceneUnloaded() override;

    struct Pointer;

private:
    void LayOutAll();
    Pointer& PointerFor(int id, bool touch);
    PointerEvent& NewRecord();
    void Press(Pointer& p, Vec2 position);
    void Move(Pointer& p, Vec2 position);
    void Release(Pointer& p, Vec2 position);
    void Hover(Pointer& p, SceneObject* over);

    World& _world;
    WorldPicker _picker;
    UiDrawList _drawList;
    std::vector<Canvas*> _canvases;
    std::vector<WorldText*> _worldTexts;
    std::vector<std::unique_ptr<Pointer>> _pointers;
    std::vector<std::unique_ptr<Pointer>> _sparePointers; // lifted fingers', for the next ones
    static constexpr size_t kReservedPointers = 10;
    // Records are never freed while the system lives: a component may still hold one.
    std::vector<std::unique_ptr<PointerEvent>> _records;
    std::vector<PointerEvent*> _freeRecords;
};

} // namespace engine
