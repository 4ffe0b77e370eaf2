// The child of the crash test: opens the save in the directory given as its argument and
// saves forever, each Save setting every key to the next counter value and adding or deleting
// "odd", then writes "committed N\n" to stdout. The test kills it at arbitrary moments.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/store/Store.h"
#include "platform/store/SqliteStore.h"

namespace {
constexpr const char* kKeys[] = {"counter", "level", "money", "sound", "vibration"};
// A bound on a run whose parent died without killing it.
constexpr int kMaxCommits = 1000000;
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_crash_writer DATA_DIR\n");
        return 2;
    }
    auto backend = platform::OpenSqliteStore(argv[1]);
    if (!backend) {
        std::fprintf(stderr, "store_crash_writer: %s\n", backend.error().c_str());
        return 3;
    }
    engine::Store store(std::move(*backend));
    int counter = store.GetInt("counter", 0);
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
        char line[32];
        const int length = std::snprintf(line, sizeof line, "committed %d\n", counter);
        if (::write(STDOUT_FILENO, line, static_cast<size_t>(length)) != length) {
            return 5;
        }
    }
    return 0;
}
