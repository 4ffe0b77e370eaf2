// Bending points about an origin: in the bend's space (the deformer's) the points are bent
// along `axis` (the spine; heights along it are where the limits are measured). The part
// between the bottom and the top limit curves round an arc through factor x angle degrees,
// turning about the next axis (y spine: about z, toward -x for a positive angle; x spine:
// about y; z spine: about x); below the bottom limit nothing moves; above the top limit the
// points carry on straight, turned by the full angle (limited mode) or keep curving
// (unlimited mode).
//
// The scene side (a deformer object, the meshes bound to it) is BendDeformer and BendBinding
// in engine/geometry_components.
#pragma once

#include <span>

#include "engine/math/Math.h"

namespace engine {

enum class BendAxis { X, Y, Z };
enum class BendLimitMode { Limited, Unlimited };

/// Everything that shapes a bend; two equal settings bend alike.
struct BendSettings {
    float angle = 90; ///< degrees, at factor 1
    float factor = 0; ///< 0..1, the share of the angle applied
    BendAxis axis = BendAxis::Y;
    float bottomLimit = 0; ///< along the axis, in the deformer's units
    float topLimit = 1;
    BendLimitMode limitMode = BendLimitMode::Limited;
    friend bool operator==(const BendSettings&, const BendSettings&) = default;
};

/// Bends points and normals given in mesh space; `meshToDeformer` takes them into the
/// bend's space (and its inverse back). Outputs may not alias inputs; normals may be empty.
void BendPoints(const BendSettings& settings, const Mat4& meshToDeformer,
                std::span<const Vec3> points, std::span<const Vec3> normals,
                std::span<Vec3> outPoints, std::span<Vec3> outNormals);

} // namespace engine
