// The runner's content is generated (tools/content/runner-courses): what is committed must be
// exactly what the generator makes, with no file of its kinds left over from an older version.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Courses.h"

namespace {

// Points into the source tree through a path set by the build, so the committed files themselves
// are compared.
const std::filesystem::path kContent = std::filesystem::path(SANDART_SOURCE_DIR) / "content";

std::string ReadContent(const std::string& path) {
    // Binary mode keeps line endings as they are, so the comparison is byte for byte. A file that
    // cannot be opened reads as empty text and so shows up as a difference.
    std::ifstream in(kContent / path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CoursesMatchTest, CommittedFilesAreWhatTheGeneratorMakes) {
    const auto files = runner_courses::Generate();
    ASSERT_FALSE(files.empty());
    for (const runner_courses::GeneratedFile& file : files) {
        EXPECT_EQ(ReadContent(file.path), file.text)
            << "content/" << file.path << " differs from the generator's output; run "
            << "runner_courses <content-dir> after editing tools/content/runner-courses";
    }
}

TEST(CoursesMatchTest, NoGeneratedKindOfFileIsLeftOver) {
    std::set<std::string> generated;
    for (const runner_courses::GeneratedFile& file : runner_courses::Generate()) {
        generated.insert(file.path);
    }
    // Second-part levels, runner prefabs and runner materials.
    auto generatedKind = [](const std::string& path) {
        const auto starts = [&path](const char* prefix) { return path.rfind(prefix, 0) == 0; };
        // "levels/level-N-2.json"; "levels/level-2.json" is a sand-art level.
        const std::string prefix = "levels/level-";
        // For "levels/level-12-2.json" the scan starts at 13, passes "12" and stops at 15, where
        // "-2.json" remains.
        size_t digits = prefix.size();
        while (starts(prefix.c_str()) && digits < path.size() &&
               std::isdigit(static_cast<unsigned char>(path[digits]))) {
            ++digits;
        }
        // At least one digit is required. The test also guards the compare, which would throw for
        // a path shorter than the prefix, because `digits` would then lie past its end.
        const bool course =
            digits > prefix.size() && path.compare(digits, std::string::npos, "-2.json") == 0;
        return course || starts("prefabs/runner/") || starts("materials/runner-");
    };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kContent)) {
        // Forward slashes on every platform, to match the prefixes above and the generator's
        // paths.
        const std::string path = std::filesystem::relative(entry.path(), kContent).generic_string();
        if (generatedKind(path)) {
            EXPECT_TRUE(generated.count(path)) << "content/" << path << " is not generated";
        }
    }
}

} // namespace
