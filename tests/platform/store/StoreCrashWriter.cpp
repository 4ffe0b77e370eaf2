// The child of the crash test: opens the save in the directory given as its argument and
// saves forever, each Save setting every key to the next counter value and adding or deleting
// "odd". The test kills it at arbitrary moments.
//
// Committing on the caller, it writes "committed N\n" to stdout after each Save. With the
// argument "writer-thread" its saves are committed by the store's writer thread: it writes
// "saved N\n" once Save has handed N over, and "committed N\n" whenever the writer has
// completed saves up to N; every third save it waits for the writer, so that kills land both
// while saves wait behind a commit and while the writer is idle.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/store/Store.h"
#include "platform/store/SqliteStore.h"

namespace {
constexpr const char* kKeys[] = {"counter", "level", "money", "sound", "vibration"};
// A bound on a run whose parent died without killing it.
constexpr int kMaxCommits = 1000000;

bool Report(const char* what, int value) {
    char line[48];
    const int length = std::snprintf(line, sizeof line, "%s %d\n", what, value);
    return ::write(STDOUT_FILENO, line, static_cast<size_t>(length)) == length;
}
} // namespace

int main(int argc, char** argv) {
    const bool threaded = argc == 3 && std::strcmp(argv[2], "writer-thread") == 0;
    if (argc != 2 && !threaded) {
        std::fprintf(stderr, "usage: store_crash_writer DATA_DIR [writer-thread]\n");
        return 2;
    }
    auto backend = platform::OpenSqliteStore(argv[1]);
    if (!backend) {
        std::fprintf(stderr, "store_crash_writer: %s\n", backend.error().c_str());
        return 3;
    }
    engine::Store store(std::move(*backend), threaded ? engine::StoreWrites::OnWriterThread
                                                      : engine::StoreWrites::OnCaller);
    const int base = store.GetInt("counter", 0); // save k sets the counter to base + k
    int counter = base;
    uint64_t reported = 0;
    for (int i = 0; i < kMaxCommits; ++i) {
        ++counter;
        for (const char* key : kKeys) {
            store.SetInt(key, counter);
        }
        if (counter % 2 == 1) {
            store.SetInt("odd", counter);
        } else {
            store.DeleteKey("odd");
        }
        if (const engine::Status saved = store.Save(); !saved) {
            std::fprintf(stderr, "store_crash_writer: %s\n", saved.error().c_str());
            return 4;
        }
        if (threaded) {
            if (!Report("saved", counter)) {
                return 5;
            }
            if (i % 3 == 2 && !store.Drain()) {
                return 4;
            }
        }
        if (const uint64_t done = store.completed(); done > reported) {
            reported = done;
            if (!Report("committed", base + static_cast<int>(done))) {
                return 5;
            }
        }
    }
    return 0;
}
