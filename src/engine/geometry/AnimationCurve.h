// A value over time: keys with tangents, joined by cubic Hermite pieces. Before the first key
// the curve holds the first value, after the last the last value.
//
// Content: a list of keys [time, value] or [time, value, inTangent, outTangent] with times
// increasing; keys without tangents get smooth ones (the slope between their neighbours).
//     "yScale": [[0, 0.05], [0.5, 0.6], [1, 1]]
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Schema.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  ///< slope (value per second) arriving at the key
    float outTangent = 0; ///< slope leaving it
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {}
    /// Keys from (time, value) pairs with smooth tangents.
    static AnimationCurve Smooth(std::span<const Vec2> points);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return _keys; }
    bool empty() const { return _keys.empty(); }

private:
    std::vector<Keyframe> _keys;
};

template <> struct FieldTraits<AnimationCurve> {
    static std::string Name() { return "curve keys [[time, value], ...]"; }
    static void Read(AnimationCurve& out, const Value& v, ReadContext& c);
    static void Remap(AnimationCurve&, CopyContext&) {}
};

} // namespace engine
