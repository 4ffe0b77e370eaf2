// Shader files: every program's files prepare for both GL flavours, includes are expanded,
// material defaults are read, and malformed files are refused with file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/ShaderSource.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Checks the text stage of shader loading, which needs no GL: PrepareShaderSource turns a file
// into source for desktop or ES, and ParseUniformDefaults reads material defaults from the uniform
// declarations. The first two tests run on the repository's own shaders, found through ShaderDir
// and read by Read. kReader wraps the same two functions as the callback that fetches includes,
// while the later tests use short sources written in place.
fs::path ShaderDir() {
    return fs::path(SANDART_REPO_DIR) / "content" / "shaders";
}

// A file that cannot be opened gives an error, not empty text, so a missing include fails the
// preparation instead of quietly vanishing from the source.
Result<std::string> Read(const fs::path& p) {
    std::ifstream in(p);
    if (!in) {
        return Error{"missing " + p.string()};
    }
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const ShaderFileReader kReader = [](std::string_view name) {
    return Read(ShaderDir() / std::string(name));
};

TEST(ShaderSourceTest, EveryProgramPreparesForDesktopAndPhones) {
    // The list is kept by hand: a new program is covered only once its name is added here. Each
    // name stands for a .vert and a .frag file, and both must exist.
    for (const char* program : {"lit", "unlit", "transparent", "sand", "glass", "skybox-gradient",
                                "skybox-solid", "particle", "ui", "layer", "layer-depth"}) {
        for (const char* ext : {".vert", ".frag"}) {
            const std::string file = std::string(program) + ext;
            Result<std::string> text = Read(ShaderDir() / file);
            ASSERT_TRUE(text) << text.error();
            Result<std::string> desktop = PrepareShaderSource(*text, file, true, kReader);
            ASSERT_TRUE(desktop) << desktop.error();
            EXPECT_TRUE(desktop->starts_with("#version 330 core\n")) << file;
            EXPECT_EQ(desktop->find("#include"), std::string::npos) << file;
            Result<std::string> es = PrepareShaderSource(*text, file, false, kReader);
            ASSERT_TRUE(es) << es.error();
            EXPECT_TRUE(es->starts_with("#version 300 es\n")) << file;
        }
    }
}

TEST(ShaderSourceTest, SandOffersTheSandPropertiesWithDefaults) {
    Result<std::string> text = Read(ShaderDir() / "sand.frag");
    ASSERT_TRUE(text);
    const std::vector<UniformDefault> defaults = ParseUniformDefaults(*text);
    // Returns a pointer into defaults, or null when the shader declares no such property.
    auto find = [&](const char* name) -> const UniformDefault* {
        for (const UniformDefault& d : defaults) {
            if (d.name == name) {
                return &d;
            }
        }
        return nullptr;
    };
    for (const char* name : {"_BaseColor", "_AmbientColor", "_Occlusion", "_FinLength",
                             "_Glossiness", "_Color", "_MainTex"}) {
        EXPECT_NE(find(name), nullptr) << name;
    }
    ASSERT_NE(find("_FinLength"), nullptr);
    EXPECT_EQ(find("_FinLength")->value.x, 1.0f);
    EXPECT_EQ(find("_MainTex")->type, UniformDefault::Type::Texture);
    EXPECT_EQ(find("u_lightDir"), nullptr) << "the renderer's own uniforms are not material ones";
}

TEST(ShaderSourceTest, DefaultsOfEachKindAreRead) {
    // The defaults come back in the order of declaration, which the indices below rely on. The
    // default stands in a comment after the semicolon, so GLSL itself ignores it; the number of
    // spaces before it does not matter.
    const std::vector<UniformDefault> d = ParseUniformDefaults("uniform float _A; // = 0.5\n"
                                                               "uniform vec4 _B;   // = 1 0.5 0 1\n"
                                                               "uniform sampler2D _C; // = black\n"
                                                               "uniform vec4 _D;\n"
                                                               "uniform float _E;\n");
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].value.x, 0.5f);
    EXPECT_EQ(d[1].value, Vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(d[2].value, Vec4(0, 0, 0, 1));
    EXPECT_EQ(d[3].value, Vec4(1)) << "colours default to white";
    EXPECT_EQ(d[4].value.x, 0.0f) << "floats default to 0";
}

TEST(ShaderSourceTest, MalformedFilesAreRefusedWithFileAndLine) {
    struct Case {
        const char* source;
        const char* expected;
    };
    // Answers every include with a file that itself has an include. Expanding it would never end,
    // so the second level has to be refused.
    const ShaderFileReader nested = [](std::string_view) -> Result<std::string> {
        return std::string("#include \"x.glsl\"\n");
    };
    // In turn: a file that does not start from the ES version line, an include that the reader
    // cannot find, a name without quotes, and a path that climbs out of the folder. The errors
    // name the line of the including file, so the missing include is reported at x.frag:2.
    const Case cases[] = {
        {"#version 330 core\nvoid main() {}\n", "x.frag:1"},
        {"#version 300 es\n#include \"missing.glsl\"\n", "x.frag:2"},
        {"#version 300 es\n#include missing\n", "x.frag:2"},
        {"#version 300 es\n#include \"../secret\"\n", "shader folder"},
    };
    for (const Case& c : cases) {
        Result<std::string> r = PrepareShaderSource(c.source, "x.frag", true, kReader);
        ASSERT_FALSE(r) << c.source;
        EXPECT_NE(r.error().find(c.expected), std::string::npos) << r.error();
    }
    Result<std::string> r =
        PrepareShaderSource("#version 300 es\n#include \"a.glsl\"\n", "x.frag", true, nested);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("may not include"), std::string::npos) << r.error();
}

} // namespace
