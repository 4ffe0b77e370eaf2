// Materials: a renderer's own copies on write, shared changes, lists written back, copies of
// objects, the run-owned pool, and material files.
#include <gtest/gtest.h>

#include "engine/content/SceneSettings.h"
#include "engine/content/Template.h"
#include "engine/core/Engine.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "support/TempContent.h"

namespace {

using namespace engine;
using testing_support::TempContent;

// Checks who owns a material and when a renderer stops sharing it. A renderer shows the materials
// it was given until material() or materials() is called, which puts a private copy in the slot
// and returns that copy from then on; sharedMaterial() only reads the slot. Copies live in a pool
// common to the whole run and are swept when a scene is unloaded. The later tests write small JSON
// files to a temporary content folder, load them through its library, and follow the results into
// templates, inactive objects and the skybox setting.
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

class MaterialTest : public ::testing::Test {
protected:
    // Stores the pointers as they are, so a renderer given &shared shows the fixture's own object
    // and sees later changes to it.
    MeshRenderer& AddRenderer(const char* name, std::vector<Material*> materials) {
        SceneObject& o = world.CreateObject(name);
        o.Add<MeshFilter>().SetMesh(MakeBox({}));
        MeshRenderer& r = o.Add<MeshRenderer>();
        r.SetSharedMaterials(std::move(materials));
        return r;
    }
    World world;
    Material shared;
    Material second;
};

TEST_F(MaterialTest, OwnCopyChangesOnlyThatRenderer) {
    shared.SetColor(kRed);
    MeshRenderer& a = AddRenderer("A", {&shared});
    MeshRenderer& b = AddRenderer("B", {&shared});

    // The call also swaps the copy into the renderer's slot, which is why sharedMaterial() returns
    // it below.
    Material* own = a.material();
    own->SetColor(kBlue);

    EXPECT_NE(own, &shared);
    EXPECT_EQ(a.sharedMaterial(), own);
    EXPECT_EQ(shared.color(), kRed);
    EXPECT_EQ(b.sharedMaterial()->color(), kRed);
    EXPECT_EQ(a.material(), own) << "a second call hands out the same copy";
}

TEST_F(MaterialTest, ChangingTheSharedMaterialReachesEveryRendererStillSharingIt) {
    MeshRenderer& a = AddRenderer("A", {&shared});
    MeshRenderer& b = AddRenderer("B", {&shared});
    // Called only for its side effect. The copy is taken before the float is set, so b goes on
    // reading 0, the value of a missing property.
    b.material(); // b leaves the shared material
    shared.SetFloat("_Glossiness", 0.7f);
    EXPECT_FLOAT_EQ(a.sharedMaterial()->GetFloat("_Glossiness"), 0.7f);
    EXPECT_FLOAT_EQ(b.sharedMaterial()->GetFloat("_Glossiness"), 0.0f);
}

TEST_F(MaterialTest, MaterialListIsReadAndWrittenBackAsAWhole) {
    Material texture;
    // The same material fills two slots on purpose: copies are made per slot, not per source
    // material.
    MeshRenderer& r = AddRenderer("A", {&shared, &second, &second});
    std::vector<Material*> list = r.materials();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(list[1], list[2]) << "each slot gets its own copy";
    list[2]->SetColor(kBlue);
    r.SetMaterials(list);
    EXPECT_EQ(r.sharedMaterials()[2]->color(), kBlue);
    EXPECT_EQ(second.color(), Color(1, 1, 1, 1));
    // Compares pointers, so it fails if writing the list back or reading it again made new copies.
    EXPECT_EQ(r.materials(), list) << "copies are made once";
}

TEST_F(MaterialTest, CopiedObjectSharesItsSourcesMaterialUntilItAsksForItsOwn) {
    MeshRenderer& a = AddRenderer("A", {&shared});
    Material* own = a.material();
    SceneObject& copy = world.Copy(a.object());
    auto* b = copy.Get<MeshRenderer>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->sharedMaterial(), own);
    // The source's material is already a private copy, but it is private to a alone. The copied
    // renderer must still make another here, or blue would show on both objects.
    b->material()->SetColor(kBlue);
    EXPECT_NE(b->sharedMaterial(), own);
    // White is what color() gives when no colour was ever set, as here.
    EXPECT_EQ(own->color(), Color(1, 1, 1, 1));
}

TEST_F(MaterialTest, InstantiatedMaterialIsIndependentOfItsSource) {
    shared.SetColor(kRed);
    shared.shader = "sand";
    Material* copy = Material::Instantiate(shared);
    copy->SetColor(kBlue);
    EXPECT_EQ(copy->shader, "sand");
    EXPECT_EQ(shared.color(), kRed);
    EXPECT_EQ(copy->color(), kBlue);
}

TEST_F(MaterialTest, SceneChangeFreesCopiesNothingShowsAndKeepsTheRest) {
    RenderSystem& system = world.AddSystem(std::make_unique<RenderSystem>(), RenderSystem::kOrder);
    // The pool outlives single tests, so without this first sweep leftovers would also be freed by
    // the second one and the difference would exceed two.
    system.SceneUnloaded(); // copies other tests left behind go first
    MeshRenderer& kept = AddRenderer("Kept", {&shared});
    MeshRenderer& gone = AddRenderer("Gone", {&shared});
    Material* keptCopy = kept.material();
    gone.material();
    // The returned pointer is dropped, but the pool still holds the material until a sweep finds
    // that no renderer shows it.
    Material::Instantiate(shared); // shown by nobody
    const size_t before = RuntimeMaterialCount();
    Destroy(gone.object());
    // The frame runs between Destroy and the sweep, so that the destroyed renderer no longer
    // counts as showing its copy.
    world.Frame(0.02f);
    system.SceneUnloaded();
    // With n materials left by the first sweep, three copies make n + 3; the destroyed renderer's
    // copy and the loose one go, leaving n + 1.
    EXPECT_EQ(RuntimeMaterialCount(), before - 2);
    keptCopy->SetColor(kBlue); // still valid (ASan would tell)
    EXPECT_EQ(kept.sharedMaterial(), keptCopy);
}

TEST_F(MaterialTest, MissingPropertiesReadAsDefaults) {
    EXPECT_FALSE(shared.HasProperty("_Color"));
    EXPECT_EQ(shared.color(), Color(1, 1, 1, 1));
    EXPECT_EQ(shared.GetFloat("_FinLength"), 0.0f);
    EXPECT_EQ(shared.mainTexture(), nullptr);
    shared.SetFloat("_FinLength", 0.5f);
    shared.SetFloat("_FinLength", 0.25f);
    // Setting a name again replaces its entry instead of adding a second one.
    EXPECT_EQ(shared.floats().size(), 1u);
    EXPECT_FLOAT_EQ(shared.GetFloat("_FinLength"), 0.25f);
}

// ---- material files ----------------------------------------------------------------------------

class MaterialFileTest : public ::testing::Test {
protected:
    // Component types and the material loader must be registered before a test reads a template or
    // asks the library for a material.
    void SetUp() override {
        RegisterRenderComponents();
        RegisterRenderAssets(content.library());
    }
    // Writes to one fixed path, so a test should load once. The result is null if the file is
    // refused, with the reason in error when one is passed.
    Material* Load(const std::string& text, std::string* error = nullptr) {
        content.Write("materials/m", text);
        return content.library().Get<Material>("materials/m", error);
    }
    // Declared before the world and so destroyed after it: renderers go before the library whose
    // materials they point to.
    TempContent content;
    World world;
};

TEST_F(MaterialFileTest, ReadsShaderFlagsAndPropertiesOfEveryKind) {
    Material* m = Load(R"({"kind": "material", "shader": "sand",
        "properties": {"_BaseColor": "#FF000080", "_AmbientColor": [0.5, 0.25, 0],
                       "_FinLength": 0.75, "_Occlusion": 0}})");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader, "sand");
    EXPECT_FALSE(m->transparent);
    EXPECT_EQ(m->renderQueue, 2000);
    EXPECT_FALSE(m->doubleSided);
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(m->GetColor("_BaseColor").a, 128 / 255.0f, 1e-3f);
    // A colour of three numbers gets an alpha of 1.
    EXPECT_EQ(m->GetColor("_AmbientColor"), Color(0.5f, 0.25f, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_FinLength"), 0.75f);
    // Reading the value would prove nothing, since a missing float is 0 too.
    EXPECT_TRUE(m->HasProperty("_Occlusion"));
}

TEST_F(MaterialFileTest, TransparentMaterialsDrawLateAndFromBothSides) {
    Material* m = Load(R"({"kind": "material", "shader": "glass", "transparent": true})");
    ASSERT_NE(m, nullptr);
    // The file gives neither the queue nor the sides; both follow from the transparent flag.
    EXPECT_EQ(m->renderQueue, 3000);
    EXPECT_TRUE(m->doubleSided);
}

TEST_F(MaterialFileTest, BadFilesAreRefusedWithTheFieldNamed) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"kind": "material", "shader": "chrome"})", "unknown shader \"chrome\""},
        {R"({"kind": "material", "shader": "../x"})", "unknown shader"},
        {R"({"kind": "material", "properties": {"_Color": [1, 2]}})", "_Color"},
        {R"({"kind": "material", "properties": {"_Color": true}})", "expected a colour"},
        {R"({"kind": "material", "properties": {"_MainTex": "textures/none"}})", "_MainTex"},
        {R"({"kind": "material", "shine": 1})", "unknown field"},
        {R"({"kind": "material", "transparent": "yes"})", "transparent"},
    };
    // Gives each case a path of its own, which the last check then looks for in the error message.
    int n = 0;
    for (const Case& c : cases) {
        content.Write("materials/bad" + std::to_string(n), c.text);
        std::string error;
        EXPECT_EQ(content.library().Get<Material>("materials/bad" + std::to_string(n), &error),
                  nullptr)
            << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " -> " << error;
        EXPECT_NE(error.find("materials/bad" + std::to_string(n)), std::string::npos) << error;
        ++n;
    }
}

TEST_F(MaterialFileTest, RendererTakesTheDesignersMaterialsFromItsTemplate) {
    content.Write("materials/red",
                  R"({"kind": "material", "properties": {"_Color": [1, 0, 0, 1]}})");
    content.Write("thing", R"({"name": "Thing", "components": [
        {"type": "MeshFilter", "mesh": {"primitive": "box"}},
        {"type": "MeshRenderer", "materials": ["materials/red", "materials/red"]}]})");
    // The template names this type, so it has to be registered before LoadTemplate.
    RegisterComponent<MeshFilter>("MeshFilter");
    Template* t = LoadTemplate("thing");
    ASSERT_NE(t, nullptr);
    SceneObject* a = Instantiate(*t);
    SceneObject* b = Instantiate(*t);
    ASSERT_TRUE(a && b);
    auto* ra = a->Get<MeshRenderer>();
    ASSERT_EQ(ra->sharedMaterials().size(), 2u);
    EXPECT_EQ(ra->sharedMaterial(), b->Get<MeshRenderer>()->sharedMaterial())
        << "one material asset is shared by every renderer that names it";
    EXPECT_EQ(ra->sharedMaterial()->color(), kRed);
}

TEST_F(MaterialFileTest, InactiveObjectsRendererKeepsTheColourItWasGivenUntilItIsShown) {
    // A level colours a pressed layer long before it is shown; the colour must not be lost.
    content.Write("materials/red",
                  R"({"kind": "material", "properties": {"_Color": [1, 0, 0, 1]}})");
    content.Write("thing", R"({"name": "Thing", "children": [{"name": "Hidden", "active": false,
        "components": [{"type": "MeshFilter", "mesh": {"primitive": "box"}},
                       {"type": "MeshRenderer", "materials": ["materials/red"]}]}]})");
    RegisterComponent<MeshFilter>("MeshFilter");
    Template* t = LoadTemplate("thing");
    ASSERT_NE(t, nullptr);
    SceneObject* thing = Instantiate(*t);
    ASSERT_NE(thing, nullptr);
    SceneObject& hidden = thing->child(0);
    auto* r = hidden.Get<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->sharedMaterial(), nullptr) << "the designer's material, before any creation";
    // Asked for while the object is still inactive, so the copy exists before the renderer is
    // created in the world.
    Material* own = r->material();
    ASSERT_NE(own, nullptr);
    own->SetColor(kBlue);

    // Activation triggers the creation. If that applied the template's list again, the slot would
    // return to the red asset and the blue would be lost.
    hidden.SetActive(true);
    EXPECT_EQ(r->sharedMaterial(), own) << "creation keeps the copy it was given";
    EXPECT_EQ(r->sharedMaterial()->color(), kBlue);
    EXPECT_EQ(content.library().Get<Material>("materials/red")->color(), kRed)
        << "the shared asset is untouched";
}

TEST_F(MaterialFileTest, SceneSettingsSetTheSkyboxAndItsAmbient) {
    content.Write("materials/sky", R"({"kind": "material", "shader": "skybox-gradient",
        "properties": {"_Color1": [1, 0, 0, 1], "_Color2": [0, 0, 1, 1]}})");
    // Clears any sky set earlier in the run, so that the null check after validation means
    // something.
    TheRenderSettings() = {};
    const SceneSettingHandler* skybox = FindSceneSetting("skybox");
    ASSERT_NE(skybox, nullptr);
    ReadContext read;
    // The handler looks the material up here and also collects its errors here. They stay in the
    // context, so the bad value has to come after the ok() check.
    read.assets = &content.library();
    (*skybox)(Value::String("materials/sky"), read, nullptr); // validating changes nothing
    EXPECT_EQ(TheRenderSettings().skybox, nullptr);
    (*skybox)(Value::String("materials/sky"), read, &world);
    ASSERT_TRUE(read.ok()) << read.errors.front();
    ASSERT_NE(TheRenderSettings().skybox, nullptr);
    Color sky, ground;
    // _Color2, blue, is the top of the gradient and _Color1, red, the bottom, hence more blue in
    // sky and more red in ground.
    AmbientColors(TheRenderSettings(), sky, ground);
    EXPECT_GT(sky.b, sky.r) << "light from above takes the top colour";
    EXPECT_GT(ground.r, ground.b) << "light from below takes the bottom colour";

    (*skybox)(Value::String("materials/none"), read, &world);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(TheRenderSettings().skybox, nullptr) << "a bad value leaves the sky as it was";
    // The settings are shared by the whole run and would otherwise keep pointing to a material
    // from this test's library.
    TheRenderSettings() = {};
}

} // namespace
