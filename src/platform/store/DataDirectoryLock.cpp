/*
 * Takes an exclusive lock on the data directory and ties it to an object's lifetime: Take creates,
 * opens and locks the directory, and the destructor closes the descriptor.
 */
#include "platform/store/DataDirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

DataDirectoryLock::~DataDirectoryLock() {
    if (_fd >= 0) {
        ::close(_fd); // releases the lock
    }
}

DataDirectoryLock::Outcome DataDirectoryLock::Take(const std::filesystem::path& directory) {
    Outcome outcome;
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        outcome.message =
            "cannot create the data directory " + directory.string() + ": " + ec.message();
        return outcome;
    }
    // The lock lives as long as any copy of this open descriptor, so O_CLOEXEC keeps a launched
    // program from inheriting it and holding the lock on.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        outcome.message =
            "cannot open the data directory " + directory.string() + ": " + std::strerror(errno);
        return outcome;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        const int why = errno;
        ::close(fd);
        // With LOCK_NB, EWOULDBLOCK means that someone else has the lock; other errors are real
        // failures.
        outcome.heldElsewhere = why == EWOULDBLOCK;
        outcome.message = outcome.heldElsewhere
                              ? "the data directory " + directory.string() +
                                    " is in use by another copy of the game"
                              : "cannot lock the data directory " + directory.string() + ": " +
                                    std::strerror(why);
        return outcome;
    }
    outcome.lock = std::make_unique<DataDirectoryLock>(fd);
    return outcome;
}

} // namespace platform
