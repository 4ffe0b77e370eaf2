// The six planes of a view's clip volume, for leaving out draws that cannot touch the screen. A
// software GL pays for every vertex it is handed, off screen or not, so the runner's course,
// which reaches far beyond the view, costs less when its out-of-view parts are never sent.
//
// The test is conservative: a box is only out when it lies wholly on the outer side of one
// plane, so anything that straddles an edge (or a corner) is kept and the GL clips it as before.
#pragma once

#include <array>

#include "engine/geometry/Mesh.h"
#include "engine/math/Math.h"

namespace engine {

class Frustum {
public:
    Frustum() = default;
    /// From a world-to-clip matrix (projection * view), OpenGL clip space.
    explicit Frustum(const Mat4& viewProjection) {
        const Mat4& m = viewProjection;
        const auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vec4 w = row(3);
        _planes = {w + row(0), w - row(0), w + row(1), w - row(1), w + row(2), w - row(2)};
    }

    /// Whether any of a box with this centre and these half sizes may be inside.
    bool MayContain(Vec3 center, Vec3 extents) const {
        for (const Vec4& p : _planes) {
            const Vec3 n(p);
            // The box's corner farthest along the plane's inner side.
            const float reach = glm::dot(glm::abs(n), extents);
            if (glm::dot(n, center) + p.w + reach < 0) {
                return false;
            }
        }
        return true;
    }

    /// The world box of `local` carried by `model` (an affine transform): its centre and half
    /// sizes, as tight as the eight transformed corners' box, for the cost of one matrix.
    static void WorldBox(const Bounds& local, const Mat4& model, Vec3& center, Vec3& extents) {
        const Vec3 c = local.center();
        const Vec3 e = local.extents();
        center = Vec3(model * Vec4(c, 1));
        const Mat3 a(Vec3(glm::abs(model[0])), Vec3(glm::abs(model[1])), Vec3(glm::abs(model[2])));
        extents = a * e;
    }

private:
    // All-pass planes until one is given (every box inside).
    std::array<Vec4, 6> _planes{Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1),
                                Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1), Vec4(0, 0, 0, 1)};
};

} // namespace engine
