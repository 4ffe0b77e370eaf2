// `sandart --validate`: every content file is loaded as what it says it is, every template
// and scene is built (without running anything) and every problem is printed.
#pragma once

#include <string>
#include <vector>

namespace app {

/// Prints each problem to stderr; true when there is none.
bool ValidateContent(const std::string& contentDir);
/// The problems, one message each (tests).
std::vector<std::string> ContentProblems(const std::string& contentDir);

} // namespace app
