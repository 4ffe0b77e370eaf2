/*
 * Sends taps to the backend given to SetCurrent, or to a shared tracing one while none is set.
 */
#include "platform/device/Haptics.h"

#include "engine/core/Trace.h"

namespace platform {
namespace {
// Null means the default backend, so Current works before any SetCurrent.
Haptics* gCurrent = nullptr;

Haptics& DefaultHaptics() {
    // Built on first use and kept, so references to it stay valid.
    static TraceHaptics haptics;
    return haptics;
}
} // namespace

Haptics& Haptics::Current() {
    return gCurrent ? *gCurrent : DefaultHaptics();
}

void Haptics::SetCurrent(Haptics* haptics) {
    gCurrent = haptics;
}

void TraceHaptics::Light() {
    engine::trace::Record("haptic", {{"kind", "light"}});
}

void TraceHaptics::Medium() {
    engine::trace::Record("haptic", {{"kind", "medium"}});
}

void TraceHaptics::SuccessNotification() {
    engine::trace::Record("haptic", {{"kind", "success_notification"}});
}

} // namespace platform
