// A new, empty directory under the system's temporary folder that no other test process can
// have: made by mkdtemp, because a process id is no unique name everywhere (under Node, where
// the browser build's tests run, every process has the same one).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

inline std::filesystem::path UniqueDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary directory from " + pattern);
    }
    return pattern;
}

} // namespace testing_support
