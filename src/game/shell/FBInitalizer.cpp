/*
 * Initialises the SDK on the first start and reports an activation once it is ready; when it is
 * already initialised, the activation is reported at once and no callbacks are registered.
 */
#include "game/shell/FBInitalizer.h"

#include "platform/device/SocialSdk.h"

namespace BriskTemplate {

void FBInitalizer::Initialize() {
    platform::SocialSdk& sdk = platform::SocialSdk::Current();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // The SDK may call back after this scene is gone: reach the component through a Ref.
    engine::Ref<FBInitalizer> self(this);
    sdk.Init(
        [self] {
            if (FBInitalizer* live = self.GetLive()) {
                live->InitCallback();
            }
        },
        [self](bool shown) {
            if (FBInitalizer* live = self.GetLive()) {
                live->OnHideGame(shown);
            }
        });
}

void FBInitalizer::InitCallback() {
    platform::SocialSdk& sdk = platform::SocialSdk::Current();
    // The callback alone does not count as success, so the SDK's state is asked again.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
    }
}

void FBInitalizer::OnHideGame(bool isGameShown) {
    // Only the return to the game acts, and it sets normal speed whatever the scale was before.
    if (isGameShown) {
        world().time.SetTimeScale(1);
    }
}

} // namespace BriskTemplate
