// Makes the runner stage's components known to content.
#pragma once

namespace runner {

void RegisterRunnerComponents();

} // namespace runner
