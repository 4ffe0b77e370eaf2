/*
 * Keeps a list of the active shadows and works out the ellipse of one from the renderers on and
 * below its object. OnActivate adds a component to the list, OnDeactivate takes it out, and
 * ActiveBlobShadows hands out that same list. Measure merges the renderers' world boxes, picks the
 * plane, weakens the darkness with height and sets the radii last. It changes nothing in the
 * component, so the result follows the object's current pose.
 */
#include "engine/render/BlobShadow.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {
namespace {

std::vector<BlobShadow*>& ActiveList() {
    // With room: shadows are switched on in play (a cut part's, a pressed block's).
    static std::vector<BlobShadow*> list = [] {
        std::vector<BlobShadow*> made;
        made.reserve(256);
        return made;
    }();
    return list;
}

// The shadow is lifted this far off its plane, so that a floor standing there does not flicker
// through it.
constexpr float kLift = 0.01f;

} // namespace

const std::vector<BlobShadow*>& ActiveBlobShadows() {
    return ActiveList();
}

void BlobShadow::Describe(Schema<BlobShadow>& s) {
    s.Field("size", &BlobShadow::size)
        .Doc("Half-axes of the ellipse along world x and z; zero: the footprint times spread");
    s.Field("spread", &BlobShadow::spread)
        .Min(0.0f)
        .Doc("How far the measured footprint's shadow reaches past the object's edge");
    s.Field("strength", &BlobShadow::strength)
        .Min(0.0f)
        .Max(1.0f)
        .Doc("Darkness at the middle: 0 none, 1 the full shadow colour");
    s.Field("useGround", &BlobShadow::useGround)
        .Doc("Lie on the plane y = ground instead of under the object's own bottom");
    s.Field("ground", &BlobShadow::ground).Doc("World height of the plane (with useGround)");
    s.Field("fade", &BlobShadow::fade)
        .Min(0.0f)
        .Doc("Height above the plane at which the shadow has faded away (0: it never fades)");
}

void BlobShadow::OnActivate() {
    ActiveList().push_back(this);
}

void BlobShadow::OnDeactivate() {
    auto& list = ActiveList();
    auto it = std::find(list.begin(), list.end(), this);
    // The last entry fills the gap, so nothing is shifted but the order changes: A, B, C without A
    // becomes C, B.
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

bool BlobShadow::Measure(ShadowBlob& out, std::vector<Renderer*>& scratch) const {
    scratch.clear();
    object().GetAllInChildren(scratch, false);
    bool any = false;
    Bounds bounds;
    for (const Renderer* r : scratch) {
        if (!r->IsActiveAndEnabled() || !r->mesh() || r->mesh()->vertexCount() == 0) {
            continue;
        }
        const Bounds b = r->worldBounds();
        if (!any) {
            bounds = b;
            any = true;
        }
        bounds.Encapsulate(b.min);
        bounds.Encapsulate(b.max);
    }
    if (!any || strength <= 0) {
        return false;
    }
    const Vec3 middle = bounds.center();
    const float plane = useGround ? ground : bounds.min.y;
    float darkness = strength;
    if (useGround && fade > 0) {
        const float height = bounds.min.y - ground;
        // An object may sink by 5% of its own height before its shadow goes: one 2 units tall
        // keeps it down to 0.1 below the plane.
        if (height < -0.05f * (bounds.max.y - bounds.min.y)) {
            return false; // gone under the plane
        }
        // With ground -1 and fade 3, a bottom at y = 0.5 is 1.5 above the plane and halves the
        // strength. The clamp keeps a slightly sunken object from darkening past it.
        darkness *= std::clamp(1 - height / fade, 0.0f, 1.0f);
    }
    if (darkness <= 0) {
        return false;
    }
    out.center = {middle.x, plane + kLift, middle.z};
    // The fixed size counts only when both axes are positive. Otherwise half extents of 0.5 by 1
    // with spread 1.6 give 0.8 by 1.6.
    out.radii =
        size.x > 0 && size.y > 0 ? size : Vec2(bounds.extents().x, bounds.extents().z) * spread;
    out.strength = darkness;
    return out.radii.x > 0 && out.radii.y > 0;
}

} // namespace engine
