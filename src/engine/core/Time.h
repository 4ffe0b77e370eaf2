// Game time. Frame durations are scaled by timeScale; physics steps of fixedDeltaTime run on
// the scaled clock, so none run at time scale 0. Inside a physics step deltaTime() is the step.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    /// Seconds of this frame, scaled (the step length while in a physics step).
    float deltaTime() const { return _inPhysicsStep ? fixedDeltaTime : _deltaTime; }
    float unscaledDeltaTime() const { return _unscaledDeltaTime; }
    float timeScale() const { return _timeScale; }
    /// Changes the scale from the next frame's duration on; recorded in the trace.
    void SetTimeScale(float scale);

    /// Scaled seconds since start (the physics clock while in a physics step).
    double time() const { return _inPhysicsStep ? _fixedTime : _time; }
    double unscaledTime() const { return _unscaledTime; }
    /// Scaled seconds of all physics steps run so far.
    double fixedTime() const { return _fixedTime; }
    uint64_t frameCount() const { return _frameCount; }
    uint64_t physicsStepCount() const { return _physicsStepCount; }
    bool inPhysicsStep() const { return _inPhysicsStep; }

    /// Frames per second the host aims at (a host setting the game may change).
    int targetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

    static constexpr float fixedDeltaTime = 0.02f;
    /// More steps than this in one frame are dropped, so a long stall cannot spiral.
    static constexpr int kMaxStepsPerFrame = 8;

private:
    friend class World;
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    float _timeScale = 1;
    double _time = 0;
    double _unscaledTime = 0;
    double _fixedTime = 0;
    double _stepAccumulator = 0;
    uint64_t _frameCount = 0;
    uint64_t _physicsStepCount = 0;
    bool _inPhysicsStep = false;
    int _targetFrameRate = 60;
};

} // namespace engine
