/*
 * Loads materials from content, stores their named colours, floats and textures, and recycles the
 * copies made at run time. Instantiate takes a spare with enough room, or allocates a new
 * material, and puts it in the runtime pool, which owns it. ReleaseUnusedMaterials later moves
 * copies that are no longer shown back to the spares, so one object can serve many renderers in
 * turn. RegisterMaterialKind fills the spares up front. A pointer from Instantiate holds only as
 * long as each release call lists it as in use.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "engine/image/Texture.h"

namespace engine {
namespace {

// Materials made at run time. They are not freed with the renderer that made them, because
// another renderer may have been given the same one (a sliced part shows its parent's copy).
std::vector<std::unique_ptr<Material>>& RuntimeMaterials() {
    static std::vector<std::unique_ptr<Material>> pool;
    return pool;
}

// Materials kept for the next copies: those a scene change found unused, and some made with
// room, so that a renderer asking for its own copy in play takes one instead of allocating.
constexpr size_t kReadySpares = 192;
constexpr size_t kMostSpares = 512;
constexpr size_t kPropertiesRoom = 16;

std::unique_ptr<Material> NewSpare() {
    auto m = std::make_unique<Material>();
    m->ReserveRoom(kPropertiesRoom);
    return m;
}

std::vector<std::unique_ptr<Material>>& SpareMaterials() {
    static std::vector<std::unique_ptr<Material>> spares = [] {
        std::vector<std::unique_ptr<Material>> made;
        made.reserve(kMostSpares);
        while (made.size() < kReadySpares) {
            made.push_back(NewSpare());
        }
        return made;
    }();
    return spares;
}

// The result points into the vector, so it must not be kept across a SetProperty that may append
// to the same list.
template <class P> const P* FindProperty(const std::vector<P>& list, std::string_view name) {
    for (const P& p : list) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// Overwriting an existing name allocates no new entry; an unknown name is appended. Colours,
// floats and textures are separate lists, so the same name can stand in more than one of them.
template <class P, class V> void SetProperty(std::vector<P>& list, std::string_view name, V value) {
    for (P& p : list) {
        if (p.name == name) {
            p.value = value;
            return;
        }
    }
    list.push_back({std::string(name), value});
}

bool ReadColorValue(const Value& v, Color& out) {
    if (v.IsString()) {
        return !v.AsString().empty() && v.AsString()[0] == '#' &&
               ParseHexColor(v.AsString().c_str(), out);
    }
    if (!v.IsArray() || (v.items().size() != 3 && v.items().size() != 4)) {
        return false;
    }
    // Alpha starts at 1 for the three-number form: [1, 0.5, 0] reads as (1, 0.5, 0, 1). The result
    // goes to out only after each item proved to be a number.
    Color c{1, 1, 1, 1};
    for (size_t i = 0; i < v.items().size(); ++i) {
        if (!v.items()[i].IsNumber()) {
            return false;
        }
        c[static_cast<int>(i)] = static_cast<float>(v.items()[i].AsNumber());
    }
    out = c;
    return true;
}

// The value's form decides the property's type: a number is a float, an array or "#" string a
// colour, and another non-empty string a texture path. A malformed "#" string is not tried as a
// path but ends in the error at the bottom.
void ReadProperty(Material& material, const std::string& name, const Value& v,
                  AssetLoadContext& context) {
    ReadContext& read = context.read;
    ReadContext::Scope scope(read, name);
    if (v.IsNumber()) {
        material.SetFloat(name, static_cast<float>(v.AsNumber()));
        return;
    }
    Color c;
    if (ReadColorValue(v, c)) {
        material.SetColor(name, c);
        return;
    }
    if (v.IsString() && !v.AsString().empty() && v.AsString()[0] != '#') {
        std::string error;
        Texture* texture = context.library.Get<Texture>(v.AsString(), &error);
        if (!texture) {
            read.Error(error);
            return;
        }
        material.SetTexture(name, texture);
        return;
    }
    read.Error("expected a colour ([r, g, b, a] or \"#RRGGBB\"), a number or a texture path, "
               "got " +
               v.Describe());
}

bool ShaderFileExists(const AssetLibrary& library, const std::string& shader) {
    // Names are plain words: a shader name is never a path out of the content folder.
    if (shader.find_first_of("/\\.:") != std::string::npos) {
        return false;
    }
    // With an error code, a failed file query counts as "not there" instead of throwing. Both
    // stages must exist, since a shader needs its vertex and its fragment file.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::path(library.contentDir()) / "shaders" / shader;
    return std::filesystem::exists(base.string() + ".vert", ec) &&
           std::filesystem::exists(base.string() + ".frag", ec);
}

// Errors are reported and reading goes on, so one load can name several mistakes; the material is
// given up only at the end.
std::unique_ptr<Asset> LoadMaterial(const Value& file, AssetLoadContext& context) {
    ReadContext& read = context.read;
    auto material = std::make_unique<Material>();
    bool queueGiven = false;
    bool sidesGiven = false;
    for (const Value::Member& m : file.members()) {
        const std::string& key = m.first;
        const Value& v = m.second;
        ReadContext::Scope scope(read, key);
        if (key == "kind") {
            continue;
        }
        if (key == "shader") {
            if (!v.IsString()) {
                read.Error("expected a shader name, got " + v.Describe());
            } else if (!IsBuiltInShader(v.AsString()) &&
                       !ShaderFileExists(context.library, v.AsString())) {
                read.Error("unknown shader \"" + v.AsString() + "\"");
            } else {
                material->shader = v.AsString();
            }
        } else if (key == "transparent") {
            if (!v.IsBool()) {
                read.Error("expected true or false, got " + v.Describe());
            } else {
                material->transparent = v.AsBool();
            }
        } else if (key == "doubleSided") {
            if (!v.IsBool()) {
                read.Error("expected true or false, got " + v.Describe());
            } else {
                material->doubleSided = v.AsBool();
                sidesGiven = true;
            }
        } else if (key == "renderQueue") {
            if (!v.IsInteger()) {
                read.Error("expected an int, got " + v.Describe());
            } else {
                material->renderQueue = static_cast<int>(v.AsNumber());
                queueGiven = true;
            }
        } else if (key == "properties") {
            if (!v.IsObject()) {
                read.Error("expected an object of named properties, got " + v.Describe());
                continue;
            }
            for (const Value::Member& p : v.members()) {
                ReadProperty(*material, p.first, p.second, context);
            }
        } else {
            read.Error("unknown field");
        }
    }
    // These defaults wait until the loop is done because members come in file order: "renderQueue"
    // or "doubleSided" may stand before or after "transparent", and an explicit value must win
    // either way.
    if (material->transparent && !queueGiven) {
        material->renderQueue = 3000;
    }
    if (material->transparent && !sidesGiven) {
        material->doubleSided = true; // glass shows its far wall through the near one
    }
    if (!read.ok()) {
        return nullptr;
    }
    return material;
}

} // namespace

// The caller gets a pointer it does not own and must not delete; the runtime pool keeps the
// material.
Material* Material::Instantiate(const Material& source) {
    std::unique_ptr<Material> copy;
    std::vector<std::unique_ptr<Material>>& spares = SpareMaterials();
    // Searching from the back means that a fitting spare is usually erased near the end, where few
    // entries have to shift.
    for (size_t i = spares.size(); i-- > 0;) {
        if (spares[i]->HasRoomFor(source)) {
            copy = std::move(spares[i]);
            spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
            // The spare's old property lists are replaced whole, so nothing from its earlier use
            // shows through.
            copy->AssignValues(source);
            break;
        }
    }
    if (!copy) {
        copy = std::make_unique<Material>(source);
        copy->path.clear(); // a copy is nobody's asset
    }
    Material* pointer = copy.get();
    RuntimeMaterials().push_back(std::move(copy));
    return pointer;
}

// Leaves path alone, so a spare filled from a loaded asset does not pass for that asset. A new
// value field in Material must be added here, or recycled copies would keep the previous user's
// value.
void Material::AssignValues(const Material& source) {
    shader = source.shader;
    transparent = source.transparent;
    renderQueue = source.renderQueue;
    doubleSided = source.doubleSided;
    _colors = source._colors;
    _floats = source._floats;
    _textures = source._textures;
}

void Material::ReserveRoom(size_t properties) {
    shader.reserve(32);
    _colors.reserve(properties);
    _floats.reserve(properties);
    _textures.reserve(properties);
}

// The two extra places let a copy gain two properties of a type without its list growing. A spare
// reserved for 16 thus takes a source with up to 14 of each.
bool Material::HasRoomFor(const Material& source) const {
    // Property names are short enough to be kept inside their strings.
    return shader.capacity() >= source.shader.size() &&
           _colors.capacity() >= source._colors.size() + 2 &&
           _floats.capacity() >= source._floats.size() + 2 &&
           _textures.capacity() >= source._textures.size() + 2;
}

bool Material::HasProperty(std::string_view name) const {
    return FindProperty(_colors, name) || FindProperty(_floats, name) ||
           FindProperty(_textures, name);
}

// A missing colour reads as opaque white, a missing float as 0 and a missing texture as null.
// HasProperty tells these from values that were really set.
Color Material::GetColor(std::string_view name) const {
    const ColorProperty* p = FindProperty(_colors, name);
    return p ? p->value : Color(1, 1, 1, 1);
}

void Material::SetColor(std::string_view name, Color value) {
    SetProperty(_colors, name, value);
}

float Material::GetFloat(std::string_view name) const {
    const FloatProperty* p = FindProperty(_floats, name);
    return p ? p->value : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
    SetProperty(_floats, name, value);
}

Texture* Material::GetTexture(std::string_view name) const {
    const TextureProperty* p = FindProperty(_textures, name);
    return p ? p->value : nullptr;
}

void Material::SetTexture(std::string_view name, Texture* texture) {
    SetProperty(_textures, name, texture);
}

bool IsBuiltInShader(std::string_view name) {
    static constexpr std::string_view kShaders[] = {
        "lit", "unlit", "transparent", "sand", "glass", "skybox-gradient", "skybox-solid"};
    return std::find(std::begin(kShaders), std::end(kShaders), name) != std::end(kShaders);
}

void RegisterMaterialKind(AssetLibrary& library) {
    library.RegisterKind(Material::kAssetKind, LoadMaterial);
    // The first scene's copies come from the spares too, made now, before any play.
    SpareMaterials();
    RuntimeMaterials().reserve(kMostSpares);
}

// The list must name each runtime material still shown: one left out may be handed to the next
// copy and overwritten, or freed, while its pointer is still in use.
void ReleaseUnusedMaterials(std::vector<const Material*> inUse) {
    // The binary search below needs sorted pointers; duplicates do no harm.
    std::sort(inUse.begin(), inUse.end());
    auto& pool = RuntimeMaterials();
    auto& spares = SpareMaterials();
    spares.reserve(kMostSpares);
    size_t kept = 0;
    for (std::unique_ptr<Material>& m : pool) {
        if (std::binary_search(inUse.begin(), inUse.end(), static_cast<const Material*>(m.get()))) {
            // Kept entries close up towards the front: of A, B, C with B unused, C moves to the
            // second place. If nothing was dropped yet, the entry moves onto itself and keeps its
            // pointer.
            pool[kept++] = std::move(m);
        } else if (spares.size() < kMostSpares) {
            // Room is topped up before the material becomes a spare, since one allocated by direct
            // copy may have lists just big enough for its source.
            m->ReserveRoom(kPropertiesRoom);
            spares.push_back(std::move(m)); // nobody shows it: the next copy takes it
        }
    }
    // Cuts off the emptied places, and frees unused materials that found the spares full and were
    // not overwritten already.
    pool.resize(kept);
    // Play may have used up spares, so they are refilled here: with 150 left, 42 new ones are
    // made.
    while (spares.size() < kReadySpares) {
        spares.push_back(NewSpare());
    }
    // Room for the copies of a scene's play, so that keeping one allocates nothing.
    pool.reserve(pool.size() + kMostSpares);
}

// Counts the pool only; waiting spares are not included.
size_t RuntimeMaterialCount() {
    return RuntimeMaterials().size();
}

} // namespace engine
