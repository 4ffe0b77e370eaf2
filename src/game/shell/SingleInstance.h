// The two ways the template's managers claim their static `instance`.
#pragma once

#include "engine/core/Engine.h"

namespace BriskTemplate {

/// Process-wide managers: the first claims `instance` and survives scene loads; a later copy
/// (a reloaded first scene brings one) destroys itself at once. False for the copy.
template <class T> bool ClaimProcessWideInstance(T& self, engine::Ref<T>& instance) {
    if (instance.IsLive() && instance.Get() != &self) {
        // The scene's buttons may be bound to this copy: they reach the one that lives.
        self.object().HandOverTo(instance->object());
        engine::Destroy(&self);
        return false;
    }
    instance = &self;
    self.world().KeepAcrossLoads(self.object());
    return true;
}

/// Per-scene managers: claim `instance` when none is live; a second one in the same scene
/// leaves it alone and stays.
template <class T> void ClaimSceneInstance(T& self, engine::Ref<T>& instance) {
    if (!instance.IsLive()) {
        instance = &self;
    }
}

} // namespace BriskTemplate
