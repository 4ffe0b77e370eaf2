/*
 * Gives access to the current SDK backend and implements the default one, which completes Init on
 * the spot and stores the shown-or-hidden callback for ShowOrHideGame to call later.
 */
#include "platform/device/SocialSdk.h"

#include <utility>

#include "engine/core/Trace.h"

namespace platform {
namespace {
SocialSdk* gCurrent = nullptr;

void TraceCall(const char* call) {
    engine::trace::Record("social_sdk", {{"call", call}});
}
} // namespace

TraceSocialSdk& DefaultSocialSdk() {
    static TraceSocialSdk sdk;
    return sdk;
}

SocialSdk& SocialSdk::Current() {
    return gCurrent ? *gCurrent : DefaultSocialSdk();
}

void SocialSdk::SetCurrent(SocialSdk* sdk) {
    gCurrent = sdk;
}

void TraceSocialSdk::Init(InitComplete onInitComplete, ShownOrHidden onShownOrHidden) {
    TraceCall("init");
    _onShownOrHidden = std::move(onShownOrHidden);
    // Success sticks: after one good Init, a later one with SetInitSucceeds(false) still leaves
    // this true.
    _initialized = _initialized || _initSucceeds;
    engine::trace::Record("social_sdk", {{"call", "init_complete"}, {"initialized", _initialized}});
    // Runs last, so the callback already sees the final IsInitialized and may itself call Init.
    if (onInitComplete) {
        onInitComplete();
    }
}

void TraceSocialSdk::ActivateApp() {
    TraceCall("activate_app");
}

void TraceSocialSdk::ShowOrHideGame(bool shown) {
    engine::trace::Record("social_sdk", {{"call", "shown_or_hidden"}, {"shown", shown}});
    if (_onShownOrHidden) {
        // A copy: the callback may call Init again and replace the stored one.
        const ShownOrHidden callback = _onShownOrHidden;
        callback(shown);
    }
}

// Leaves gCurrent alone; a backend set with SetCurrent stays in place.
void TraceSocialSdk::Reset() {
    _initialized = false;
    _initSucceeds = true;
    _onShownOrHidden = nullptr;
}

} // namespace platform
