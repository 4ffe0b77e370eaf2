// Any bytes as a template file: the loader must report, never crash, and never leave objects
// behind after a failed build. Each input is also parsed wrapped in lists nested around the
// depth limit, which must hold whatever is inside.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"

namespace {

struct Fields : engine::Component {
    int count = 0;
    float speed = 1;
    std::string label;
    engine::Vec3 offset{0, 0, 0};
    engine::Color color{1, 1, 1, 1};
    std::vector<engine::Ref<engine::SceneObject>> targets;
    engine::Event onDone;
    static void Describe(engine::Schema<Fields>& s) {
        s.Field("count", &Fields::count).Min(0);
        s.Field("speed", &Fields::speed).Above(0.0f);
        s.Field("label", &Fields::label);
        s.Field("offset", &Fields::offset);
        s.Field("color", &Fields::color);
        s.Field("targets", &Fields::targets);
        s.Field("onDone", &Fields::onDone);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        engine::RegisterComponent<Fields>("Fields");
        engine::SetQuietLog(true);
        return true;
    }();
    (void)registered;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // 56 to 71 levels of lists around the input: on both sides of the limit.
    const size_t depth = engine::kMaxJsonDepth - 8 + size % 16;
    const std::string wrapped =
        std::string(depth, '[') + std::string(text) + std::string(depth, ']');
    const bool parsed = engine::ParseJson(wrapped, "deep.json").ok();
    if (parsed && depth > engine::kMaxJsonDepth) {
        __builtin_trap(); // nesting past the limit got through
    }
    engine::Result<engine::Value> value = engine::ParseJson(text, "fuzz.json");
    if (!value) {
        return 0;
    }
    engine::World world;
    engine::AssetLibrary library("/nonexistent-sandart-content");
    engine::Template t;
    t.path = "fuzz";
    t.root = std::move(*value);
    const size_t before = world.objectCount();
    auto built = engine::BuildTemplate(world, t, {}, library);
    if (built) {
        for (engine::SceneObject* root : *built) {
            world.Awaken(*root);
        }
        world.Frame(1.0f / 60);
    } else if (world.objectCount() != before) {
        __builtin_trap(); // a failed build left objects behind
    }
    return 0;
}
