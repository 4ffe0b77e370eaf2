/*
 * Places the trophy room's camera so that a world box fits the screen, then swings it to the
 * mirrored half when the current level's trophy stands there. Fitting is a search over distance:
 * the box's eight corners are projected at trial positions along the view line, and the nearest
 * distance that passes is kept. The first run fits before it swings, and each frame compares the
 * screen size with the last one fitted to decide whether to search again.
 */
#include "game/trophy_room/CameraManager.h"

#include <cmath>
#include <string>

#include "engine/core/Screen.h"
#include "engine/tween/TransformTweens.h"
#include "game/shell/GameManager.h"
#include "game/trophy_room/TrophyNumber.h"

namespace DragAndDrop {

engine::Ref<CameraManager> CameraManager::instance;

namespace {

/// Whether every corner of the box lies on screen within the margins, seen from `eye` looking
/// along `forward`.
bool Fits(const engine::Vec3 corners[8], engine::Vec3 eye, const engine::Quat& rotation,
          float tanHalfHeight, float tanHalfWidth, float nearClip, engine::Vec4 margins) {
    const engine::Vec3 right = rotation * engine::Vec3(1, 0, 0);
    const engine::Vec3 up = rotation * engine::Vec3(0, 1, 0);
    const engine::Vec3 forward = rotation * engine::Vec3(0, 0, 1);
    for (int i = 0; i < 8; ++i) {
        const engine::Vec3 v = corners[i] - eye;
        const float depth = glm::dot(v, forward);
        // A corner level with or behind the eye has no valid projection, so this test must come
        // before the divisions by depth.
        if (depth <= nearClip) {
            return false;
        }
        // -1..1 across the screen
        const float x = glm::dot(v, right) / (depth * tanHalfWidth);
        const float y = glm::dot(v, up) / (depth * tanHalfHeight);
        // A margin is a fraction of the full width or height, which spans 2 units here: a left
        // margin of 0.04 puts the limit at -0.92, a top margin of 0.14 at 0.72.
        if (x < -1 + 2 * margins.x || y < -1 + 2 * margins.y || x > 1 - 2 * margins.z ||
            y > 1 - 2 * margins.w) {
            return false;
        }
    }
    return true;
}

} // namespace

void CameraManager::Describe(engine::Schema<CameraManager>& s) {
    s.Field("frameMin", &CameraManager::frameMin)
        .Doc("Lowest corner of the world box kept whole on screen (an empty box: no framing)");
    s.Field("frameMax", &CameraManager::frameMax)
        .Doc("Highest corner of the world box kept whole on screen");
    s.Field("frameMargins", &CameraManager::frameMargins)
        .Doc("Fractions of the screen kept clear of the box: left, bottom, right, top");
    // Margins below 0.5 leave the middle of the screen free on both axes, so a box centred there
    // can fit once the camera is far enough away.
    s.Rule([](const CameraManager& c) -> std::string {
        const engine::Vec4 m = c.frameMargins;
        for (float f : {m.x, m.y, m.z, m.w}) {
            if (f < 0 || f >= 0.5f) {
                return "frameMargins: each margin is a fraction of the screen from 0 to below "
                       "0.5";
            }
        }
        return {};
    });
}

void CameraManager::FitFrame() {
    const engine::Camera* camera = cam.GetLive();
    const engine::Vec3 size = frameMax - frameMin;
    // A flat box, with no depth in z, is still a valid frame; width and height must be positive.
    if (!camera || size.x <= 0 || size.y <= 0 || size.z < 0) {
        return;
    }
    const engine::Screen& screen = engine::TheScreen();
    _fittedScreen = {static_cast<float>(screen.width), static_cast<float>(screen.height)};
    engine::Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes the highest x, the lowest y and the highest
        // z.
        corners[i] = {i & 1 ? frameMax.x : frameMin.x, i & 2 ? frameMax.y : frameMin.y,
                      i & 4 ? frameMax.z : frameMin.z};
    }
    const engine::Quat rotation = transform().rotation();
    const engine::Vec3 forward = rotation * engine::Vec3(0, 0, 1);
    const engine::Vec3 centre = (frameMin + frameMax) * 0.5f;
    const float tanHalfHeight = std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const float tanHalfWidth = tanHalfHeight * camera->aspect();
    // Farther back only ever brings the corners in towards the centre: halve the interval
    // between a distance that fits and one that does not.
    float near = 0, far = 1;
    // Doubles the distance until the box fits. If 5.3 is needed, 1, 2 and 4 fail and 8 passes,
    // leaving the interval 4 to 8. The limit ends the search at 16384 if nothing fits.
    while (far < 1e4f && !Fits(corners, centre - forward * far, rotation, tanHalfHeight,
                               tanHalfWidth, camera->nearClip, frameMargins)) {
        near = far;
        far *= 2;
    }
    // Each pass keeps a failing distance in near and a passing one in far: from 4 to 8, 6 passes
    // and becomes far, then 5 fails and becomes near. Forty halvings exhaust float precision.
    for (int i = 0; i < 40; ++i) {
        const float mid = (near + far) * 0.5f;
        const bool fits = Fits(corners, centre - forward * mid, rotation, tanHalfHeight,
                               tanHalfWidth, camera->nearClip, frameMargins);
        (fits ? far : near) = mid;
    }
    transform().SetPosition(centre - forward * far);
}

void CameraManager::OnCreate() {
    instance = this;
    cam = object().Get<engine::Camera>();
}

void CameraManager::OnStart() {
    // Must come before the swing, whose end point is the negated x of the fitted position.
    FitFrame();
    const BriskTemplate::GameManager* game = BriskTemplate::GameManager::instance.GetLive();
    if (!game || !OnMirroredSide(TrophyNumber(game->level))) {
        return;
    }
    // The room is laid out symmetrically about x = 0: the mirrored x looks at the other half.
    engine::TweenMoveX(transform(), -transform().position().x, kSwingSeconds).SetDelay(kSwingDelay);
}

void CameraManager::Update() {
    const engine::Screen& screen = engine::TheScreen();
    const engine::Vec2 now{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    if (now != _fittedScreen && frameMax != frameMin) {
        FitFrame(); // the window was turned or resized
    }
}

void CameraManager::OnDestroy() {
    // A reloaded room's new camera may already have taken over.
    if (instance.Get() == this) {
        instance.Reset();
    }
}

} // namespace DragAndDrop
