#include "GeometryScenes.h"

#include <cmath>

#include "engine/geometry/Primitives.h"

namespace scenes {

using namespace engine;

Mesh SlicerMesh() {
    return MakeTorus({2, 0.6f, 100, 100});
}

Plane SlicerPlane() {
    return {{0, 1, 0}, 0};
}

PainterScene Painter() {
    PainterScene s;
    s.floor = MakePlane({{10, 10}});
    // pi r^2 = 1 % of 100 square units.
    s.brush = {{0.3f, 0, -1.2f}, std::sqrt(1.0f / 3.14159265f), {0.95f, 0.33f, 0.31f, 1}, 1};
    return s;
}

BendScene Bend() {
    BendScene s;
    s.sheet = MakePlane({{1, 4}, {99, 99}});
    // Stand it up: its length along y, from 0 to 4.
    Mesh upright;
    upright.Append(s.sheet, glm::translate(Mat4(1), Vec3(0, 2, 0)) *
                                glm::mat4_cast(EulerToQuat({90, 0, 0})));
    s.sheet = std::move(upright);
    return s;
}

} // namespace scenes
