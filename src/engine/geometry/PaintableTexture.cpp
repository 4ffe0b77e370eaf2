/*
 * Gives an object a texture to paint on, shows it on the object's renderer and turns brushes into
 * texel changes. The texture comes from a pool held by the asset library, or belongs to the
 * component when there is no library. Painting takes the mesh that shows, bakes it into a texel
 * map when needed, then paints through that map in the object's current pose. Acquire and Hold
 * raise a pooled texture's user count, and each holder gives its hold back through Release.
 */
#include "engine/geometry/PaintableTexture.h"

#include <algorithm>

#include "engine/content/Assets.h"
#include "engine/geometry/MeshFilter.h"
#include "engine/geometry/PaintSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

/// Painted textures of the whole run, kept by the asset library like the materials that show
/// them. A texture no painter holds any more is handed to the next painter that asks.
class PaintTexturePool final : public Asset {
public:
    // The first entry without users is reused even when its size differs, and is then resized; a
    // new texture is made only when all are in use. The caller becomes its one user.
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
    // The count never drops below zero, and at zero the texture stays allocated for the next
    // Acquire. Returns false for a texture that is not in this pool.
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
    // Each texture sits behind a unique_ptr, so pointers already handed out stay valid when this
    // vector grows.
    std::vector<Entry> _entries;
};

PaintTexturePool* Pool() {
    AssetLibrary* library = AssetLibrary::CurrentOrNull();
    if (!library) {
        return nullptr;
    }
    static constexpr const char* kPath = "engine/paint-textures";
    auto fresh = std::make_unique<PaintTexturePool>();
    // The raw pointer is taken before the move empties `fresh`. It is returned only if the library
    // accepts this pool; otherwise the one already under the path is looked up.
    PaintTexturePool* made = fresh.get();
    if (library->Add(kPath, std::move(fresh))) {
        return made;
    }
    return dynamic_cast<PaintTexturePool*>(library->GetAny(kPath, "paint-texture-pool"));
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
}

// Gives back one pool hold or frees the component's own texture; `_ownTexture` tells the two cases
// apart, so it is reset last.
void PaintableTexture::Release() {
    if (_texture && !_ownTexture) {
        if (PaintTexturePool* pool = Pool()) {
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
        // The bits of `corner` choose max or min per axis: 5 is binary 101, so max x, min y, max
        // z. Corner 0 seeded the box; all eight count because rotation can make any of them
        // outermost.
        const Vec3 p(corner & 1 ? local.max.x : local.min.x, corner & 2 ? local.max.y : local.min.y,
                     corner & 4 ? local.max.z : local.min.z);
        world.Encapsulate(Vec3(toWorld * Vec4(p, 1)));
    }
    return world;
}

size_t PaintableTexture::Paint(const TexelMap::Brush& brush) {
    PaintMemo once;
    return Paint(brush, once);
}

size_t PaintableTexture::Paint(const TexelMap::Brush& brush, PaintMemo& memo) {
    const Mesh* mesh = PaintedMesh();
    Texture* t = texture();
    if (!mesh || !t) {
        return 0;
    }
    // The map fits one mesh and one texture size. Rebake sets `_bakedVertices` to SIZE_MAX, which
    // no real vertex count equals, so this test then fails and bakes again.
    if (!_map.baked() || mesh->vertexCount() != _bakedVertices ||
        mesh->triangleCount() != _bakedTriangles || _map.width() != t->width() ||
        _map.height() != t->height()) {
        _map.Bake(*mesh, t->width(), t->height());
        _bakedVertices = mesh->vertexCount();
        _bakedTriangles = mesh->triangleCount();
        ++_bakeCount;
    }
    const Mat4& pose = transform().localToWorld();
    const TexelMap::Brush& b = memo.brush;
    // Raising `_bakeCount` on every bake makes older memos fail here, even if brush and pose are
    // unchanged.
    if (memo.settled && memo.texture == t && memo.version == t->contentVersion() &&
        memo.bake == _bakeCount && b.center == brush.center && b.radius == brush.radius &&
        b.color == brush.color && b.hardness == brush.hardness && memo.pose == pose) {
        return 0;
    }
    const size_t changed = _map.Paint(*t, pose, brush);
    // The version is read after painting, so it includes this paint's own changes. A paint that
    // changes 40 texels is not settled and the next call paints again; once a call changes 0,
    // later identical calls return early.
    memo = {t, t->contentVersion(), _bakeCount, pose, brush, changed == 0};
    return changed;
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
}

void PaintableTexture::OnStart() {
    // A renderer listed after this component had no materials yet when it was created.
    ShowOnRenderer();
}

void PaintableTexture::OnActivate() {
    if (PaintSystem* system = PaintSystem::Of(world())) {
        system->Add(*this);
    }
}

void PaintableTexture::OnDeactivate() {
    if (PaintSystem* system = PaintSystem::Of(world())) {
        system->Remove(*this);
    }
}

void PaintableTexture::OnDestroy() {
    Release();
}

void PaintableTexture::OnCopiedFrom(const Component& source) {
    const auto& from = static_cast<const PaintableTexture&>(source);
    if (!from._texture) {
        return;
    }
    // A cut-off part keeps the block's UVs, so it shows (and takes) the same paint.
    if (from._ownTexture) {
        _ownTexture = std::make_unique<Texture>(*from._ownTexture);
        // An own texture is duplicated, so later paint on one object does not reach the other. A
        // pooled one is shared instead, and is taken only if Hold counted this component, which
        // balances its later Release.
        _texture = _ownTexture.get();
    } else if (PaintTexturePool* pool = Pool(); pool && pool->Hold(from._texture, +1)) {
        _texture = from._texture;
    }
}

} // namespace engine
