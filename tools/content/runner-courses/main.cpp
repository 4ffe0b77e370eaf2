// Writes the runner's generated content into a content folder:
//     runner_courses <content-dir>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Courses.h"

// Generates the whole set once, then writes each file under the given folder, creating parent
// folders and replacing what is there. Binary mode keeps line ends as generated. It returns 2 for
// wrong arguments and 1 at the first failed file, leaving earlier ones written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: runner_courses <content-dir>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    for (const runner_courses::GeneratedFile& file : runner_courses::Generate()) {
        const std::filesystem::path path = root / file.path;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << file.text;
        if (!out) {
            std::fprintf(stderr, "runner_courses: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
