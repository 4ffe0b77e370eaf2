// What the save-file tests share: a scratch data directory per test, raw looks at a file that
// bypass the backend, and capture of the diagnostics a test provokes.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sandart_test {

/// A fresh, empty directory for the running test, removed when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

/// Collects the trace's diagnostic lines (and keeps them off stderr) while alive.
class DiagnosticCapture {
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    const std::vector<std::string>& lines() const { return _lines; }

private:
    std::vector<std::string> _lines;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

/// Runs SQL on a file with a plain SQLite connection; fails the test on an error.
void ExecRaw(const std::filesystem::path& file, const std::string& sql);
/// The first column of the first row of `sql` as text ("" when no row).
std::string QueryRaw(const std::filesystem::path& file, const std::string& sql);
/// Every row of the store table, read with a plain connection.
std::map<std::string, long long> ReadRaw(const std::filesystem::path& file);

} // namespace sandart_test
