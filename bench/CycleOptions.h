// The options of a benchmark's headless autoplay cycle: one cycle from a level, the project's
// content, a fresh save folder of its own under the temporary directory.
#pragma once

#include <filesystem>
#include <string>

#include "app/Options.h"

namespace bench {

/// `tag` names the benchmark in the save folder's name, so benchmarks never share a save.
inline app::Options CycleOptions(int level, const std::string& tag) {
    namespace fs = std::filesystem;
    const fs::path data =
        fs::temp_directory_path() / ("sandart-bench-" + tag + "-" + std::to_string(level));
    fs::remove_all(data);
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.cycles = 1;
    options.level = level;
    options.contentDir = std::string(SANDART_SOURCE_DIR) + "/content";
    options.dataDir = data.string();
    return options;
}

} // namespace bench
