#include "app/Registration.h"

#include "engine/core/Trace.h"

namespace app {

void RegisterEverything(engine::AssetLibrary& library, engine::World& world, const Options& options) {
    (void)library;
    (void)world;
    (void)options;
}

void FeedPointer(engine::World& world, const ScriptAction& action) {
    (void)world;
    const char* kind = action.kind == ScriptAction::Kind::Down ? "down"
                       : action.kind == ScriptAction::Kind::Move ? "move"
                                                                 : "up";
    engine::trace::Record("pointer", {{"kind", kind},
                                      {"pointer", action.pointer},
                                      {"x", action.position.x},
                                      {"y", action.position.y}});
}

} // namespace app
