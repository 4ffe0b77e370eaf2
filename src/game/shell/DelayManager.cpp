/*
 * Update counts down two independent slots, one in seconds and one in frames, and a slot is
 * pending exactly while it holds a callback. The Delay methods fill a slot, and both cancelling
 * and firing empty it.
 */
#include "game/shell/DelayManager.h"

#include "game/shell/SingleInstance.h"

namespace BriskTemplate {

engine::Ref<DelayManager> DelayManager::instance;

void DelayManager::OnCreate() {
    ClaimProcessWideInstance(*this, instance);
}

void DelayManager::Delay(float _duration, std::function<void()> _onComplete) {
    duration = _duration;
    onCompleteWithDuration = std::move(_onComplete);
}

// Names the unit outright, because the overloads of Delay differ only in the number's type:
// Delay(2, f) waits two frames, Delay(2.0f, f) two seconds.
void DelayManager::DelayWithDuration(float _duration, std::function<void()> _onComplete) {
    Delay(_duration, std::move(_onComplete));
}

void DelayManager::Delay(int _frameCount, std::function<void()> _onComplete) {
    frameCount = _frameCount;
    onCompleteWithFrameCount = std::move(_onComplete);
}

void DelayManager::DelayWithFrameCount(int _frameCount, std::function<void()> _onComplete) {
    Delay(_frameCount, std::move(_onComplete));
}

void DelayManager::CancelDuration() {
    onCompleteWithDuration = nullptr;
    duration = 0;
}

void DelayManager::CancelFrameCount() {
    onCompleteWithFrameCount = nullptr;
    frameCount = 0;
}

void DelayManager::CancelAll() {
    CancelDuration();
    CancelFrameCount();
}

void DelayManager::Update() {
    // Each slot is emptied before its callback runs, so a callback that asks for a new delay
    // of its own kind keeps it.
    if (onCompleteWithDuration) {
        duration -= world().time.deltaTime();
        if (duration <= 0) {
            std::function<void()> callback = std::move(onCompleteWithDuration);
            CancelDuration();
            callback();
        }
    }
    // Checked after the seconds slot, so a frame delay requested by that slot's callback is
    // already counted down once in this same Update.
    if (onCompleteWithFrameCount) {
        frameCount -= 1;
        // A count of 3 fires on the third Update; 1, 0 and negative counts all fire on the next
        // one.
        if (frameCount <= 0) {
            std::function<void()> callback = std::move(onCompleteWithFrameCount);
            CancelFrameCount();
            callback();
        }
    }
}

} // namespace BriskTemplate
