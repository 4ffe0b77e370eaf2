/*
 * Describes a small sample component to the schema and checks the Markdown reference generated
 * from it. Weather's fields differ in type, default and limits, so that their rows cover different
 * ways of filling a cell; DescribeComponents writes the text and RowOf cuts out one row to
 * compare. Both tests set the type's name before they ask for output, because the headings and
 * field names are built from it, and so either test can run alone.
 */
#include "engine/devtools/ComponentReference.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {

// The values leave a gap, so a name looked up by position instead of by value would go wrong for
// stormy.
enum class Mood { calm = 0, stormy = 3 };
// The argument only selects this overload and its value is unused. The array is static, so the
// span stays valid after the return.
std::span<const engine::EnumEntry> EnumEntries(Mood) {
    static constexpr engine::EnumEntry entries[] = {{"calm", 0}, {"stormy", 3}};
    return entries;
}

struct Gust {
    float strength = 0.5f;
    static void Describe(engine::Schema<Gust>& s) {
        s.Field("strength", &Gust::strength).Min(0.0f).Doc("How hard it blows");
    }
};

// The initial values here are also the expected defaults in the test's rows, so a change to one
// needs a change to the other.
class Weather : public engine::Component {
public:
    int clouds = 3;
    float rain = 0.25f;
    Mood mood = Mood::stormy;
    std::vector<Gust> gusts;
    engine::Vec3 wind{1, 0, -2};
    engine::Ref<engine::SceneObject> sky;
    std::string note;
    static void Describe(engine::Schema<Weather>& s) {
        s.Field("clouds", &Weather::clouds).Min(0).Max(8).Doc("Eighths of the sky | covered");
        s.Field("rain", &Weather::rain).Above(0.0f).Doc("Millimetres per hour");
        s.Field("mood", &Weather::mood).Doc("How it feels");
        s.Field("gusts", &Weather::gusts).Doc("Sudden winds");
        s.Field("wind", &Weather::wind).Doc("Steady wind");
        s.Field("sky", &Weather::sky).NotEmpty().Doc("The sky object");
        s.Field("note", &Weather::note); // no Doc on purpose
        s.Method("Clear", &Weather::Clear);
        s.Method("Rain", &Weather::SetRain);
    }
    void Clear() {}
    // The empty body is enough, as the method is only described, not called; its float parameter
    // is what appears as "number" in Rain(number).
    void SetRain(float) {}
};

// Finds the first row whose opening cell is the field and returns it without its line break. A
// missing row gives an empty string, so the comparison fails and prints the field's name.
std::string RowOf(const std::string& reference, const std::string& field) {
    const size_t at = reference.find("| `" + field + "` |");
    return at == std::string::npos ? "" : reference.substr(at, reference.find('\n', at) - at);
}

TEST(ComponentReferenceTest, RowsShowTypeDefaultRangeAndDoc) {
    engine::ComponentType& weather = engine::ComponentType::Of<Weather>();
    weather.name = "Weather";
    const engine::ComponentType* types[] = {&weather};
    const std::string reference = engine::DescribeComponents(types);

    struct Case {
        const char* field;
        const char* row;
    };
    // Min and Max include their limit (≥, ≤) while Above excludes it (>), and a field without
    // limits leaves the range cell blank.
    const Case cases[] = {
        // A pipe in a text must not end its cell.
        {"clouds", "| `clouds` | int | `3` | ≥ 0, ≤ 8 | Eighths of the sky \\| covered |"},
        {"rain", "| `rain` | number | `0.25` | > 0 | Millimetres per hour |"},
        {"mood", "| `mood` | one of calm, stormy | `stormy` |  | How it feels |"},
        {"gusts", "| `gusts` | list of [Gust](#record-gust) | `[]` |  | Sudden winds |"},
        {"wind", "| `wind` | [x, y, z] | `[1, 0, -2]` |  | Steady wind |"},
        {"sky", "| `sky` | object reference | `none` | must be set | The sky object |"},
        {"note", "| `note` | string | `\"\"` |  |  |"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowOf(reference, c.field), c.row) << c.field;
    }
    EXPECT_NE(reference.find("## Weather"), std::string::npos);
    EXPECT_NE(reference.find("Operations for event bindings: `Clear`, `Rain(number)`."),
              std::string::npos);
    // The record a field holds gets its own table, with its defaults.
    const size_t record = reference.find("### record Gust");
    // Asserted, because the next search starts at this position; starting there keeps it from
    // matching a row of the Weather table above.
    ASSERT_NE(record, std::string::npos);
    EXPECT_NE(reference.find("| `strength` | number | `0.5` | ≥ 0 | How hard it blows |", record),
              std::string::npos);
}

TEST(ComponentReferenceTest, FieldsWithoutDocAreListed) {
    engine::ComponentType& weather = engine::ComponentType::Of<Weather>();
    weather.name = "Weather";
    const engine::ComponentType* types[] = {&weather};
    EXPECT_EQ(engine::UndocumentedFields(types), std::vector<std::string>{"Weather.note"});
}

} // namespace
