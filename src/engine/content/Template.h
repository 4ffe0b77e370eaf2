// Templates: object trees in content files (scenes are templates too), and instantiating
// them. The file format is described in content/README.md.
//
// Instantiating reads every object, component and designer value of the file (and of the
// templates it nests), resolves its references, validates the values, and only then, if
// nothing was wrong, runs the creation pass. A file with any error creates nothing and
// reports every problem, each naming the file, the object path and the field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/Result.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Template : public Asset {
public:
    static constexpr const char* kAssetKind = "template";
    Value root; ///< the file's value
};

struct InstantiateOptions {
    SceneObject* parent = nullptr;
    /// With a world pose, the template's own root pose is replaced by it.
    bool hasWorldPose = false;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

/// Loads the template at a resource path (null and a diagnostic when it cannot).
Template* LoadTemplate(std::string_view path);

/// Builds a template into the current world. As a child, the template's placement is taken as
/// local; with a world pose, the root is put there. Null (and one diagnostic per problem) when
/// the template has errors: nothing is created then.
SceneObject* Instantiate(const Template& t, const InstantiateOptions& options = {});
SceneObject* Instantiate(const Template& t, SceneObject* parent);
SceneObject* Instantiate(const Template& t, Vec3 position, Quat rotation,
                         SceneObject* parent = nullptr);

/// Builds without running the creation pass and without reporting: the errors come back.
/// (Validation tools and tests.) On success the caller owns the built tree (Awaken or Destroy).
Result<std::vector<SceneObject*>> BuildTemplate(World& world, const Template& t,
                                                const InstantiateOptions& options,
                                                AssetLibrary& library);

} // namespace engine
