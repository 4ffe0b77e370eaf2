// The social-network SDK the game starts at launch and tells about each activation of the app.
// Only these three operations are the game's; the vendor SDK behind them is a mobile build's
// business, plugged in with SetCurrent.
//
// Callbacks always arrive on the main thread. The default backend has no network: it
// initialises at once (calling the init-complete callback before Init returns), keeps its state
// for the whole process, as a vendor SDK does across scenes, and traces each call as
// "social_sdk" {call}.
#pragma once

#include <functional>

namespace platform {

class SocialSdk {
public:
    using InitComplete = std::function<void()>;
    /// True when the game is shown again, false when the SDK covers it with its own screen.
    using ShownOrHidden = std::function<void(bool shown)>;

    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    /// Starts the SDK; `onInitComplete` runs when it has finished, successfully or not (ask
    /// IsInitialized). `onShownOrHidden` runs whenever the SDK hides or shows the game.
    virtual void Init(InitComplete onInitComplete, ShownOrHidden onShownOrHidden) = 0;
    /// Reports that the app was activated.
    virtual void ActivateApp() = 0;

    /// The SDK: the default backend unless a build or a test set another.
    static SocialSdk& Current();
    /// Replaces the backend (not owned; it must outlive its use); null restores the default.
    static void SetCurrent(SocialSdk* sdk);
};

/// The default backend. Traced calls: "init", "init_complete" {initialized},
/// "activate_app", "shown_or_hidden" {shown}.
class TraceSocialSdk final : public SocialSdk {
public:
    bool IsInitialized() const override { return _initialized; }
    void Init(InitComplete onInitComplete, ShownOrHidden onShownOrHidden) override;
    void ActivateApp() override;

    /// Makes later Init calls fail (the network is down, say), or succeed again.
    void SetInitSucceeds(bool succeeds) { _initSucceeds = succeeds; }
    /// What the vendor SDK does when it covers or uncovers the game: calls the shown-or-hidden
    /// callback given to Init, if any.
    void ShowOrHideGame(bool shown);
    /// Back to a fresh, uninitialised SDK (tests share the default one).
    void Reset();

private:
    bool _initialized = false;
    bool _initSucceeds = true;
    ShownOrHidden _onShownOrHidden;
};

/// The default backend itself, for tests that steer it.
TraceSocialSdk& DefaultSocialSdk();

} // namespace platform
