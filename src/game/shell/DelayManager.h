// A process-wide service that runs one callback after a number of seconds and one after a
// number of frames. Each kind has one slot: a new request replaces the pending one.
#pragma once

#include <functional>

#include "engine/core/Engine.h"

namespace BriskTemplate {

class DelayManager : public engine::Component {
public:
    static engine::Ref<DelayManager> instance;

    void OnCreate() override;
    void Update() override;

    void Delay(float _duration, std::function<void()> _onComplete);
    void DelayWithDuration(float _duration, std::function<void()> _onComplete);
    void Delay(int _frameCount, std::function<void()> _onComplete);
    void DelayWithFrameCount(int _frameCount, std::function<void()> _onComplete);
    void CancelDuration();
    void CancelFrameCount();
    void CancelAll();

private:
    std::function<void()> onCompleteWithDuration;
    std::function<void()> onCompleteWithFrameCount;
    float duration = 0; // seconds left, scaled game time
    int frameCount = 0; // frames left
};

} // namespace BriskTemplate
