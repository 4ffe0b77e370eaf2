// Any bytes in the save file (and its -wal) must open without a crash or a hang: the file is
// either used or moved aside, and a Save afterwards works. The first two input bytes say how
// many of the rest go into the main file; the remainder becomes the -wal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Directory() {
    static const fs::path directory =
        fs::temp_directory_path() / ("sandart-store-fuzz-" + std::to_string(::getpid()));
    return directory;
}

void Write(const fs::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SetQuietLog(true);
    const fs::path& directory = Directory();
    fs::remove_all(directory);
    fs::create_directories(directory);
    if (size >= 2) {
        const size_t mainSize = std::min<size_t>((size_t{data[0]} << 8 | data[1]), size - 2);
        Write(directory / "save.sqlite", data + 2, mainSize);
        if (size - 2 > mainSize) {
            Write(directory / "save.sqlite-wal", data + 2 + mainSize, size - 2 - mainSize);
        }
    }
    platform::SqliteStoreOptions options;
    options.busyTimeoutMilliseconds = 0;
    auto backend = platform::OpenSqliteStore(directory, options);
    if (backend) {
        engine::Store store(std::move(*backend));
        store.SetInt("level", store.GetInt("level", 1) + 1);
        (void)store.Save();
    }
    return 0;
}
