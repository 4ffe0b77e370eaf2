// Haptic taps: the three kinds the game asks the phone's motor for. The game asks only where
// the player's vibration switch is on; this layer does not look at the switch.
//
// A mobile build replaces the backend with SetCurrent; until then the default backend has no
// motor and records each tap in the trace as "haptic" {kind}.
#pragma once

namespace platform {

class Haptics {
public:
    virtual ~Haptics() = default;

    virtual void Light() = 0;
    /// A firmer tap than Light.
    virtual void Medium() = 0;
    /// The system's "success" pattern.
    virtual void SuccessNotification() = 0;

    /// The device's haptics: the default backend unless a build or a test set another.
    static Haptics& Current();
    /// Replaces the backend (not owned; it must outlive its use); null restores the default.
    static void SetCurrent(Haptics* haptics);
};

/// The default backend: no motor, every tap traced ("light", "medium", "success_notification").
class TraceHaptics final : public Haptics {
public:
    void Light() override;
    void Medium() override;
    void SuccessNotification() override;
};

} // namespace platform
