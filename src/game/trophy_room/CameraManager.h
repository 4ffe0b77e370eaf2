// The trophy room's camera holder (not the camera rig of the other scenes): the trophy casts
// its drag rays through `cam`, and when the room opens for a trophy of the mirrored side
// (13 to 24) the camera swings across to look at it.
//
// Screens run from 3:4 to 9:19.5, so a fixed camera would cut the shelf off on the narrower
// ones. With a frame set, the camera keeps its direction and backs off (or comes closer)
// along it until the frame box is whole on screen inside the margins the interface needs, on
// its first run and whenever the screen changes shape. A frame centred on x = 0 puts the
// camera there, where the swing to the mirrored side leaves it in place.
#pragma once

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

namespace DragAndDrop {

class CameraManager : public engine::Component {
public:
    /// The camera on the same object, taken when the component is created.
    engine::Ref<engine::Camera> cam;
    /// The world box that must be whole on screen; an empty box leaves the camera where the
    /// scene put it.
    engine::Vec3 frameMin{0, 0, 0};
    engine::Vec3 frameMax{0, 0, 0};
    /// Fractions of the screen kept clear of the frame: left, bottom, right, top.
    engine::Vec4 frameMargins{0.04f, 0.14f, 0.04f, 0.14f};

    /// The camera holder created last; cleared when that one goes.
    static engine::Ref<CameraManager> instance;

    /// Seconds before the swing starts, and how long it takes.
    static constexpr float kSwingDelay = 1.0f;
    static constexpr float kSwingSeconds = 1.0f;

    static void Describe(engine::Schema<CameraManager>& s);
    void OnCreate() override;
    void OnStart() override;
    void Update() override;
    void OnDestroy() override;

    /// Puts the camera on the line of its view through the frame's centre, as close as it can
    /// be with the whole frame on screen. Does nothing without a frame or a camera.
    void FitFrame();

private:
    engine::Vec2 _fittedScreen{0, 0}; // the screen the frame was last fitted to
};

} // namespace DragAndDrop
