/*
 * Evaluates cubic curves from control points and turns them into a polyline that can be addressed
 * by share of its length. Build fills two parallel arrays, the samples and the running distance to
 * each, and must come before any query. PointAt and HeadingAt both go through Locate, which finds
 * the span holding a given share.
 */
#include "engine/geometry/SplineCurve.h"

#include <algorithm>
#include <cstddef>

namespace engine {

// Control points left over after the last whole Bezier segment are ignored: open, 7 or 8 points
// both give 2 segments. Closed, 6 points give 2, the second ending back on point 0.
size_t SplineSegmentCount(size_t n, SplineMode mode, bool closed) {
    if (mode == SplineMode::Bezier) {
        return n < 4 ? 0 : (closed ? n / 3 : (n - 1) / 3);
    }
    return n < 2 ? 0 : (closed ? n : n - 1);
}

Vec3 EvaluateSpline(std::span<const Vec3> controls, SplineMode mode, bool closed, size_t segment,
                    float t) {
    const size_t n = controls.size();
    auto at = [&](ptrdiff_t i) {
        if (closed) {
            // The remainder of a negative index is negative in C++, hence the second wrap: with n
            // = 5, -1 becomes -1, then 4.
            return controls[static_cast<size_t>(
                (i % static_cast<ptrdiff_t>(n) + static_cast<ptrdiff_t>(n)) %
                static_cast<ptrdiff_t>(n))];
        }
        if (i < 0) {
            // Mirrors the second point through the first, so an open Catmull-Rom curve needs at
            // least two controls.
            return 2.0f * controls[0] - controls[1];
        }
        if (i >= static_cast<ptrdiff_t>(n)) {
            return 2.0f * controls[n - 1] - controls[n - 2];
        }
        return controls[static_cast<size_t>(i)];
    };
    const float t2 = t * t, t3 = t2 * t;
    if (mode == SplineMode::Bezier) {
        const auto i = static_cast<ptrdiff_t>(segment * 3);
        const Vec3 p0 = at(i), p1 = at(i + 1), p2 = at(i + 2), p3 = at(i + 3);
        const float u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t2 * p2 + t3 * p3;
    }
    const auto i = static_cast<ptrdiff_t>(segment);
    const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

void SampledCurve::Build(std::span<const Vec3> controls, SplineMode mode, bool closed,
                         int samplesPerSegment) {
    _samples.clear();
    _distances.clear();
    const size_t segments = SplineSegmentCount(controls.size(), mode, closed);
    const int steps = std::max(samplesPerSegment, 1);
    if (segments == 0) {
        if (!controls.empty()) {
            _samples.push_back(controls[0]);
            _distances.push_back(0);
        }
        return;
    }
    for (size_t s = 0; s < segments; ++s) {
        // Later segments skip k = 0, which is the previous segment's end; 3 segments of 4 steps
        // give 13 samples.
        for (int k = s == 0 ? 0 : 1; k <= steps; ++k) {
            _samples.push_back(EvaluateSpline(controls, mode, closed, s,
                                              static_cast<float>(k) / static_cast<float>(steps)));
        }
    }
    _distances.push_back(0);
    for (size_t i = 1; i < _samples.size(); ++i) {
        _distances.push_back(_distances.back() + glm::distance(_samples[i - 1], _samples[i]));
    }
}

// Needs at least two samples, or `size() - 2` wraps round; callers check first. With distances 0,
// 2, 5 and t = 0.6, d is 3, giving index 1 and fraction 1/3.
void SampledCurve::Locate(double t, size_t& index, float& fraction) const {
    const double d = std::clamp(t, 0.0, 1.0) * static_cast<double>(_distances.back());
    auto it = std::upper_bound(_distances.begin(), _distances.end(), static_cast<float>(d));
    index = it == _distances.begin() ? 0 : static_cast<size_t>(it - _distances.begin()) - 1;
    // At t = 1 the search runs off the end; this steps back to the last span, so that index + 1
    // stays valid.
    index = std::min(index, _samples.size() - 2);
    const float span = _distances[index + 1] - _distances[index];
    fraction = span > 0 ? Clamp01(static_cast<float>((d - _distances[index]) / span)) : 0;
}

Vec3 SampledCurve::PointAt(double t) const {
    if (_samples.size() < 2) {
        return _samples.empty() ? Vec3(0) : _samples[0];
    }
    size_t i;
    float f;
    Locate(t, i, f);
    return glm::mix(_samples[i], _samples[i + 1], f);
}

std::optional<Vec3> SampledCurve::HeadingAt(double t) const {
    if (_samples.size() < 2) {
        return std::nullopt;
    }
    size_t i;
    float f;
    Locate(t, i, f);
    // Skip spans of no length (repeated control points) to find where the curve heads.
    for (size_t j = i; j + 1 < _samples.size(); ++j) {
        // The chord between two samples, not the spline's tangent, so it is constant within a
        // span.
        const Vec3 d = _samples[j + 1] - _samples[j];
        if (glm::dot(d, d) > 0) {
            return d;
        }
    }
    return std::nullopt;
}

} // namespace engine
