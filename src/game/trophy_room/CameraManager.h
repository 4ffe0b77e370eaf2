// The trophy room's camera holder (not the camera rig of the other scenes): the trophy casts
// its drag rays through `cam`, and when the room opens for a trophy of the mirrored side
// (13 to 24) the camera swings across to look at it.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace DragAndDrop {

class CameraManager : public engine::Component {
public:
    /// The camera on the same object, taken when the component is created.
    engine::Ref<engine::Camera> cam;

    /// The camera holder created last; cleared when that one goes.
    static engine::Ref<CameraManager> instance;

    /// Seconds before the swing starts, and how long it takes.
    static constexpr float kSwingDelay = 1.0f;
    static constexpr float kSwingSeconds = 1.0f;

    static void Describe(engine::Schema<CameraManager>& s);
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace DragAndDrop
