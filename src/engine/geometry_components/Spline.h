// A path through control points: Catmull-Rom (the curve passes through every point) or cubic
// Bezier (points, then two handles per segment: p0 h h p1 h h p2 ...), open or closed. The
// curve is sampled evenly along its length (SampledCurve, engine/geometry/SplineCurve.h), so
// positions along it are shares of its length (0 at the start, 1 at the end). Control points
// are in the path object's own space: the
// "points" list, or, when that is empty, the local positions of the object's children, so a
// designer can move nodes. Nothing follows a moved node until Rebuild().
//
// Content: { "type": "Spline", "mode": "catmull_rom", "closed": false,
//            "points": [[0, 0, 0], [2, 1, 0], [4, 0, 0]], "samplesPerSegment": 16 }
#pragma once

#include <span>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/geometry/SplineCurve.h"

namespace engine {

std::span<const EnumEntry> EnumEntries(SplineMode);

class Spline : public Component {
public:
    static void Describe(Schema<Spline>& s);

    /// Reads the control points again and recomputes the samples.
    void Rebuild();
    void SetPoints(std::vector<Vec3> points);
    void SetMode(SplineMode mode) { _mode = mode; }
    void SetClosed(bool closed) { _closed = closed; }

    /// Length in the path object's units.
    float length() const;
    /// Point at `t` (0..1 of the length), in the path object's space or in the world.
    Vec3 LocalPointAt(double t) const;
    Vec3 PointAt(double t) const { return transform().TransformPoint(LocalPointAt(t)); }
    /// Unit direction of travel at `t`, in the world.
    Vec3 DirectionAt(double t) const;
    /// The curve's own parameterisation (segment index + fraction), for checks: not even in
    /// length.
    Vec3 Evaluate(size_t segment, float fraction) const;
    size_t segmentCount() const;

    void OnCreate() override { Rebuild(); }

private:
    void EnsureBuilt() const;

    std::vector<Vec3> _points; // "points"
    SplineMode _mode = SplineMode::CatmullRom;
    bool _closed = false;
    int _samplesPerSegment = 16;

    std::vector<Vec3> _controls;
    SampledCurve _curve;
    mutable bool _built = false;
};

} // namespace engine
