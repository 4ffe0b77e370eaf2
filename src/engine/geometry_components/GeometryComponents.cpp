#include "engine/geometry/GeometryComponents.h"

#include "engine/geometry/BendBinding.h"
#include "engine/geometry/BendDeformer.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PaintSphere.h"
#include "engine/geometry/PaintableTexture.h"
#include "engine/geometry/Sliceable.h"
#include "engine/geometry/Spline.h"
#include "engine/geometry/SplineFollower.h"

namespace engine {

void RegisterGeometryComponents() {
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<Sliceable>("Sliceable");
    RegisterComponent<BendDeformer>("BendDeformer");
    RegisterComponent<BendBinding>("BendBinding");
    RegisterComponent<PaintableTexture>("PaintableTexture");
    RegisterComponent<PaintSphere>("PaintSphere");
    RegisterComponent<Spline>("Spline");
    RegisterComponent<SplineFollower>("SplineFollower");
}

} // namespace engine
