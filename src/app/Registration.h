// The one place that knows every module: it registers their component types, asset kinds,
// scene settings and frame systems with a run, and hands script input to the input module.
#pragma once

#include "app/Options.h"
#include "app/Script.h"
#include "engine/content/Assets.h"
#include "engine/core/World.h"

namespace app {

/// Makes every component type known to content (once per process; RegisterEverything does it).
void RegisterComponentTypes();
void RegisterEverything(engine::AssetLibrary& library, engine::World& world,
                        const Options& options);
/// One scripted pointer action, fed to the input module as a finger would.
void FeedPointer(engine::World& world, const ScriptAction& action);

} // namespace app
