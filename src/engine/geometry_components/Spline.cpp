#include "engine/geometry_components/Spline.h"

#include <algorithm>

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
    const size_t n = _controls.size();
    if (_mode == SplineMode::Bezier) {
        return n < 4 ? 0 : (_closed ? n / 3 : (n - 1) / 3);
    }
    return n < 2 ? 0 : (_closed ? n : n - 1);
}

Vec3 Spline::Evaluate(size_t segment, float t) const {
    const size_t n = _controls.size();
    auto at = [&](ptrdiff_t i) {
        if (_closed) {
            return _controls[static_cast<size_t>(
                (i % static_cast<ptrdiff_t>(n) + static_cast<ptrdiff_t>(n)) %
                static_cast<ptrdiff_t>(n))];
        }
        // Open ends continue the first and last spans straight.
        if (i < 0) {
            return 2.0f * _controls[0] - _controls[1];
        }
        if (i >= static_cast<ptrdiff_t>(n)) {
            return 2.0f * _controls[n - 1] - _controls[n - 2];
        }
        return _controls[static_cast<size_t>(i)];
    };
    const float t2 = t * t, t3 = t2 * t;
    if (_mode == SplineMode::Bezier) {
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

void Spline::Rebuild() {
    _controls = _points;
    if (_controls.empty()) {
        for (int i = 0; i < object().childCount(); ++i) {
            _controls.push_back(object().child(i).transform().localPosition());
        }
    }
    _samples.clear();
    _distances.clear();
    const size_t segments = segmentCount();
    const int steps = std::max(_samplesPerSegment, 1);
    if (segments == 0) {
        if (!_controls.empty()) {
            _samples.push_back(_controls[0]);
            _distances.push_back(0);
        }
    } else {
        for (size_t s = 0; s < segments; ++s) {
            for (int k = s == 0 ? 0 : 1; k <= steps; ++k) {
                _samples.push_back(Evaluate(s, static_cast<float>(k) / static_cast<float>(steps)));
            }
        }
        _distances.push_back(0);
        for (size_t i = 1; i < _samples.size(); ++i) {
            _distances.push_back(_distances.back() + glm::distance(_samples[i - 1], _samples[i]));
        }
    }
    _built = true;
}

void Spline::EnsureBuilt() const {
    if (!_built) {
        const_cast<Spline*>(this)->Rebuild();
    }
}

float Spline::length() const {
    EnsureBuilt();
    return _distances.empty() ? 0 : _distances.back();
}

void Spline::Locate(double t, size_t& index, float& fraction) const {
    const double d = std::clamp(t, 0.0, 1.0) * static_cast<double>(_distances.back());
    auto it = std::upper_bound(_distances.begin(), _distances.end(), static_cast<float>(d));
    index = it == _distances.begin() ? 0 : static_cast<size_t>(it - _distances.begin()) - 1;
    index = std::min(index, _samples.size() - 2);
    const float span = _distances[index + 1] - _distances[index];
    fraction = span > 0 ? Clamp01(static_cast<float>((d - _distances[index]) / span)) : 0;
}

Vec3 Spline::LocalPointAt(double t) const {
    EnsureBuilt();
    if (_samples.size() < 2) {
        return _samples.empty() ? Vec3(0) : _samples[0];
    }
    size_t i;
    float f;
    Locate(t, i, f);
    return glm::mix(_samples[i], _samples[i + 1], f);
}

Vec3 Spline::DirectionAt(double t) const {
    EnsureBuilt();
    if (_samples.size() < 2) {
        return transform().forward();
    }
    size_t i;
    float f;
    Locate(t, i, f);
    // Skip spans of no length (repeated control points) to find where the curve heads.
    for (size_t j = i; j + 1 < _samples.size(); ++j) {
        const Vec3 d = _samples[j + 1] - _samples[j];
        if (glm::dot(d, d) > 0) {
            return glm::normalize(transform().TransformDirection(d));
        }
    }
    return transform().forward();
}

} // namespace engine
