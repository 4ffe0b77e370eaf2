#include "engine/geometry/Bend.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr int kSteps = 512;

/// Turn, sag and rise of the arc at one height of the region.
struct Arc {
    float c, s, sag, rise;
};

/// The vertex loop, with the spine and lean axes fixed at compile time so that the point
/// stays in registers.
struct Loop {
    Mat4 to;
    float bottom, top, k;
    bool limited;
    float stepsPerUnit;
    const Arc* table;
    bool withNormals;

    template <int S>
    void Run(std::span<const Vec3> points, std::span<const Vec3> normals, std::span<Vec3> outPoints,
             std::span<Vec3> outNormals, size_t n) const {
        constexpr int W = (S + 2) % 3;
        // Locals only: the output floats could alias any float member, which would then be
        // reloaded after every store.
        const float bottom = this->bottom, top = this->top, k = this->k;
        const float stepsPerUnit = this->stepsPerUnit;
        const bool limited = this->limited, withNormals = this->withNormals;
        const Arc* const table = this->table;
        // Only two coordinates change in the deformer's space, so a vertex moves by those two
        // changes along two fixed mesh-space directions; no full round trip per vertex.
        const Mat3 linear(to);
        const Mat3 back = glm::inverse(linear);
        const Vec3 rowS(linear[0][S], linear[1][S], linear[2][S]);
        const Vec3 rowW(linear[0][W], linear[1][W], linear[2][W]);
        const float offsetS = to[3][S], offsetW = to[3][W];
        const Vec3 stepS = back[S], stepW = back[W];
        // Normals go by the inverse transpose and come back by the transpose, whose columns
        // are the rows of the transform.
        const Mat3 normalTo = glm::transpose(back);
        const Vec3 nRowS(normalTo[0][S], normalTo[1][S], normalTo[2][S]);
        const Vec3 nRowW(normalTo[0][W], normalTo[1][W], normalTo[2][W]);
        const Vec3 nStepS = rowS, nStepW = rowW;
        // A transform that scales evenly keeps unit normals unit: no square root needed.
        const float l0 = glm::dot(linear[0], linear[0]), l1 = glm::dot(linear[1], linear[1]),
                    l2 = glm::dot(linear[2], linear[2]);
        const bool even = std::abs(glm::dot(linear[0], linear[1])) <= 1e-6f * l0 &&
                          std::abs(glm::dot(linear[0], linear[2])) <= 1e-6f * l0 &&
                          std::abs(glm::dot(linear[1], linear[2])) <= 1e-6f * l1 &&
                          std::abs(l0 - l1) <= 1e-6f * l0 && std::abs(l0 - l2) <= 1e-6f * l0;
        for (size_t i = 0; i < n; ++i) {
            const Vec3 v = points[i];
            const float along = glm::dot(rowS, v) + offsetS;
            const float across = glm::dot(rowW, v) + offsetW;
            if (along <= bottom) {
                // Below the bent region nothing moves.
                outPoints[i] = v;
                if (withNormals) {
                    outNormals[i] = normals[i];
                }
                continue;
            }
            Arc arc;
            float extra = 0;
            if (limited) {
                const float u = std::min(along, top) - bottom;
                extra = std::max(along - top, 0.0f);
                const float f = u * stepsPerUnit;
                const int j = std::min(static_cast<int>(f), kSteps - 1);
                const float t = f - static_cast<float>(j);
                const Arc& lo = table[j];
                const Arc& hi = table[j + 1];
                arc = {lo.c + (hi.c - lo.c) * t, lo.s + (hi.s - lo.s) * t,
                       lo.sag + (hi.sag - lo.sag) * t, lo.rise + (hi.rise - lo.rise) * t};
            } else {
                // Round the arc of radius 1/k, written so that a slight bend loses no precision:
                // (1 - cos a) / k = 2 sin^2(a / 2) / k, and sin(a) / k tends to u.
                const float u = along - bottom;
                const float a = k * u;
                const float half = std::sin(0.5f * a);
                arc = {std::cos(a), std::sin(a),
                       std::abs(a) < 1e-4f ? 0.5f * a * u : 2 * half * half / k,
                       std::abs(a) < 1e-4f ? u : std::sin(a) / k};
            }
            const float newW = across * arc.c - arc.sag - extra * arc.s;
            const float newS = bottom + across * arc.s + arc.rise + extra * arc.c;
            outPoints[i] = v + (newW - across) * stepW + (newS - along) * stepS;
            if (withNormals) {
                const Vec3 nv = normals[i];
                const float qw = glm::dot(nRowW, nv), qs = glm::dot(nRowS, nv);
                const float rw = qw * arc.c - qs * arc.s;
                const float rs = qw * arc.s + qs * arc.c;
                Vec3 out = nv + (rw - qw) * nStepW + (rs - qs) * nStepS;
                if (!even) {
                    const float len2 = glm::dot(out, out);
                    out = len2 > 0 ? out * (1 / std::sqrt(len2)) : nv;
                }
                outNormals[i] = out;
            }
        }
    }
};

} // namespace

void BendPoints(const BendSettings& settings, const Mat4& meshToDeformer,
                std::span<const Vec3> points, std::span<const Vec3> normals,
                std::span<Vec3> outPoints, std::span<Vec3> outNormals) {
    const size_t n = std::min(points.size(), outPoints.size());
    const bool withNormals = normals.size() >= n && outNormals.size() >= n;
    const float theta = settings.factor * settings.angle * kDegToRad;
    const float length = settings.topLimit - settings.bottomLimit;
    // No bend at all (or a region of no length): the mesh as it rests, exactly.
    if (std::abs(theta) < 1e-7f || length <= 1e-7f) {
        std::copy_n(points.begin(), n, outPoints.begin());
        if (withNormals) {
            std::copy_n(normals.begin(), n, outNormals.begin());
        }
        return;
    }
    const float k = theta / length; // radians per unit of spine
    const float bottom = settings.bottomLimit, top = settings.topLimit;
    const bool limited = settings.limitMode == BendLimitMode::Limited;
    const float cosEnd = std::cos(theta), sinEnd = std::sin(theta);

    // Along the limited region every turn, sag and rise is a function of the height alone:
    // sampled once per call here (exactly, in double) and interpolated per vertex, which
    // keeps trigonometry out of the vertex loop. Unlimited bends have no top to sample to.
    std::array<Arc, kSteps + 1> table;
    if (limited) {
        for (int i = 0; i <= kSteps; ++i) {
            const double u = static_cast<double>(length) * i / kSteps;
            const double a = static_cast<double>(k) * u;
            table[static_cast<size_t>(i)] = {
                static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)),
                static_cast<float>((1 - std::cos(a)) / k), static_cast<float>(std::sin(a) / k)};
        }
        table[kSteps].c = cosEnd;
        table[kSteps].s = sinEnd;
    }
    const float stepsPerUnit = kSteps / length;

    Loop loop{meshToDeformer, bottom, top, k, limited, stepsPerUnit, table.data(), withNormals};
    switch (settings.axis) {
    case BendAxis::X:
        loop.Run<0>(points, normals, outPoints, outNormals, n);
        break;
    case BendAxis::Y:
        loop.Run<1>(points, normals, outPoints, outNormals, n);
        break;
    case BendAxis::Z:
        loop.Run<2>(points, normals, outPoints, outNormals, n);
        break;
    }
}

} // namespace engine
