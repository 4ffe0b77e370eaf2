// Maths shared by every module: the vector, quaternion and colour types, the engine's Euler
// convention and the small helpers the game's components lean on.
//
// Coordinates are left-handed with y up and +z forward; +x is right for an unrotated camera.
// The numbers are those of ordinary vector algebra (a positive turn about +y takes +z toward
// +x); only the renderer's projection has to know about handedness.
//
// Euler angles are in degrees and are applied Z first, then X, then Y, about the parent's axes.
// Reading gives each angle in [0, 360), from one fixed decomposition, so reading, changing
// one angle and writing back keeps the other two.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Mat3 = glm::mat3;

/// Red, green, blue, alpha, each 0..1.
using Color = glm::vec4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
/// Vectors closer than this are equal (the engine's ==).
inline constexpr float kVectorEpsilon = 0.00001f;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};

/// The identity rotation, spelled once.
inline Quat IdentityRotation() {
    return Quat(1, 0, 0, 0);
}

/// Rotation from Euler degrees in the engine order (Z, then X, then Y).
Quat EulerToQuat(Vec3 degrees);
/// Euler degrees of a rotation, each in [0, 360).
Vec3 QuatToEuler(Quat rotation);

/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation whose +z looks along `forward` and whose +y is as close to `up` as possible.
/// A zero forward gives identity.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
/// Rotation turning direction `from` onto direction `to` the shortest way.
Quat FromToRotation(Vec3 from, Vec3 to);
/// Spherical interpolation, the shorter way round, t clamped to 0..1.
Quat Slerp(Quat a, Quat b, float t);
/// Spherical interpolation of directions (magnitudes interpolate linearly), t clamped to 0..1.
Vec3 SlerpVector(Vec3 a, Vec3 b, float t);
/// Angle between two rotations in degrees.
float AngleBetween(Quat a, Quat b);
/// Angle between two directions in degrees (0 when either is zero).
float AngleBetween(Vec3 a, Vec3 b);

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Color Lerp(Color a, Color b, float t) {
    return a + (b - a) * Clamp01(t);
}
/// Where v lies between a and b, 0..1 (0 when a == b).
float InverseLerp(float a, float b, float v);
/// Moves `current` toward `target` by at most `maxStep`.
float MoveTowards(float current, float target, float maxStep);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxStep);
/// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float fromDegrees, float toDegrees);
/// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);

/// The engine's vector equality: closer than kVectorEpsilon.
bool ApproxEqual(Vec3 a, Vec3 b);
bool ApproxEqual(Vec2 a, Vec2 b);

/// "#RRGGBB" or "#RRGGBBAA" to a colour; false (and `out` untouched) when malformed.
bool ParseHexColor(const char* text, Color& out);

} // namespace engine
