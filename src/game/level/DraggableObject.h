// An object revealed by the laser that the player puts in its place (the level's; the trophy
// room has its own DragAndDrop::DraggableObject). A press on its collider starts a drag: the
// object follows the finger at its own depth in front of the camera, keeping the grip offset
// it had when the press began. Released with its x and y nearer than `requiredDistance` to its
// place, it glides there, joins the place's parent, hides the place and reports itself to the
// level controller once; otherwise it glides back to where it stood before its first drag.
// A placed object ignores every further press.
//
// Screen points are pixels from the bottom left with the depth along the camera's view as
// third coordinate, through the camera rig's `cam`.
//
// Content: on each child of the controller's `draggableObjects`, next to a solid (non-trigger)
//          collider: { "type": "DraggableObject", "dragPlace": "#place-1", "requiredDistance": 1.5
//          }
#pragma once

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

class DraggableObject : public engine::Component {
public:
    /// Raised when a drag begins and ends; code-only, nothing listens in the game.
    engine::Event OnBeginDrag;
    engine::Event OnEndDrag;
    /// The target place; hidden until the shattering ends.
    engine::Ref<engine::SceneObject> dragPlace;
    bool isBeingDragged = false;
    bool isPlaced = false;
    bool isTappedBefore = false;
    /// Screen pixels from the pointer to the object's screen point when the drag began.
    engine::Vec3 offset{0, 0, 0};
    /// World position before the very first drag; a missed drop glides back here.
    engine::Vec3 dragStartPosition{0, 0, 0};
    /// World units, in x and y only: a drop nearer than this snaps the object to its place.
    float requiredDistance = 1.5f;
    /// The object's depth in front of the camera, kept while it is dragged.
    float ZPosition = 0;

    static constexpr float kGlideSeconds = 0.5f;

    static void Describe(engine::Schema<DraggableObject>& s);

    /// Starts a drag from the pointer's current position (nothing once placed).
    void BeginDrag();
    /// Ends a drag: placed when near enough, else back to the start (nothing once placed).
    void EndDrag();

    void OnPrepare() override;
    void OnCreate() override;
    void OnStart() override;
    void Update() override;
    void OnPointerDown(engine::PointerEvent& pointer) override;
    void OnPointerUp(engine::PointerEvent& pointer) override;

private:
    void Place(engine::SceneObject& place);
    /// Room under the place's parent for this object, which joins it once placed.
    void MakeRoomAtPlace();

    engine::Tween _glide;  // back to the start, or onto the place
    int _dragPointer = -1; // the press that began the drag; -1 while none
    bool _roomMade = false;
};
