/*
 * Builds value curves from points or content and samples them at a time. Smooth and the content
 * reader both collect their keys first and work out slopes in a second pass, because a slope needs
 * the key on either side. Evaluate then searches the finished keys, which only works when their
 * times are in order: the reader enforces this with an error, while callers of Smooth, Linear and
 * the key list constructor must supply it.
 */
#include "engine/geometry/AnimationCurve.h"

#include <algorithm>

namespace engine {

namespace {

/// Slope between the neighbours of each key; the ends take their one span's slope.
void SmoothTangents(std::vector<Keyframe>& keys, const std::vector<bool>& given) {
    const size_t n = keys.size();
    for (size_t i = 0; i < n; ++i) {
        // Keys with their own tangents keep them. A lone key has no neighbour to measure a slope
        // to and keeps the 0 it was made with.
        if (given[i] || n < 2) {
            continue;
        }
        // For keys (0, 0), (1, 2), (2, 2) the slopes come out as 2, 1 and 0: the middle one is (2
        // - 0) / (2 - 0).
        const Keyframe& a = keys[i == 0 ? 0 : i - 1];
        const Keyframe& b = keys[i + 1 == n ? n - 1 : i + 1];
        const float dt = b.time - a.time;
        const float slope = dt > 0 ? (b.value - a.value) / dt : 0;
        keys[i].inTangent = keys[i].outTangent = slope;
    }
}

} // namespace

AnimationCurve AnimationCurve::Smooth(std::span<const Vec2> points) {
    std::vector<Keyframe> keys;
    for (const Vec2& p : points) {
        keys.push_back({p.x, p.y, 0, 0});
    }
    SmoothTangents(keys, std::vector<bool>(keys.size(), false));
    return AnimationCurve(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 > t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) {
        return 0;
    }
    if (time <= _keys.front().time) {
        return _keys.front().value;
    }
    if (time >= _keys.back().time) {
        return _keys.back().value;
    }
    // The two clamps above take the times at and beyond the ends, so the search lands after the
    // first key and both it - 1 and it exist.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    const float dt = b.time - a.time;
    if (dt <= 0) {
        return b.value;
    }
    // Linear(0, 0, 2, 4) at time 1 has s = 0.5 and slope 2: 0 + 0.5 + 2 - 0.5 = 2, on the straight
    // line.
    const float s = (time - a.time) / dt, s2 = s * s, s3 = s2 * s;
    // Hermite basis; tangents are per second, so they scale by the span.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * dt * b.inTangent;
}

void FieldTraits<AnimationCurve>::Read(AnimationCurve& out, const Value& v, ReadContext& c) {
    const Value* list = &v;
    if (v.IsObject()) {
        list = v.Find("keys");
        if (!list) {
            c.Error("expected {\"keys\": [...]} or a list of keys");
            return;
        }
    }
    if (!list->IsArray()) {
        c.Error("expected a list of keys [time, value(, inTangent, outTangent)], got " +
                list->Describe());
        return;
    }
    std::vector<Keyframe> keys;
    std::vector<bool> given;
    for (size_t i = 0; i < list->items().size(); ++i) {
        ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
        const Value& k = list->items()[i];
        const bool shaped = k.IsArray() && (k.items().size() == 2 || k.items().size() == 4) &&
                            std::all_of(k.items().begin(), k.items().end(),
                                        [](const Value& x) { return x.IsNumber(); });
        if (!shaped) {
            c.Error("expected [time, value] or [time, value, inTangent, outTangent], got " +
                    k.Describe());
            return;
        }
        Keyframe key{static_cast<float>(k.items()[0].AsNumber()),
                     static_cast<float>(k.items()[1].AsNumber())};
        if (k.items().size() == 4) {
            key.inTangent = static_cast<float>(k.items()[2].AsNumber());
            key.outTangent = static_cast<float>(k.items()[3].AsNumber());
        }
        // Equal times are refused too, so each span has a length above 0.
        if (!keys.empty() && key.time <= keys.back().time) {
            c.Error("key times must increase");
            return;
        }
        keys.push_back(key);
        given.push_back(k.items().size() == 4);
    }
    SmoothTangents(keys, given);
    // Assigned only here, so a read that fails leaves the curve as it was.
    out = AnimationCurve(std::move(keys));
}

} // namespace engine
