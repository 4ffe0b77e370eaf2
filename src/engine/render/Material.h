// Materials: a shader name and named properties (colours, floats, textures). "_Color" is the
// main colour and "_MainTex" the main texture. A material in the asset library is shared by
// every renderer that names it; Renderer::material() gives a renderer its own copy the first
// time it is asked for, so a change made through it affects that renderer alone.
//
// A material file (kind "material"):
//
//     { "kind": "material", "shader": "sand", "transparent": false, "renderQueue": 2000,
//       "properties": { "_BaseColor": "#F2545B", "_Glossiness": 0.4, "_MainTex": "textures/x" } }
//
// A property is a colour when written as [r, g, b(, a)] or "#RRGGBB(AA)", a float when a
// number, and a texture (a resource path) when any other text. "transparent" defaults to
// false; "renderQueue" to 2000, or 3000 for transparent materials; "doubleSided" (both faces
// drawn) to false for opaque and true for transparent materials.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/math/Math.h"

namespace engine {

class Texture;

class Material : public Asset {
public:
    static constexpr const char* kAssetKind = "material";

    Material() = default;
    /// A new material with the same shader and properties (the copy owns nothing of the source).
    Material(const Material& other) = default;
    Material& operator=(const Material& other) = default;

    /// A copy owned by the run, for code that makes materials of its own ("a new material
    /// copied from another"). It stays valid while any renderer shows it and at least until
    /// the next scene change.
    static Material* Instantiate(const Material& source);
    /// Takes `source`'s shader and properties (not its path), into the room this one has.
    void AssignValues(const Material& source);
    /// Room for `properties` of each kind.
    void ReserveRoom(size_t properties);
    /// Whether AssignValues(source), and a couple of properties more, fit without allocating.
    bool HasRoomFor(const Material& source) const;

    /// "lit", "unlit", "transparent", "sand", "glass", "skybox-gradient", "skybox-solid", ...
    std::string shader = "lit";
    /// Drawn after opaque objects, sorted back to front.
    bool transparent = false;
    /// Draw order inside a pass: lower first.
    int renderQueue = 2000;
    /// Both faces are drawn; otherwise faces seen from behind are skipped.
    bool doubleSided = false;

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }
    Texture* mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }

    bool HasProperty(std::string_view name) const;
    /// White (colours) or 0 (floats) or null (textures) when absent.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    Texture* GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, Texture* texture);

    struct ColorProperty {
        std::string name;
        Color value;
    };
    struct FloatProperty {
        std::string name;
        float value;
    };
    struct TextureProperty {
        std::string name;
        Texture* value;
    };
    const std::vector<ColorProperty>& colors() const { return _colors; }
    const std::vector<FloatProperty>& floats() const { return _floats; }
    const std::vector<TextureProperty>& textures() const { return _textures; }

private:
    std::vector<ColorProperty> _colors;
    std::vector<FloatProperty> _floats;
    std::vector<TextureProperty> _textures;
};

/// Shader names the renderer always has (a material may also name a file of content/shaders).
bool IsBuiltInShader(std::string_view name);

/// Registers the "material" asset kind with a library.
void RegisterMaterialKind(AssetLibrary& library);

/// Frees run-owned materials (Instantiate, renderers' own copies) that are not in `inUse`.
/// The render system calls this at each scene change, with what the surviving renderers and
/// the skybox still show.
void ReleaseUnusedMaterials(std::vector<const Material*> inUse);
/// Number of run-owned materials alive (tests and leak checks).
size_t RuntimeMaterialCount();

} // namespace engine
