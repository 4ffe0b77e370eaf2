// Easing curves: how a tween's progress (0 at its start, 1 at its end) maps to the fraction of
// the way its value has travelled. Tweens that name no curve use OutQuad.
//
// The back curves overshoot: InBack first pulls back below 0, OutBack runs past 1 and settles,
// both by the classic overshoot constant kBackOvershoot (about 10 % of the distance).
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    InQuad,
    OutQuad,
    InCubic,
    OutCubic,
    InBack,
    OutBack,
};

/// The curve used when none is named.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// How far the back curves swing past their ends.
inline constexpr float kBackOvershoot = 1.70158f;

/// Fraction of the way travelled at progress `t` (0..1, clamped); exactly 0 at 0 and 1 at 1.
/// Inline: every tween evaluates its curve every frame.
inline float EaseValue(Ease ease, float t) {
    // The ends are pinned: in floats cos(pi/2) is not 0 and the back curves' terms do not
    // cancel exactly, and a tween must land on its target.
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * 1.57079632679489662f); // t * pi / 2
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::InBack:
        return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
    }
    }
    return t;
}

} // namespace engine
