/*
 * Writes small JSON files into a temporary content folder, loads them through the asset library
 * and checks the objects that come out of them or the message that refuses them. The fixture's
 * Build goes from path to template to objects in a world; the objects' components wake only when a
 * test calls Awaken, while Instantiate does both. Holder supplies fields of many kinds for the
 * files to fill, and its OnCreate leaves a trace in a global list that SetUp clears. Scene files
 * go through ContentScenes and the world's own loading instead. The last test feeds text straight
 * to the JSON parser and needs no world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentScenes.h"
#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "support/TempContent.h"

namespace {

using namespace engine;
using testing_support::TempContent;

// The enumerators' values must agree with the numbers in the table below, since files name a knife
// by its string.
enum class Knife { simpleKnife = 0, butcherKnife = 1 };
// The unnamed parameter serves only to pick the overload for this enum. The array is static
// because the returned span merely points at it and would dangle over a local one.
std::span<const EnumEntry> EnumEntries(Knife) {
    static constexpr EnumEntry entries[] = {{"simpleKnife", 0}, {"butcherKnife", 1}};
    return entries;
}

// A plain record, not a component, used to nest described fields inside another field. Files use
// the names given in Describe, so they write topColor for the member top.
struct Colors {
    Color top{1, 1, 1, 1};
    Color bottom{0, 0, 0, 1};
    static void Describe(Schema<Colors>& s) {
        s.Field("topColor", &Colors::top);
        s.Field("bottomColor", &Colors::bottom);
    }
};

// Names of objects in the order their Holder ran OnCreate. It is global because the engine makes
// the Holders itself and the test has no chance to hand them a list.
std::vector<std::string> gCreated;

// The default values obey the limits in Describe, so a file may write {"type": "Holder"} with no
// fields at all and still load. Tests that break a limit do so by naming the field.
struct Holder : Component {
    int pressCount = 10;
    float speed = 1;
    bool flag = false;
    std::string label;
    Vec3 offset{0, 0, 0};
    Knife knife = Knife::simpleKnife;
    Colors sky;
    std::vector<Ref<SceneObject>> targets;
    Ref<SceneObject> target;
    Ref<Holder> peer;
    Event onDone;
    static void Describe(Schema<Holder>& s) {
        // The bound itself is allowed: 1 loads, while 0 gives "must be at least 1, got 0".
        s.Field("pressCount", &Holder::pressCount).Min(1);
        s.Field("speed", &Holder::speed).Above(0.0f);
        s.Field("flag", &Holder::flag);
        s.Field("label", &Holder::label);
        s.Field("offset", &Holder::offset);
        s.Field("knife", &Holder::knife);
        s.Field("sky", &Holder::sky);
        s.Field("targets", &Holder::targets);
        s.Field("target", &Holder::target);
        s.Field("peer", &Holder::peer);
        s.Field("onDone", &Holder::onDone);
        // Makes Bump callable by name, which the onDone binding in a file relies on.
        s.Method("Bump", &Holder::Bump);
        // A rule sees the whole component, so it can relate two fields, which a limit on one field
        // cannot. An empty string means the rule holds: with flag set, 100 passes and 101 is
        // refused; with flag clear, 101 passes too.
        s.Rule([](const Holder& h) {
            return h.pressCount > 100 && h.flag ? "pressCount: at most 100 when flag is set" : "";
        });
    }
    void Bump() { ++pressCount; }
    // Leaves evidence that creation ran, both for checking its order and for proving that a
    // refused file created nothing.
    void OnCreate() override { gCreated.push_back(object().name); }
};

struct Other : Component {};

// Members are destroyed in reverse order, so the world and its objects go before the content they
// were built from. Keep content declared first.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Files refer to components by these strings, so they have to be registered before any
        // template is loaded; an unregistered one is reported as an unknown component.
        RegisterComponent<Holder>("Holder");
        RegisterComponent<Other>("Other");
        // The list outlives a fixture, so names left by an earlier test would otherwise show up in
        // this one.
        gCreated.clear();
        // Many of these tests provoke errors on purpose; TearDown turns the log back on for
        // whatever runs next.
        SetQuietLog(true);
    }
    void TearDown() override { SetQuietLog(false); }

    // A file can be refused while it is loaded or while its objects are built. Both failures come
    // back as the error of one Result, so a test can compare the message without knowing which
    // stage produced it. On success the list holds the roots, and a template's root is its front.
    Result<std::vector<SceneObject*>> Build(const std::string& path) {
        std::string error;
        Template* t = content.library().Get<Template>(path, &error);
        if (!t) {
            return Error{error};
        }
        return BuildTemplate(world, *t, {}, content.library());
    }

    TempContent content;
    World world;
};

TEST_F(TemplateTest, ReadsFieldsReferencesAndBindings) {
    // The file mixes short and long forms: a single number for scale stands for all three axes,
    // and a color may be a hex string or a list of three numbers whose alpha becomes 1.
    content.Write("level", R"({
      "name": "Level", "layer": "Water", "tag": "Sand",
      "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2},
      "components": [{"type": "Holder", "pressCount": 4, "speed": 2.5, "label": "x",
                      "offset": [8.54, 5.3, -8.34], "knife": "butcherKnife",
                      "sky": {"topColor": "#F2545B", "bottomColor": [0, 0, 1]},
                      "targets": ["#glass", "/Level/Knife"], "target": "#glass",
                      "onDone": [{"target": "/Level", "method": "Bump"}]}],
      "children": [{"id": "glass", "name": "Glass", "active": false},
                   {"name": "Knife"}]
    })");
    auto built = Build("level");
    ASSERT_TRUE(built) << built.error();
    SceneObject& root = *built->front();
    // Build leaves the objects asleep, so they are woken here before the components are used.
    world.Awaken(root);
    Holder* h = root.Get<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(root.layer, LayerFromName("Water"));
    EXPECT_EQ(root.tag, "Sand");
    EXPECT_TRUE(ApproxEqual(root.transform().localScale(), Vec3(2, 2, 2)));
    EXPECT_NEAR(root.transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(h->pressCount, 4);
    EXPECT_EQ(h->knife, Knife::butcherKnife);
    // The hex pair is a fraction of 255: F2 is 242, so red becomes about 0.949.
    EXPECT_NEAR(h->sky.top.r, 0xF2 / 255.0f, 1e-6);
    EXPECT_EQ(h->sky.bottom, Color(0, 0, 1, 1));
    ASSERT_EQ(h->targets.size(), 2u);
    // The two targets use different ways to refer to an object: "#glass" goes by id within the
    // file, "/Level/Knife" by the path of names from the root. Glass is inactive, and both the
    // reference and Find still reach it.
    EXPECT_EQ(h->targets[0].Get(), root.Find("Glass"));
    EXPECT_EQ(h->targets[1].Get(), root.Find("Knife"));
    EXPECT_FALSE(root.Find("Glass")->activeSelf());
    h->onDone.Invoke();
    // The file sets 4 and the binding calls Bump once, which makes 5.
    EXPECT_EQ(h->pressCount, 5);
}

// One row of the table of refused files. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores. The text is a std::string because one row is
// put together at run time.
struct BadFile {
    const char* name;
    std::string text;
    const char* expected; // a part of the message
};

// Joins the fixture, with its content, world and Build, to a parameter, so each row runs as a test
// of its own with a fresh world.
class BadContentTest : public TemplateTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadContentTest, IsReportedWithFileObjectAndFieldAndCreatesNothing) {
    const BadFile& c = GetParam();
    content.Write("levels/bad", c.text);
    // Written for every row though only the scale override uses it. That row needs a sound prefab,
    // so that the override is the one thing left to refuse.
    content.Write("prefabs/plain", R"({"name": "P"})");
    // Comparing with a count taken beforehand avoids assuming that a new world is empty.
    const size_t objectsBefore = world.objectCount();
    auto built = Build("levels/bad");
    ASSERT_FALSE(built);
    EXPECT_NE(built.error().find(c.expected), std::string::npos) << built.error();
    EXPECT_EQ(world.objectCount(), objectsBefore) << "a bad file never half-loads";
    EXPECT_TRUE(gCreated.empty());
}

// Expected texts start with the file where the place matters; a missing nested template is
// reported under its own path, not that of the file naming it. Numbers fail at different stages:
// 1e999 exceeds even a double (about 1.8e308), so the whole file is unusable JSON, while 1e39 fits
// a double but not a float (about 3.4e38) and is reported against its field. The negative zero row
// shows that a sign does not get a flat axis past the range check. Seventy open brackets are past
// the depth limit of 64.
INSTANTIATE_TEST_SUITE_P(
    Table, BadContentTest,
    ::testing::Values(
        BadFile{
            "WrongType",
            R"({"name": "Level", "children": [{"name": "Glass", "components": [{"type": "Holder", "pressCount": "ten"}]}]})",
            "content/levels/bad.json: /Level/Glass: Holder.pressCount: expected int, got \"ten\""},
        BadFile{"UnknownComponent", R"({"name": "L", "components": [{"type": "Nope"}]})",
                "content/levels/bad.json: /L: unknown component \"Nope\""},
        BadFile{"UnknownField",
                R"({"name": "L", "components": [{"type": "Holder", "presCount": 3}]})",
                "/L: Holder.presCount: unknown field"},
        BadFile{"DanglingReference",
                R"({"name": "L", "components": [{"type": "Holder", "target": "#missing"}]})",
                "/L: Holder.target: dangling reference \"#missing\""},
        BadFile{
            "ReferenceWithoutComponent",
            R"({"name": "L", "components": [{"type": "Holder", "peer": "#c"}], "children": [{"id": "c", "name": "C"}]})",
            "/L: Holder.peer: /L/C has no Holder"},
        BadFile{"MissingTemplate", R"({"name": "L", "children": [{"template": "prefabs/none"}]})",
                "content/prefabs/none.json: file not found"},
        BadFile{"BelowMinimum",
                R"({"name": "L", "components": [{"type": "Holder", "pressCount": 0}]})",
                "/L: Holder: pressCount: must be at least 1, got 0"},
        BadFile{
            "RuleBroken",
            R"({"name": "L", "components": [{"type": "Holder", "pressCount": 101, "flag": true}]})",
            "pressCount: at most 100 when flag is set"},
        BadFile{"BadEnumName",
                R"({"name": "L", "components": [{"type": "Holder", "knife": "spoon"}]})",
                "Holder.knife: unknown name \"spoon\""},
        BadFile{"BadLayer", R"({"name": "L", "layer": "Nowhere"})",
                "layer: expected a layer number"},
        BadFile{"NotJson", R"({"name": "L",)", "content/levels/bad.json:1:"},
        BadFile{"NumberTooLarge",
                R"({"name": "L", "components": [{"type": "Holder", "speed": 1e999}]})",
                "content/levels/bad.json: not usable JSON"},
        BadFile{"EscapingPath", R"({"name": "L", "children": [{"template": "../../etc/passwd"}]})",
                "may not contain"},
        BadFile{"AbsolutePath", R"({"name": "L", "children": [{"template": "/etc/passwd"}]})",
                "must be relative"},
        BadFile{"SelfNesting", R"({"name": "L", "children": [{"template": "levels/bad"}]})",
                "contains itself"},
        // Transforms that would flatten an object or leave float precision behind (physics
        // handed them can spin forever).
        BadFile{"ZeroScale", R"({"name": "L", "transform": {"scale": 0}})",
                "/L: transform.scale: each axis must be from 0.0001 to 10000"},
        BadFile{
            "NegativeZeroScaleOnOneAxis", R"({"name": "L", "transform": {"scale": [1, -0.0, 1]}})",
            "transform.scale: each axis must be from 0.0001 to 10000 (or as much below 0), got -0"},
        BadFile{
            "HugeScale",
            R"({"name": "L", "children": [{"name": "C", "transform": {"scale": [1, 1e38, 1]}}]})",
            "/L/C: transform.scale: each axis must be from"},
        BadFile{"FarPosition", R"({"name": "L", "transform": {"position": [0, 0, 1e7]}})",
                "transform.position: each axis must be from -100000 to 100000, got 1e+07"},
        BadFile{
            "ScaleOverride",
            R"({"name": "L", "children": [{"template": "prefabs/plain", "overrides": {"transform.scale": [0, 1, 1]}}]})",
            "transform.scale: each axis must be from"},
        BadFile{"FloatOverflow",
                R"({"name": "L", "components": [{"type": "Holder", "speed": 1e39}]})",
                "Holder.speed: number 1e+39 is too large"},
        BadFile{"VectorOverflow",
                R"({"name": "L", "components": [{"type": "Holder", "offset": [0, -1e300, 0]}]})",
                "Holder.offset: number -1e+300 at 1 is too large"},
        BadFile{
            "BindingArgumentOverflow",
            R"({"name": "L", "components": [{"type": "Holder", "onDone": [{"target": "/L", "method": "Bump", "arg": 10000000000000}]}]})",
            "Holder.onDone[0]: arg: number 1e+13 is too large"},
        BadFile{"SceneWithoutObjects", R"({"kind": "scene", "name": "Level"})",
                "content/levels/bad.json: a scene needs \"objects\""},
        BadFile{"NestedTooDeep",
                R"({"name": "L", "components": [{"type": "Holder", "label": )" +
                    std::string(70, '[') + std::string(70, ']') + "}]}",
                "content/levels/bad.json:1:"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(TemplateTest, NestedTemplatesTakeInstanceValuesAndOverrides) {
    // The prefab gives its own position and pressCount and refers to its own child, so the test
    // can tell which of these an instance replaces and which stay.
    content.Write("prefabs/presser", R"({
      "name": "Presser", "transform": {"position": [0, 1, 0]},
      "components": [{"type": "Holder", "pressCount": 10, "target": "#plate"}],
      "children": [{"id": "plate", "name": "Plate", "components": [{"type": "Holder"}]}]
    })");
    // Override keys name a field of the prefab's root, as in "Holder.pressCount", or put a child
    // in front with a colon, as in "Plate:Holder.label". The second instance has no overrides and
    // serves as the control.
    content.Write("level", R"({
      "name": "Level",
      "children": [
        {"id": "floor", "name": "Floor"},
        {"template": "prefabs/presser", "name": "Presser", "id": "p",
         "transform": {"position": [0, 23, 0]},
         "overrides": {"Holder.pressCount": 3, "Plate:Holder.label": "plate",
                       "Plate:transform.position": [0, -1, 0], "Holder.targets": ["#floor"]}},
        {"template": "prefabs/presser", "name": "Second"}
      ]
    })");
    auto built = Build("level");
    ASSERT_TRUE(built) << built.error();
    SceneObject& root = *built->front();
    world.Awaken(root);
    SceneObject* presser = root.Find("Presser");
    ASSERT_NE(presser, nullptr);
    Holder* h = presser->Get<Holder>();
    EXPECT_EQ(h->pressCount, 3);
    EXPECT_EQ(h->target.Get(), presser->Find("Plate"))
        << "references inside a template stay inside";
    ASSERT_EQ(h->targets.size(), 1u);
    // "#floor" exists only in the outer file, so looking it up inside the prefab would leave it
    // dangling.
    EXPECT_EQ(h->targets[0].Get(), root.Find("Floor")) << "override values refer to the outer file";
    EXPECT_EQ(presser->Find("Plate")->Get<Holder>()->label, "plate");
    // The instance's position replaces the prefab's and is not added to it: y is 23, not 24.
    EXPECT_TRUE(ApproxEqual(presser->transform().localPosition(), Vec3(0, 23, 0)));
    EXPECT_TRUE(ApproxEqual(presser->Find("Plate")->transform().localPosition(), Vec3(0, -1, 0)));
    Holder* second = root.Find("Second")->Get<Holder>();
    // The first instance's overrides must not leak into the shared template, so this one still
    // reads 10.
    EXPECT_EQ(second->pressCount, 10);
    // Both instances contain an object with the id "plate"; the reference must stay with the Plate
    // under Second.
    EXPECT_EQ(second->target.Get(), root.Find("Second/Plate"));
}

TEST_F(TemplateTest, InstantiateRunsCreationDepthFirstAndPlacesTheRoot) {
    // B has a child and a later sibling, which is what tells the orders apart: depth first gives
    // A, B, C, D, level by level would give A, B, D, C.
    content.Write("thing", R"({"name": "A", "components": [{"type": "Holder"}],
      "children": [{"name": "B", "components": [{"type": "Holder"}],
                    "children": [{"name": "C", "components": [{"type": "Holder"}]}]},
                   {"name": "D", "components": [{"type": "Holder"}]}]})");
    content.library();
    Template* t = LoadTemplate("thing");
    ASSERT_NE(t, nullptr);
    // Instantiate wakes what it builds, so the names are in gCreated without a call to Awaken.
    SceneObject* a = Instantiate(*t, Vec3(5, 0, 0), IdentityRotation());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(gCreated, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(ApproxEqual(a->transform().position(), Vec3(5, 0, 0)));
    SceneObject& parent = world.CreateObject("Parent");
    parent.transform().SetPosition({0, 10, 0});
    SceneObject* child = Instantiate(*t, &parent);
    // The file gives no position, so the root sits at its parent's origin and takes the parent's
    // height of 10.
    EXPECT_TRUE(ApproxEqual(child->transform().position(), Vec3(0, 10, 0)));
}

TEST_F(TemplateTest, LibraryKnowsWhichPathsHaveAnAssetWithoutLoadingThem) {
    content.Write("levels/level-1", R"({"name": "L"})");
    AssetLibrary& library = content.library();
    // An asset added from code has no file behind it, so Has must look at what the library holds
    // as well as at the folder.
    ASSERT_TRUE(library.Add("made/in-code", std::make_unique<Template>()));
    EXPECT_TRUE(library.Has("levels/level-1"));
    EXPECT_TRUE(library.Has("made/in-code"));
    EXPECT_FALSE(library.Has("levels/level-2"));
    EXPECT_FALSE(library.Has("levels")); // a folder is not an asset
    // A path leading out of the content folder simply answers no here; asking is not an error.
    EXPECT_FALSE(library.Has("../outside"));
}

TEST_F(TemplateTest, SceneLoadReplacesTheSceneAndKeepsItWhenTheNewOneIsBroken) {
    content.Write("scenes/0", R"({"kind": "scene", "name": "Level", "objects": [
        {"name": "Manager", "components": [{"type": "Holder"}]}, {"name": "Camera"}]})");
    content.Write("scenes/1",
                  R"({"kind": "scene", "name": "Room", "objects": [{"name": "Shelf"}]})");
    // This file is well-formed JSON and fails on Holder's limit for speed, so the refusal comes
    // from reading the component, not from parsing.
    content.Write(
        "scenes/2",
        R"({"kind": "scene", "name": "Broken", "objects": [{"name": "X", "components": [{"type": "Holder", "speed": -1}]}]})");
    ContentScenes scenes(content.library());
    // The world asks this source for scenes by index or name: index 0 is the file scenes/0, and
    // "Room" is the name written inside scenes/1.
    world.SetSceneSource(&scenes);
    // LoadSceneNow takes effect before it returns, while LoadScene further down only leaves a
    // request for the next Frame.
    ASSERT_TRUE(world.LoadSceneNow(0));
    EXPECT_EQ(world.activeSceneName(), "Level");
    SceneObject* manager = world.FindObject("Manager");
    ASSERT_NE(manager, nullptr);
    // A Ref can be asked whether its object still exists after the load, which the raw pointer in
    // manager cannot.
    Ref<Holder> holder(manager->Get<Holder>());
    SceneObject& kept = world.CreateObject("Kept");
    world.KeepAcrossLoads(kept);

    world.LoadScene("Room");
    world.LoadScene(2); // a second request in the same frame loses
    // The request has not been carried out yet, so the old scene is still whole.
    EXPECT_TRUE(holder);
    world.Frame(1.0f / 60);
    // Index 1 proves that the first request won; had the request for broken scene 2 replaced it,
    // scene 0 would still be active.
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_FALSE(holder) << "refs into the old scene read null after the load";
    EXPECT_NE(world.FindObject("Shelf"), nullptr);
    EXPECT_NE(world.FindObject("Kept"), nullptr);

    world.LoadScene(2);
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.activeSceneIndex(), 1) << "a broken scene leaves the current one in place";
    EXPECT_NE(world.FindObject("Shelf"), nullptr);
    // X comes from the refused file, so finding it would mean that part of the scene was built.
    EXPECT_EQ(world.FindObject("X"), nullptr);
}

} // namespace

namespace {

// Nesting is counted outside strings only, and the limit is exact: content may use it all.
TEST(JsonDepthTest, RefusesPastTheLimitWithFileLineAndColumnWithoutRecursing) {
    // Builds depth lists inside one another around inner: nested(2, "1") is [[1]].
    const auto nested = [](size_t depth, const std::string& inner) {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    EXPECT_TRUE(engine::ParseJson(nested(engine::kMaxJsonDepth, "1"), "f.json"));
    EXPECT_TRUE(engine::ParseJson("{\"a\": \"" + std::string(5000, '[') + "\"}", "f.json"))
        << "brackets inside a string are text";
    // The object is the first level, so 64 lists inside it reach level 65. On the second line a
    // space takes column 1 and the brackets follow from column 2, which puts the 64th bracket, the
    // one too many, at column 65.
    const auto tooDeep = engine::ParseJson("{\"a\":\n " + nested(64, "1") + "}", "f.json");
    ASSERT_FALSE(tooDeep);
    EXPECT_EQ(tooDeep.error(), "f.json:2:65: lists and objects nested deeper than 64 levels");
    // What overflowed the stack before: thirty thousand levels in a material.
    const auto huge = engine::ParseJson(nested(30000, "{}"), "content/materials/m.json");
    ASSERT_FALSE(huge);
    // Column 65 is the first bracket past the limit, so the text was refused there and not after
    // all the levels had been entered.
    EXPECT_NE(huge.error().find("content/materials/m.json:1:65: "), std::string::npos);
}

} // namespace
