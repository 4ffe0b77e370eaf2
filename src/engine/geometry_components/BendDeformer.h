// Bends meshes about the deformer's own position. In the deformer's space the mesh is bent
// along `axis` (the spine; heights along it are where the limits are measured): the part
// between the bottom and the top limit curves round an arc through factor x angle degrees,
// turning about the next axis (y spine: about z, toward -x for a positive angle; x spine:
// about y; z spine: about x); below the bottom limit nothing moves; above the top limit the
// mesh carries on straight, turned by the full angle (limited mode) or keeps curving
// (unlimited mode). The bottom limit is never above the top limit.
//
// A BendBinding on each bent object ties its mesh to one deformer; the bending itself is
// BendPoints (engine/geometry/Bend.h).
//
// Content: { "type": "BendDeformer", "angle": -90, "factor": 0, "axis": "y",
//            "bottomLimit": 3, "topLimit": 10, "limitMode": "limited" }
#pragma once

#include <span>

#include "engine/core/Engine.h"
#include "engine/geometry/Bend.h"

namespace engine {

std::span<const EnumEntry> EnumEntries(BendAxis);
std::span<const EnumEntry> EnumEntries(BendLimitMode);

class BendDeformer : public Component {
public:
    static void Describe(Schema<BendDeformer>& s);

    BendSettings settings() const {
        return {_angle, _factor, _axis, _bottomLimit, _topLimit, _limitMode};
    }
    float factor() const { return _factor; }
    /// Kept within 0..1.
    void SetFactor(float factor);
    float angle() const { return _angle; }
    void SetAngle(float degrees) { _angle = degrees; }
    float bottomLimit() const { return _bottomLimit; }
    /// Never above the top limit: a higher value stops there.
    void SetBottomLimit(float value);
    float topLimit() const { return _topLimit; }
    /// A top below the bottom limit takes the bottom limit down with it.
    void SetTopLimit(float value);
    BendAxis axis() const { return _axis; }
    void SetAxis(BendAxis axis) { _axis = axis; }
    BendLimitMode limitMode() const { return _limitMode; }
    void SetLimitMode(BendLimitMode mode) { _limitMode = mode; }

    void OnCreate() override;

private:
    // Designer fields, with BendSettings' defaults.
    float _angle = 90;
    float _factor = 0;
    BendAxis _axis = BendAxis::Y;
    float _bottomLimit = 0;
    float _topLimit = 1;
    BendLimitMode _limitMode = BendLimitMode::Limited;
};

} // namespace engine
