/*
 * Clamps negative time scales to 0 and records only real changes in the trace.
 */
#include "engine/core/Time.h"

#include "engine/core/Trace.h"

namespace engine {

void Time::SetTimeScale(float scale) {
    if (scale < 0) {
        scale = 0;
    }
    if (scale != _timeScale) {
        trace::Record("time_scale", {{"value", scale}});
    }
    _timeScale = scale;
}

} // namespace engine
