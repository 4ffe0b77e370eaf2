/*
 * Prepares shader text before it is compiled and reads material defaults out of it; both jobs work
 * line by line on plain text, with no real GLSL parsing. PrepareShaderSource picks the version
 * line for desktop or ES, pastes in includes through the caller's reader, and stops at the first
 * problem with an error that names file and line. ParseUniformDefaults works on its own and does
 * not follow includes, so it finds only uniforms written in the text it is given.
 */
#include "engine/render/ShaderSource.h"

#include <cstdlib>

namespace engine {
namespace {

// Returns a view into the caller's text, so that text must outlive it. Dropping '\r' lets files
// with Windows line ends match the exact comparisons made later.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits on spaces and tabs.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') {
            ++j;
        }
        // Trailing blanks leave i and j both at the end, which must not count as a word.
        if (j > i) {
            words.push_back(s.substr(i, j - i));
        }
        i = j;
    }
    return words;
}

} // namespace

std::span<const char* const> BuiltInShaderPrograms() {
    // Static, so the returned span stays valid after the call.
    static constexpr const char* kPrograms[] = {
        "lit",          "unlit",    "transparent", "sand", "glass", "skybox-gradient",
        "skybox-solid", "particle", "shadow",      "ui"};
    return kPrograms;
}

Result<std::string> PrepareShaderSource(std::string_view source, std::string_view fileName,
                                        bool desktop, const ShaderFileReader& readInclude) {
    std::string out;
    out.reserve(source.size() + 1024);
    size_t lineNumber = 0;
    size_t start = 0;
    // The comparison includes the end so that an empty source still runs once and gets the version
    // error. A source ending in a newline gets one last, empty line; the break below then ends the
    // loop.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        const std::string_view line = source.substr(start, end - start);
        ++lineNumber;
        const std::string_view trimmed = Trim(line);
        const std::string where = std::string(fileName) + ":" + std::to_string(lineNumber);
        if (lineNumber == 1) {
            if (trimmed != "#version 300 es") {
                return Error{where + ": a shader must start with \"#version 300 es\""};
            }
            out += desktop ? "#version 330 core" : "#version 300 es";
        } else if (trimmed.starts_with("#include")) {
            const size_t open = trimmed.find('"');
            const size_t close = trimmed.rfind('"');
            // With a single quote mark both searches find the same place, and with "" close is
            // open + 1, so this one test refuses an unfinished name as well as an empty one.
            if (open == std::string_view::npos || close <= open + 1) {
                return Error{where + ": expected #include \"name\""};
            }
            const std::string_view name = trimmed.substr(open + 1, close - open - 1);
            if (name.find('/') != std::string_view::npos ||
                name.find("..") != std::string_view::npos) {
                return Error{where + ": includes name a file of the shader folder"};
            }
            Result<std::string> included = readInclude(name);
            if (!included) {
                return Error{where + ": " + included.error()};
            }
            // Includes go one level deep, so the pasted text needs no second pass. This is a plain
            // search: the word inside a comment of the included file is refused too.
            if (included->find("#include") != std::string::npos) {
                return Error{where + ": \"" + std::string(name) + "\" may not include other files"};
            }
            out += *included;
            // Keep the line numbers of the including file meaningful in compiler messages.
            out += "\n#line " + std::to_string(lineNumber + 1);
        } else {
            out += line;
        }
        out += '\n';
        if (end == source.size()) {
            break;
        }
        start = end + 1;
    }
    return out;
}

std::vector<UniformDefault> ParseUniformDefaults(std::string_view source) {
    std::vector<UniformDefault> result;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        std::string_view line = Trim(source.substr(start, end - start));
        start = end + 1;
        if (!line.starts_with("uniform ")) {
            continue;
        }
        std::string_view note;
        // The note is cut off before the line is split, so its words are not taken for parts of
        // the declaration. "uniform float _Gloss; // = 0.5" gives the name _Gloss and the note "=
        // 0.5".
        if (const size_t comment = line.find("//"); comment != std::string_view::npos) {
            note = Trim(line.substr(comment + 2));
            line = Trim(line.substr(0, comment));
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.size() < 3) {
            continue;
        }
        std::string_view name = words[2];
        if (!name.empty() && name.back() == ';') {
            name.remove_suffix(1);
        }
        if (name.empty() || name.front() != '_') {
            continue; // the renderer's own uniforms
        }
        UniformDefault u;
        u.name = std::string(name);
        const std::string_view type = words[1];
        if (type == "float") {
            u.type = UniformDefault::Type::Float;
        } else if (type == "sampler2D") {
            u.type = UniformDefault::Type::Texture;
            u.value = Vec4(1);
        } else {
            // Every other type lands here, whatever its size, and starts as all ones.
            u.type = UniformDefault::Type::Vector;
            u.value = Vec4(1);
        }
        if (note.starts_with("=")) {
            const std::vector<std::string_view> values = Words(Trim(note.substr(1)));
            if (u.type == UniformDefault::Type::Texture && !values.empty()) {
                // A texture's default is a colour word; any word other than black or gray means
                // white.
                u.value = values[0] == "black"  ? Vec4(0, 0, 0, 1)
                          : values[0] == "gray" ? Vec4(0.5f, 0.5f, 0.5f, 1)
                                                : Vec4(1);
            } else {
                // Only the components listed are replaced, at most four: a vec4 with "= 0.2 0.4"
                // becomes (0.2, 0.4, 1, 1). The copy to a string is needed because strtof wants a
                // terminated text; a word that is not a number reads as 0.
                for (size_t i = 0; i < values.size() && i < 4; ++i) {
                    u.value[static_cast<int>(i)] =
                        std::strtof(std::string(values[i]).c_str(), nullptr);
                }
            }
        }
        result.push_back(std::move(u));
    }
    return result;
}

} // namespace engine
