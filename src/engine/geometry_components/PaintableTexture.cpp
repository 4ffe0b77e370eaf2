#include "engine/geometry_components/PaintableTexture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/Trace.h"
#include "engine/geometry_components/PaintSystem.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Painted textures of the whole run, kept by the asset library like the materials that show
/// them. A texture no painter holds any more is handed to the next painter that asks.
class PaintTexturePool final : public Asset {
public:
    Texture* Acquire(int width, int height, Rgba8 fill) {
        for (Entry& e : _entries) {
            if (e.users == 0) {
                e.users = 1;
                if (e.texture->width() == width && e.texture->height() == height) {
                    e.texture->Fill(fill);
                } else {
                    e.texture->Resize(width, height, fill);
                }
                return e.texture.get();
            }
        }
        _entries.push_back({std::make_unique<Texture>(width, height, fill), 1});
        return _entries.back().texture.get();
    }
    bool Hold(Texture* t, int delta) {
        for (Entry& e : _entries) {
            if (e.texture.get() == t) {
                e.users = std::max(0, e.users + delta);
                return true;
            }
        }
        return false;
    }

private:
    struct Entry {
        std::unique_ptr<Texture> texture;
        int users;
    };
    std::vector<Entry> _entries;
};

namespace {

PaintTexturePool* Pool() {
    AssetLibrary* library = AssetLibrary::CurrentOrNull();
    if (!library) {
        return nullptr;
    }
    static constexpr const char* kPath = "engine/paint-textures";
    auto fresh = std::make_unique<PaintTexturePool>();
    PaintTexturePool* made = fresh.get();
    if (library->Add(kPath, std::move(fresh))) {
        return made;
    }
    return dynamic_cast<PaintTexturePool*>(library->GetAny(kPath, "paint-texture-pool"));
}

/// Texel maps of the run, one per mesh shape and texture size: the painted objects of a level
/// often share a shape (two fillings, two inside helpers), and the next level of the same kind
/// or a restart finds its maps baked already.
class TexelMapCache final : public Asset {
public:
    /// The map for `mesh` at width x height, baked now if no mesh of that shape has one.
    const TexelMap& Get(const Mesh& mesh, int width, int height, bool& baked) {
        const uint64_t key = KeyOf(mesh, width, height);
        for (const Entry& e : _entries) {
            if (e.key == key && e.width == width && e.height == height && Same(e.shape, mesh)) {
                baked = false;
                return *e.map;
            }
        }
        Entry e{key, width, height, Mesh{}, std::make_unique<TexelMap>()};
        e.shape.positions = mesh.positions;
        e.shape.uvs = mesh.uvs;
        e.shape.subMeshes = mesh.subMeshes;
        e.map->Bake(mesh, width, height);
        _entries.push_back(std::move(e));
        baked = true;
        return *_entries.back().map;
    }

private:
    struct Entry {
        uint64_t key;
        int width, height;
        Mesh shape; // what the map was baked from: positions, UVs, triangles
        std::unique_ptr<TexelMap> map;
    };
    template <class T> static uint64_t Mix(uint64_t h, const std::vector<T>& items) {
        // FNV-1a over the bytes; the shape is compared in full on a match anyway.
        const auto* bytes = reinterpret_cast<const unsigned char*>(items.data());
        for (size_t i = 0, n = items.size() * sizeof(T); i < n; ++i) {
            h = (h ^ bytes[i]) * 0x100000001B3ULL;
        }
        return (h ^ items.size()) * 0x100000001B3ULL;
    }
    static uint64_t KeyOf(const Mesh& mesh, int width, int height) {
        uint64_t h = 0xCBF29CE484222325ULL ^ (static_cast<uint64_t>(width) << 32) ^
                     static_cast<uint64_t>(height);
        h = Mix(h, mesh.positions);
        h = Mix(h, mesh.uvs);
        for (const std::vector<uint32_t>& sub : mesh.subMeshes) {
            h = Mix(h, sub);
        }
        return h;
    }
    static bool Same(const Mesh& shape, const Mesh& mesh) {
        return shape.positions == mesh.positions && shape.uvs == mesh.uvs &&
               shape.subMeshes == mesh.subMeshes;
    }
    std::vector<Entry> _entries;
};

TexelMapCache* MapCache() {
    AssetLibrary* library = AssetLibrary::CurrentOrNull();
    if (!library) {
        return nullptr;
    }
    static constexpr const char* kPath = "engine/texel-maps";
    auto fresh = std::make_unique<TexelMapCache>();
    TexelMapCache* made = fresh.get();
    if (library->Add(kPath, std::move(fresh))) {
        return made;
    }
    return dynamic_cast<TexelMapCache*>(library->GetAny(kPath, "texel-map-cache"));
}

} // namespace

void PaintableTexture::Describe(Schema<PaintableTexture>& s) {
    s.Field("width", &PaintableTexture::_width)
        .Min(1)
        .Max(4096)
        .Doc("Texels across the paintable texture");
    s.Field("height", &PaintableTexture::_height)
        .Min(1)
        .Max(4096)
        .Doc("Texels down the paintable texture");
    s.Field("fillColor", &PaintableTexture::_fillColor)
        .Doc("Colour the texture starts with and returns to when cleared");
}

Texture* PaintableTexture::texture() {
    if (!_texture) {
        const int w = std::clamp(_width, 1, 4096), h = std::clamp(_height, 1, 4096);
        if (PaintTexturePool* pool = Pool()) {
            _pool = pool;
            _texture = pool->Acquire(w, h, ToRgba8(_fillColor));
        } else {
            _ownTexture = std::make_unique<Texture>(w, h, ToRgba8(_fillColor));
            _texture = _ownTexture.get();
        }
    }
    return _texture;
}

void PaintableTexture::Clear() {
    texture()->Fill(ToRgba8(_fillColor));
    ++_resets;
}

void PaintableTexture::Release() {
    if (_texture && !_ownTexture) {
        if (PaintTexturePool* pool = _pool ? _pool : Pool()) {
            pool->Hold(_texture, -1);
        }
    }
    _texture = nullptr;
    _ownTexture.reset();
}

const Mesh* PaintableTexture::PaintedMesh() const {
    // The renderer's mesh is what shows (a skinned mesh blends its own); else the filter's.
    if (const Renderer* r = object().Get<Renderer>()) {
        if (const Mesh* m = r->mesh()) {
            return m;
        }
    }
    const MeshFilter* f = object().Get<MeshFilter>();
    return f ? &f->mesh() : nullptr;
}

Bounds PaintableTexture::worldBounds() const {
    const Mesh* m = PaintedMesh();
    const Mat4& toWorld = transform().localToWorld();
    const Bounds local = m ? m->bounds() : Bounds{};
    const Vec3 first(toWorld * Vec4(local.min, 1));
    Bounds world{first, first};
    for (int corner = 1; corner < 8; ++corner) {
        const Vec3 p(corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                     corner & 4 ? local.max.z : local.min.z);
        world.Encapsulate(Vec3(toWorld * Vec4(p, 1)));
    }
    return world;
}

bool PaintableTexture::EnsureBaked() {
    const Mesh* mesh = PaintedMesh();
    Texture* t = texture();
    if (!mesh || !t) {
        return false;
    }
    if (_map && mesh->vertexCount() == _bakedVertices && mesh->triangleCount() == _bakedTriangles &&
        _map->width() == t->width() && _map->height() == t->height()) {
        return true;
    }
    bool baked = true;
    // A copy's mesh is a cut part, made once: it keeps a map of its own.
    TexelMapCache* cache = _copied ? nullptr : MapCache();
    if (cache) {
        _map = &cache->Get(*mesh, t->width(), t->height(), baked);
        _ownMap.reset();
    } else {
        if (!_ownMap) {
            _ownMap = std::make_unique<TexelMap>();
        }
        _ownMap->Bake(*mesh, t->width(), t->height());
        _map = _ownMap.get();
    }
    _bakedVertices = mesh->vertexCount();
    _bakedTriangles = mesh->triangleCount();
    ++_resets;
    if (baked && trace::Enabled()) {
        trace::Record("texel_map_baked", {{"object", object().Path()},
                                          {"texels", static_cast<uint64_t>(_map->texelCount())}});
    }
    return true;
}

size_t PaintableTexture::Paint(const TexelMap::Brush& brush) {
    if (!EnsureBaked()) {
        return 0;
    }
    return _map->Paint(*_texture, transform().localToWorld(), brush);
}

size_t PaintableTexture::PaintStroke(Vec3 fromInMesh, const TexelMap::Brush& brush) {
    if (!EnsureBaked()) {
        return 0;
    }
    return _map->PaintStroke(*_texture, transform().localToWorld(), fromInMesh, brush);
}

void PaintableTexture::ShowOnRenderer() {
    Renderer* r = object().Get<Renderer>();
    // The renderer's own copy of its material, so another object's material is not touched.
    Material* m = r && !r->sharedMaterials().empty() ? r->material() : nullptr;
    if (m && m->mainTexture() != texture()) {
        m->SetMainTexture(texture());
    }
}

void PaintableTexture::OnCreate() {
    texture();
    ShowOnRenderer();
    // Baked with the content, so that the first paint in play does not pay for it. A copy
    // waits: its mesh is replaced right after (a cut part), and it may never be painted.
    if (!_copied) {
        EnsureBaked();
    }
}

void PaintableTexture::OnStart() {
    // A renderer listed after this component had no materials yet when it was created.
    ShowOnRenderer();
}

void PaintableTexture::OnActivate() {
    if (PaintSystem* system = PaintSystem::CurrentOrNull()) {
        system->Add(*this);
    }
}

void PaintableTexture::OnDeactivate() {
    if (PaintSystem* system = PaintSystem::CurrentOrNull()) {
        system->Remove(*this);
    }
}

void PaintableTexture::OnDestroy() {
    Release();
}

void PaintableTexture::OnCopiedFrom(const Component& source) {
    const auto& from = static_cast<const PaintableTexture&>(source);
    _copied = true;
    // A part made ahead and copied into again gives back what it held from the first copy.
    if (_texture && !_ownTexture && _pool) {
        _pool->Hold(_texture, -1);
        _texture = nullptr;
    }
    if (!from._texture) {
        return;
    }
    // A cut-off part keeps the block's UVs, so it shows (and takes) the same paint.
    if (from._ownTexture) {
        // A part made ahead from the same block already has a texture of this size: the
        // pixels go into it.
        if (_ownTexture && _ownTexture->width() == from._ownTexture->width() &&
            _ownTexture->height() == from._ownTexture->height()) {
            *_ownTexture = *from._ownTexture;
        } else {
            _ownTexture = std::make_unique<Texture>(*from._ownTexture);
        }
        _texture = _ownTexture.get();
    } else if (PaintTexturePool* pool = from._pool ? from._pool : Pool();
               pool && pool->Hold(from._texture, +1)) {
        // The source's pool, kept since it took its texture: looking it up again in play
        // would allocate.
        _pool = pool;
        _texture = from._texture;
    }
}

} // namespace engine
