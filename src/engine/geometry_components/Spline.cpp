/*
 * Turns control points into a curve measured by length and answers queries about it. Rebuild
 * copies the points into _controls and samples them into _curve. Length, point and direction read
 * _curve, building it first if needed, while Evaluate and segmentCount read _controls with the
 * current mode and closed flag.
 */
#include "engine/geometry_components/Spline.h"

#include <optional>

namespace engine {

namespace {
constexpr EnumEntry kModes[] = {{"catmull_rom", 0}, {"bezier", 1}};
} // namespace

std::span<const EnumEntry> EnumEntries(SplineMode) {
    return kModes;
}

void Spline::Describe(Schema<Spline>& s) {
    s.Field("points", &Spline::_points).Doc("Control points in the path object's local space");
    s.Field("mode", &Spline::_mode)
        .Doc("CatmullRom passes through every point; Bezier uses them as handles");
    s.Field("closed", &Spline::_closed).Doc("The last point joins the first");
    s.Field("samplesPerSegment", &Spline::_samplesPerSegment)
        .Min(1)
        .Max(1024)
        .Doc("Samples per segment for measuring length; more is smoother and slower");
    s.Method("Rebuild", &Spline::Rebuild);
}

void Spline::SetPoints(std::vector<Vec3> points) {
    _points = std::move(points);
    Rebuild();
}

size_t Spline::segmentCount() const {
    return SplineSegmentCount(_controls.size(), _mode, _closed);
}

Vec3 Spline::Evaluate(size_t segment, float t) const {
    return EvaluateSpline(_controls, _mode, _closed, segment, t);
}

void Spline::Rebuild() {
    _controls = _points;
    // _points itself stays empty here, so each later Rebuild reads the children's positions
    // afresh, in child order.
    if (_controls.empty()) {
        for (int i = 0; i < object().childCount(); ++i) {
            _controls.push_back(object().child(i).transform().localPosition());
        }
    }
    _curve.Build(_controls, _mode, _closed, _samplesPerSegment);
    _built = true;
}

// Lets a const query made before the first Rebuild build the curve; afterwards _built stays true,
// so later edits need an explicit Rebuild.
void Spline::EnsureBuilt() const {
    if (!_built) {
        const_cast<Spline*>(this)->Rebuild();
    }
}

float Spline::length() const {
    EnsureBuilt();
    return _curve.length();
}

Vec3 Spline::LocalPointAt(double t) const {
    EnsureBuilt();
    return _curve.PointAt(t);
}

Vec3 Spline::DirectionAt(double t) const {
    EnsureBuilt();
    // Without a heading the object's own forward is returned; otherwise normalizing removes any
    // scale the transform put in.
    const std::optional<Vec3> heading = _curve.HeadingAt(t);
    return heading ? glm::normalize(transform().TransformDirection(*heading))
                   : transform().forward();
}

} // namespace engine
