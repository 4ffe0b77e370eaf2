/*
 * Holds the values of a bend and keeps its factor and limits in range; no mesh is touched here.
 * Describe states the rules for content, OnCreate applies them to values set in code beforehand,
 * and the setters to later changes. A BendBinding reads the result through settings() at its next
 * Refresh.
 */
#include "engine/geometry_components/BendDeformer.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {
constexpr EnumEntry kAxes[] = {{"x", 0}, {"y", 1}, {"z", 2}};
constexpr EnumEntry kModes[] = {{"limited", 0}, {"unlimited", 1}};
} // namespace

std::span<const EnumEntry> EnumEntries(BendAxis) {
    return kAxes;
}
std::span<const EnumEntry> EnumEntries(BendLimitMode) {
    return kModes;
}

void BendDeformer::Describe(Schema<BendDeformer>& s) {
    s.Field("angle", &BendDeformer::_angle)
        .Doc("Bend in degrees at factor 1, spread over the limited span");
    s.Field("factor", &BendDeformer::_factor)
        .Min(0.0f)
        .Max(1.0f)
        .Doc("Share of the angle applied, 0 straight to 1 fully bent");
    s.Field("axis", &BendDeformer::_axis).Doc("Axis along which the mesh bends");
    s.Field("bottomLimit", &BendDeformer::_bottomLimit)
        .Doc("Start of the bent span along the axis, in the deformer's units");
    s.Field("topLimit", &BendDeformer::_topLimit)
        .Doc("End of the bent span along the axis, in the deformer's units (never below "
             "bottomLimit)");
    s.Field("limitMode", &BendDeformer::_limitMode)
        .Doc("limited: only the span between the limits bends; otherwise the whole mesh");
    // Min and Max on a field cannot compare it with another field, so the order of the limits is a
    // rule on the whole component. Equal limits pass.
    s.Rule([](const BendDeformer& d) {
        return d._bottomLimit <= d._topLimit
                   ? std::string()
                   : std::string("bottomLimit must not be above topLimit");
    });
}

void BendDeformer::OnCreate() {
    // Values set in code before creation obey the same rules as the setters.
    _factor = Clamp01(_factor);
    // The top limit wins: 5 and 2 become 2 and 2.
    _bottomLimit = std::min(_bottomLimit, _topLimit);
}

void BendDeformer::SetFactor(float factor) {
    _factor = Clamp01(factor);
}

void BendDeformer::SetBottomLimit(float value) {
    _bottomLimit = std::min(value, _topLimit);
}

void BendDeformer::SetTopLimit(float value) {
    _topLimit = value;
    // Needs the new top stored first. With limits 3 and 10, a top of 2 gives 2 and 2; raising the
    // top again does not bring the 3 back.
    _bottomLimit = std::min(_bottomLimit, _topLimit);
}

} // namespace engine
