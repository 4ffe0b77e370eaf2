/*
 * Builds, combines and measures rotations, directions and angles, and reads hex colours. Much of
 * the code handles degenerate input: near-zero lengths and parallel or opposite directions get
 * their own branches, because a division or cross product gives no usable direction there.
 * EulerToQuat and QuatToEuler must keep the same axis order, and WrapDegrees supplies the [0, 360)
 * range that QuatToEuler and DeltaAngle build on.
 */
#include "engine/math/Math.h"

#include <cmath>
#include <cstring>

namespace engine {

Quat AngleAxis(float degrees, Vec3 axis) {
    const float length = glm::length(axis);
    if (length < 1e-12f) {
        return IdentityRotation();
    }
    return glm::angleAxis(degrees * kDegToRad, axis / length);
}

Quat EulerToQuat(Vec3 degrees) {
    // Z is applied first, so it sits rightmost.
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) *
           AngleAxis(degrees.z, kForward);
}

float WrapDegrees(float degrees) {
    // fmod keeps the sign of its input: -90 stays -90 and then becomes 270, while 725 gives 5.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) {
        wrapped += 360.0f;
    }
    // fmod of a tiny negative number can land exactly on 360 after the addition.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

Vec3 QuatToEuler(Quat q) {
    // With R = Ry * Rx * Rz: m[row][col]; m12 = -sin x, m02/m22 give y, m10/m11 give z.
    const Mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float m12 = m[2][1];
    // Rounding can push the element just past 1, where asin returns NaN.
    const float sinX = Clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    // Within about 0.06 degrees of vertical, cos x nearly vanishes and with it both arguments of
    // each atan2 below, so y and z could not be told apart.
    if (std::fabs(sinX) < 0.9999995f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: Z and Y turn about the same axis; put it all in Y.
        z = 0;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(x * kRadToDeg), WrapDegrees(y * kRadToDeg), WrapDegrees(z * kRadToDeg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const float length = glm::length(forward);
    if (length < 1e-12f) {
        return IdentityRotation();
    }
    const Vec3 f = forward / length;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: any right will do; take one that is stable.
        r = glm::cross(std::fabs(f.x) < 0.9f ? kRight : kForward, f);
        // This leaves the part of the chosen axis perpendicular to f: looking straight up, r stays
        // +x.
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    Mat3 basis;
    basis[0] = r;
    basis[1] = u;
    basis[2] = f;
    return glm::normalize(glm::quat_cast(basis));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    const float lf = glm::length(from);
    const float lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) {
        return IdentityRotation();
    }
    const Vec3 a = from / lf;
    const Vec3 b = to / lt;
    const float d = glm::dot(a, b);
    if (d > 0.999999f) {
        return IdentityRotation();
    }
    // For opposite directions both 1 + d and the cross product vanish, so a half turn about some
    // perpendicular axis is used; kUp steps in when a lies along x.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(kRight, a);
        if (glm::length(axis) < 1e-6f) {
            axis = glm::cross(kUp, a);
        }
        return AngleAxis(180.0f, axis);
    }
    // 1 + cos and the cross product of length sin are the half-angle quaternion up to scale: at 90
    // degrees (1, length 1) normalises to 0.707 each, which is cos and sin of 45.
    return glm::normalize(Quat(1.0f + d, glm::cross(a, b)));
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping one when the dot is negative picks the shorter arc.
    if (glm::dot(a, b) < 0) {
        b = -b;
    }
    return glm::normalize(glm::slerp(a, b, t));
}

Vec3 SlerpVector(Vec3 a, Vec3 b, float t) {
    t = Clamp01(t);
    const float la = glm::length(a);
    const float lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) {
        return a + (b - a) * t;
    }
    const Vec3 na = a / la;
    const Vec3 nb = b / lb;
    const float d = Clamp(glm::dot(na, nb), -1.0f, 1.0f);
    const float angle = std::acos(d);
    const float magnitude = la + (lb - la) * t;
    if (angle < 1e-5f) {
        return glm::normalize(na + (nb - na) * t) * magnitude;
    }
    Vec3 axis = glm::cross(na, nb);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: turn about any perpendicular.
        axis = glm::cross(std::fabs(na.x) < 0.9f ? kRight : kUp, na);
    }
    const Quat turn = glm::angleAxis(angle * t, glm::normalize(axis));
    return (turn * na) * magnitude;
}

float AngleBetween(Quat a, Quat b) {
    // The dot is the cosine of half the angle, hence the doubling; fabs treats q and -q as equal,
    // which keeps the result within 0 to 180.
    const float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.0f * std::acos(Clamp(d, 0.0f, 1.0f)) * kRadToDeg;
}

float AngleBetween(Vec3 a, Vec3 b) {
    const float denominator = glm::length(a) * glm::length(b);
    if (denominator < 1e-15f) {
        return 0;
    }
    return std::acos(Clamp(glm::dot(a, b) / denominator, -1.0f, 1.0f)) * kRadToDeg;
}

float InverseLerp(float a, float b, float v) {
    if (a == b) {
        return 0;
    }
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) {
        return target;
    }
    return current + (target > current ? maxStep : -maxStep);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxStep) {
    const Vec3 d = target - current;
    const float distance = glm::length(d);
    // The zero test matters for a negative maxStep, which fails the first test and would divide by
    // zero.
    if (distance <= maxStep || distance == 0.0f) {
        return target;
    }
    return current + d / distance * maxStep;
}

float DeltaAngle(float fromDegrees, float toDegrees) {
    float d = WrapDegrees(toDegrees - fromDegrees);
    // From 10 to 350 wraps to 340 and becomes -20; exactly 180 stays positive.
    if (d > 180.0f) {
        d -= 360.0f;
    }
    return d;
}

bool ApproxEqual(Vec3 a, Vec3 b) {
    return glm::length(a - b) < kVectorEpsilon;
}
bool ApproxEqual(Vec2 a, Vec2 b) {
    return glm::length(a - b) < kVectorEpsilon;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace

bool ParseHexColor(const char* text, Color& out) {
    if (text == nullptr || text[0] != '#') {
        return false;
    }
    const size_t length = std::strlen(text + 1);
    if (length != 6 && length != 8) {
        return false;
    }
    // Alpha starts at 1 and stays so for six digits: #FF8000 gives 1, 0.502, 0, 1.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < length / 2; ++i) {
        const int hi = HexDigit(text[1 + 2 * i]);
        const int lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

} // namespace engine
