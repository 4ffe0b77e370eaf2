#include "game/runner/RunnerRegistration.h"

#include "engine/core/ComponentType.h"

namespace runner {

void RegisterRunnerComponents() {}

} // namespace runner
