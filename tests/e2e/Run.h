// Runs the sandart executable and collects what it printed and traced.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string output; ///< stdout and stderr together
    std::string trace;
};

/// A fresh data directory and trace path per call.
inline std::filesystem::path Scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sandart-e2e-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// `arguments` are appended to the executable; the trace goes to <scratch>/trace.jsonl.
/// `prefix` goes before the executable (to run it as another user, say).
inline RunResult Run(const std::string& arguments, const std::filesystem::path& scratch,
                     const std::string& prefix = "") {
    const std::filesystem::path trace = scratch / "trace.jsonl";
    std::filesystem::remove(trace);
    // A run that names its own trace keeps it.
    const std::string ownTrace =
        arguments.find("--trace ") == std::string::npos ? " --trace " + trace.string() : "";
    const std::string command =
        prefix + std::string(SANDART_EXE) + ownTrace + " " + arguments + " 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.trace = ReadFile(trace);
    return result;
}

} // namespace e2e
