// Curves through control points: Catmull-Rom (the curve passes through every point) or cubic
// Bezier (points, then two handles per segment: p0 h h p1 h h p2 ...), open or closed, and a
// curve sampled evenly along its length, so that positions along it are shares of its length
// (0 at the start, 1 at the end).
//
// The scene side (a path object whose points may be its children, and objects that follow
// it) is Spline and SplineFollower in engine/geometry_components.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class SplineMode { CatmullRom, Bezier };

/// Segments a curve of `controlCount` points has (0 when too few).
size_t SplineSegmentCount(size_t controlCount, SplineMode mode, bool closed);
/// The point at `t` (0..1) of `segment` in the curve's own parameterisation, which is not
/// even in length. Open ends continue the first and last spans straight.
Vec3 EvaluateSpline(std::span<const Vec3> controls, SplineMode mode, bool closed, size_t segment,
                    float t);

/// A curve sampled `samplesPerSegment` times per segment, measured along its length.
class SampledCurve {
public:
    void Build(std::span<const Vec3> controls, SplineMode mode, bool closed, int samplesPerSegment);
    float length() const { return _distances.empty() ? 0 : _distances.back(); }
    /// Point at `t` (0..1 of the length); the first control point when there is no segment.
    Vec3 PointAt(double t) const;
    /// Direction of travel at `t` (not unit), skipping spans of no length; none when the
    /// curve does not move at all.
    std::optional<Vec3> HeadingAt(double t) const;

private:
    /// Sample index and fraction at distance `t` along the curve.
    void Locate(double t, size_t& index, float& fraction) const;
    std::vector<Vec3> _samples;
    std::vector<float> _distances; // from the start to each sample
};

} // namespace engine
