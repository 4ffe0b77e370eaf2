/*
 * Keeps the active cameras in a list, picks the main one from it and converts between world space
 * and screen pixels. WorldToScreenPoint runs a point through ViewMatrix and ProjectionMatrix,
 * while ScreenToWorldPoint undoes the same mapping directly from the field of view and aspect,
 * without inverting a matrix. ScreenPointToRay builds on ScreenToWorldPoint. The two directions
 * must therefore change together, or picking no longer matches what is drawn.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {
// Cameras that are enabled on active objects, in the order they became so.
std::vector<Ref<Camera>>& ActiveCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
} // namespace

void Camera::Describe(Schema<Camera>& s) {
    s.Field("fieldOfView", &Camera::fieldOfView).Above(0.0f).Doc("Vertical field of view, degrees");
    s.Field("nearClip", &Camera::nearClip).Above(0.0f).Doc("Nearest distance drawn");
    s.Field("farClip", &Camera::farClip).Above(0.0f).Doc("Farthest distance drawn");
    s.Field("backgroundColor", &Camera::backgroundColor)
        .Doc("Colour behind everything when there is no skybox");
    s.Field("depth", &Camera::depth)
        .Doc("Not read: only the main camera draws (the one tagged MainCamera, else the first)");
}

void Camera::OnActivate() {
    ActiveCameras().push_back(Ref<Camera>(this));
}

void Camera::OnDeactivate() {
    auto& cameras = ActiveCameras();
    // References that no longer resolve are swept out along with this camera. The remaining ones
    // keep their order, on which Main's choice depends.
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                                 [this](const Ref<Camera>& c) { return !c || c.Get() == this; }),
                  cameras.end());
}

Camera* Camera::Main() {
    Camera* first = nullptr;
    for (const Ref<Camera>& ref : ActiveCameras()) {
        Camera* c = ref.GetLive();
        if (!c || !c->IsActiveAndEnabled()) {
            continue;
        }
        // A tagged camera wins at once, even after untagged ones; the first untagged one is only
        // remembered as the fallback.
        if (c->object().CompareTag("MainCamera")) {
            return c;
        }
        if (!first) {
            first = c;
        }
    }
    return first;
}

float Camera::aspect() const {
    const Screen& screen = Screen::Current();
    return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height)
                             : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    // Inverse of the camera's rotation and position; scale is ignored, as cameras expect.
    const Transform& t = transform();
    const Quat inverse = glm::inverse(t.rotation());
    Mat4 view = glm::mat4_cast(inverse);
    // Undoing "rotate, then move" takes the position off first, so the translation column is the
    // negated position turned by the inverse rotation.
    view[3] = Vec4(inverse * -t.position(), 1);
    return view;
}

Mat4 Camera::ProjectionMatrix() const {
    const float f = 1.0f / std::tan(fieldOfView * kDegToRad * 0.5f);
    const float n = nearClip;
    const float fr = farClip;
    // A standard GL perspective for a view that looks down +z: clip w = +z.
    Mat4 p(0.0f);
    p[0][0] = f / aspect();
    p[1][1] = f;
    // Together with p[3][2] this maps depth n to -1 and depth fr to +1 after the divide by w: at z
    // = n, clip z comes out as -n and w as n.
    p[2][2] = (fr + n) / (fr - n);
    p[2][3] = 1.0f;
    p[3][2] = -2.0f * fr * n / (fr - n);
    return p;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Screen& screen = Screen::Current();
    const Vec3 view = Vec3(ViewMatrix() * Vec4(world, 1));
    const Vec4 clip = ProjectionMatrix() * Vec4(view, 1);
    // w equals the view depth, so a point level with the camera has no projection. Points behind
    // it do get x and y, but mirrored; the negative z tells them apart.
    if (std::fabs(clip.w) < 1e-12f) {
        return {0, 0, view.z};
    }
    const Vec2 ndc = Vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(screen.width),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(screen.height), view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 p) const {
    const Screen& screen = Screen::Current();
    const float f = std::tan(fieldOfView * kDegToRad * 0.5f);
    const float ndcX = p.x / static_cast<float>(std::max(screen.width, 1)) * 2.0f - 1.0f;
    const float ndcY = p.y / static_cast<float>(std::max(screen.height, 1)) * 2.0f - 1.0f;
    // The visible half height at depth z is f * z, so offsets grow with depth: at 90 degrees and
    // depth 2, the top edge lies 2 units above the axis.
    const Vec3 view{ndcX * f * aspect() * p.z, ndcY * f * p.z, p.z};
    return transform().position() + transform().rotation() * view;
}

Ray Camera::ScreenPointToRay(Vec2 screenPixels) const {
    const Vec3 origin = transform().position();
    const Vec3 through = ScreenToWorldPoint({screenPixels.x, screenPixels.y, 1.0f});
    // Rays start on the near plane, as picking expects.
    const Vec3 direction = glm::normalize(through - origin);
    // nearClip is measured along the view axis, so a slanted ray must go farther to reach that
    // plane: at 60 degrees off axis, 0.3 becomes 0.6.
    const float toNear = nearClip / std::max(glm::dot(direction, transform().forward()), 1e-6f);
    return {origin + direction * toNear, direction};
}

} // namespace engine
