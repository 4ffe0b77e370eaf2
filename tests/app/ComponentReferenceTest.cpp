// The committed components reference is what the field descriptions print, and every designer
// field has its line of text.
#include "app/Reference.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Registration.h"
#include "engine/devtools/ComponentReference.h"

namespace {

TEST(ComponentReferenceTest, CommittedFileMatchesTheDescriptions) {
    // Built from the source directory, so the test does not depend on the folder it is run from.
    const std::string path = std::string(SANDART_SOURCE_DIR) + "/content/COMPONENTS.md";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::stringstream committed;
    committed << file.rdbuf();
    // Compared inside EXPECT_TRUE so that a failure prints the instruction below instead of both
    // whole texts.
    EXPECT_TRUE(committed.str() == app::ComponentReference())
        << "content/COMPONENTS.md is out of date: run "
           "`sandart --describe-components > content/COMPONENTS.md` and commit it";
}

TEST(ComponentReferenceTest, EveryDesignerFieldSaysWhatItDoes) {
    // Registration comes first, as the check below goes through the registered types.
    app::RegisterComponentTypes();
    const std::vector<std::string> missing =
        engine::UndocumentedFields(engine::ComponentType::Registered());
    // Gathers the names so that one failure lists all the fields still to be described.
    std::string list;
    for (const std::string& field : missing) {
        list += " " + field;
    }
    EXPECT_TRUE(missing.empty()) << "fields without a Doc text in their Describe:" << list;
}

} // namespace
