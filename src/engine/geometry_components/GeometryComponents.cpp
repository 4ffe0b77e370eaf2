/*
 * Registers the module's component types, each under the name that content gives as its "type".
 */
#include "engine/geometry_components/GeometryComponents.h"

#include "engine/geometry_components/BendBinding.h"
#include "engine/geometry_components/BendDeformer.h"
#include "engine/geometry_components/PaintSphere.h"
#include "engine/geometry_components/PaintableTexture.h"
#include "engine/geometry_components/Sliceable.h"
#include "engine/geometry_components/Spline.h"
#include "engine/geometry_components/SplineFollower.h"
#include "engine/render/MeshFilter.h"

namespace engine {

// The strings must match what content writes, so changing one breaks content that uses the old
// name. A new component type of this module needs its include above and a line here.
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
