// Shader files as text, before any GL sees them: the desktop path swaps the ES version line for
// "#version 330 core", "#include" lines pull in shared files, and the "// = value" notes after
// material uniforms give the defaults used when a material lacks the property. Kept apart from
// the GL backend so that every shader file can be checked in a headless test.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/math/Math.h"

namespace engine {

/// The programs the renderer builds at start (each a NAME.vert and NAME.frag of the shader
/// folder); a content check looks at the same list.
std::span<const char* const> BuiltInShaderPrograms();

/// Reads a file of the shader folder by name ("lighting.glsl").
using ShaderFileReader = std::function<Result<std::string>(std::string_view name)>;

/// The text to compile: includes expanded (one level), and for desktop GL the first line
/// "#version 300 es" replaced by "#version 330 core". An error names the file and line.
Result<std::string> PrepareShaderSource(std::string_view source, std::string_view fileName,
                                        bool desktop, const ShaderFileReader& readInclude);

struct UniformDefault {
    enum class Type { Float, Vector, Texture };
    std::string name;
    Type type = Type::Float;
    Vec4 value{0, 0, 0, 0}; ///< textures: the colour of the stand-in (white, black, gray)
};

/// The material uniforms (names starting with '_') of a prepared source, with the defaults
/// their "// = ..." notes give (colours white, floats 0 and textures white without one).
std::vector<UniformDefault> ParseUniformDefaults(std::string_view source);

} // namespace engine
