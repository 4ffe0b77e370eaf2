// One copy of the game per data directory. Two copies writing one save would each overwrite
// the other's progress (the last writer wins), so the host takes an exclusive lock on the
// directory for its whole run and a second copy is refused.
//
// The lock is the system's advisory lock (flock) on the directory itself: no lock file is left
// behind, and a killed process lets go of it at once.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class DataDirectoryLock {
public:
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    struct Outcome {
        std::unique_ptr<DataDirectoryLock> lock; ///< null when not taken
        /// Another process holds it: the run must not go on with this directory.
        bool heldElsewhere = false;
        std::string message; ///< why it was not taken
    };
    /// Creates the directory when missing and locks it without waiting.
    static Outcome Take(const std::filesystem::path& directory);

    /// Adopts a descriptor of the directory that already holds the lock.
    explicit DataDirectoryLock(int lockedFd) : _fd(lockedFd) {}

private:
    int _fd = -1;
};

} // namespace platform
