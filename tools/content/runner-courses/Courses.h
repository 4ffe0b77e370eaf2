// The runner's content, generated: the ten second-part courses ("levels/level-N-2"), the
// prefabs they are built from (the stack item, the gem models, the stations) and their
// materials. The game reads only the JSON this writes; a test (CoursesMatchTest) checks that the
// committed files are what this generator makes. To change a course, edit its table in
// Courses.cpp, then write the files again:
//
//     ninja -C build/debug runner_courses &&
//     build/debug/tools/content/runner-courses/runner_courses content
#pragma once

#include <string>
#include <vector>

namespace runner_courses {

struct GeneratedFile {
    std::string path; ///< relative to the content folder: "levels/level-3-2.json"
    std::string text;
};

/// Every file, in a fixed order, with the same text on every run.
std::vector<GeneratedFile> Generate();

} // namespace runner_courses
