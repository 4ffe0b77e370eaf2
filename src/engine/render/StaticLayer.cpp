/*
 * Decides for each frame which draws can come from a kept picture of the scene's resting parts and
 * which must be drawn live. Decide hashes the view and the draws, counts how long they have stayed
 * the same, and then reuses the picture, has a new one made through Build, or leaves everything
 * live. The history of the draws sits in a hash table that is rebuilt now and then to drop those
 * no longer seen. The plan's marks run parallel to the frame's lists, so LiveArea needs the very
 * frame the plan was made for.
 */
#include "engine/render/StaticLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/image/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {

// Serves both as the age limit and as the interval between clean-ups, so an entry can outlive the
// limit: last seen in frame 1, it survives the clean-up at 120 (age 119) and goes at 240.
constexpr size_t kForgetAfterFrames = 120;

/// Vectors refilled every frame to the frame's size grow by doubling, not to the exact size
/// (assign would reallocate for every new largest frame).
template <class T> void Fill(std::vector<T>& v, size_t size, const T& value) {
    if (size > v.capacity()) {
        v.reserve(std::max(size, 2 * v.capacity()));
    }
    v.assign(size, value);
}

/// FNV-1a over raw bytes: the values are compared for equality only, never stored.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h = (h ^ p[i]) * 1099511628211ull;
        }
    }
    // Hashes the bytes as they lie in memory: a pointer counts by its address, not by what it
    // points to, and 0.0 differs from -0.0, which at worst makes an unchanged draw look changed.
    template <class T> void Add(const T& value) { Bytes(&value, sizeof value); }
};

void AddMaterial(Hasher& h, const Material& m) {
    h.Add(&m);
    h.Bytes(m.shader.data(), m.shader.size());
    h.Add(m.doubleSided);
    h.Add(m.renderQueue);
    for (const Material::FloatProperty& f : m.floats()) {
        h.Add(f.value);
    }
    for (const Material::ColorProperty& c : m.colors()) {
        h.Add(c.value);
    }
    for (const Material::TextureProperty& t : m.textures()) {
        h.Add(t.value);
        if (t.value) {
            h.Add(t.value->sizeVersion());
            h.Add(t.value->contentVersion()); // painting marks what it changed
            h.Add(t.value->linearFilter);
            h.Add(t.value->repeat);
        }
    }
}

// Describes how a draw looks, not which one it is, so the item's key is left out. The mesh version
// catches vertices that were changed behind the same pointer.
uint64_t Signature(const DrawItem& item) {
    Hasher h;
    h.Add(item.mesh);
    h.Add(item.mesh->version());
    h.Add(item.subMesh);
    h.Add(item.model);
    AddMaterial(h, *item.material);
    return h.h;
}

int Triangles(const DrawItem& item) {
    // A negative sub-mesh turns into a huge number here, so the one range test covers both ends.
    const auto sub = static_cast<size_t>(item.subMesh);
    return sub < item.mesh->subMeshes.size()
               ? static_cast<int>(item.mesh->subMeshes[sub].size() / 3)
               : 0;
}

bool SameBlob(const ShadowBlob& a, const ShadowBlob& b) {
    return a.center == b.center && a.radii == b.radii && a.strength == b.strength;
}

/// Grows a screen area by what a world-space box covers; false when part of the box lies
/// behind the camera (then it may cover anything).
bool Cover(const Mat4& toClip, Vec3 lo, Vec3 hi, const RenderFrame& f, Vec2& min, Vec2& max) {
    // The bits of i choose the corner: 5 (binary 101) takes hi.x, lo.y and hi.z.
    for (int i = 0; i < 8; ++i) {
        const Vec4 p =
            toClip * Vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1);
        // At or behind the eye, dividing by w would blow up or mirror the point, so no pixel box
        // can be given.
        if (p.w <= 1e-4f) {
            return false;
        }
        // Maps -1..1 to the frame's size: x / w = 0.5 on a frame 800 wide gives 0.75 * 800 = 600.
        const Vec2 pixel = (Vec2(p.x, p.y) / p.w * 0.5f + 0.5f) *
                           Vec2(static_cast<float>(f.width), static_cast<float>(f.height));
        min = glm::min(min, pixel);
        max = glm::max(max, pixel);
    }
    return true;
}

} // namespace

// Gives the pixel rectangle around what the plan leaves unmarked, plus the particles, which have
// no marks and so count as live. As soon as one box reaches behind the camera the answer is the
// whole frame.
StaticLayer::Area StaticLayer::LiveArea(const RenderFrame& f, const Plan& plan) {
    const Mat4 viewProj = f.camera.projection * f.camera.view;
    Vec2 min(std::numeric_limits<float>::max());
    Vec2 max(std::numeric_limits<float>::lowest());
    const Area whole{0, 0, f.width, f.height};
    auto items = [&](const std::vector<DrawItem>& list, const std::vector<uint8_t>& marks) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (i < marks.size() && marks[i]) {
                continue;
            }
            // From the vertices, not the mesh's stored bounds: a deformer may have moved them.
            const Mesh& mesh = *list[i].mesh;
            if (mesh.positions.empty()) {
                continue;
            }
            Vec3 lo = mesh.positions[0];
            Vec3 hi = lo;
            for (const Vec3& p : mesh.positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            if (!Cover(viewProj * list[i].model, lo, hi, f, min, max)) {
                return false;
            }
        }
        return true;
    };
    if (!items(f.opaque, plan.opaque) || !items(f.transparent, plan.transparent)) {
        return whole;
    }
    for (size_t i = 0; i < f.shadows.size(); ++i) {
        if (i < plan.shadows.size() && plan.shadows[i]) {
            continue;
        }
        const ShadowBlob& b = f.shadows[i];
        // A blob lies flat: its second radius runs along world z, and the box has no height.
        const Vec3 r(b.radii.x, 0, b.radii.y);
        if (!Cover(viewProj, b.center - r, b.center + r, f, min, max)) {
            return whole;
        }
    }
    for (const ParticleSystem* system : f.particles) {
        for (const Particle& p : system->particles()) {
            // A billboard of that size, turned any way, stays inside this box.
            const Vec3 r(system->SizeOf(p) * 0.71f);
            if (!Cover(viewProj, p.position - r, p.position + r, f, min, max)) {
                return whole;
            }
        }
    }
    // The bounds are still inside out, so nothing live was met.
    if (min.x > max.x) {
        return {};
    }
    // A pixel's margin for the rasteriser's rounding.
    Area area{static_cast<int>(std::floor(min.x)) - 1, static_cast<int>(std::floor(min.y)) - 1,
              static_cast<int>(std::ceil(max.x)) + 1, static_cast<int>(std::ceil(max.y)) + 1};
    // Clamping both ends collapses an area off the screen to nothing: -50 to -10 becomes 0 to 0.
    area.x0 = std::clamp(area.x0, 0, f.width);
    area.y0 = std::clamp(area.y0, 0, f.height);
    area.x1 = std::clamp(area.x1, 0, f.width);
    area.y1 = std::clamp(area.y1, 0, f.height);
    return area;
}

StaticLayer::StaticLayer() {
    // Room for a busy frame up front, so that the lists refilled each frame do not grow in play.
    for (std::vector<uint8_t>* marks : {&_plan.opaque, &_plan.transparent}) {
        marks->reserve(1024);
    }
    _plan.shadows.reserve(64);
    _opaqueStates.reserve(1024);
    _transparentStates.reserve(256);
    for (std::vector<int>* still : {&_shadowStill, &_lastShadowStill}) {
        still->reserve(64);
    }
    _lastShadows.reserve(64);
    _matched.reserve(64);
    _pictureShadows.reserve(64);
    // Insert needs a table to probe, so the first 1024 slots are made here.
    MakeRoom(0);
}

// Returns the slot of this id, or claims the first free one with a fresh state. The size must be a
// power of two for the mask to work, and a free slot must exist or the probing would never end;
// MakeRoom sees to both by keeping the table at most half full.
StaticLayer::Slot& StaticLayer::Insert(std::vector<Slot>& slots, uint64_t id) {
    // The finaliser of splitmix64 spreads ids that differ in few bits over the whole table.
    uint64_t h = id;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (!slot.used) {
            slot.used = true;
            slot.id = id;
            slot.state = {};
            if (&slots == &_slots) {
                ++_slotsUsed;
            }
            return slot;
        }
        if (slot.id == id) {
            return slot;
        }
    }
}

// Reserves for the worst case, in which every coming item is new. With 400 slots used and 200 more
// to come, 600 * 2 exceeds 1024, so the table doubles to 2048.
void StaticLayer::MakeRoom(size_t more) {
    size_t size = std::max<size_t>(_slots.size(), 1024);
    while ((_slotsUsed + more) * 2 > size) {
        size *= 2;
    }
    if (size == _slots.size()) {
        return;
    }
    _oldSlots.swap(_slots);
    _slots.assign(size, Slot{});
    _slotsUsed = 0;
    for (const Slot& old : _oldSlots) {
        if (old.used) {
            Insert(_slots, old.id).state = old.state;
        }
    }
    // The spare table must match the new size, because Forget swaps the two.
    _oldSlots.assign(size, Slot{});
}

void StaticLayer::Forget() {
    // Rebuilt rather than erased in place: linear probing cannot leave holes in a run.
    _oldSlots.swap(_slots);
    // After the swap this is the former spare, which may hold entries of an earlier rebuild.
    std::fill(_slots.begin(), _slots.end(), Slot{});
    _slotsUsed = 0;
    for (const Slot& old : _oldSlots) {
        if (old.used && _frame - old.state.seenFrame <= kForgetAfterFrames) {
            Insert(_slots, old.id).state = old.state;
        }
    }
}

// Counts the frames in a row in which a draw was present and unchanged; a skipped frame or a new
// signature starts again at 0. If two draws of one frame share key and sub-mesh, the second finds
// the state already seen in this frame and resets it, so such a pair does not come to rest.
StaticLayer::ItemState& StaticLayer::Track(const DrawItem& item, uint64_t signature) {
    const uint64_t id = item.key * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(item.subMesh);
    ItemState& s = Insert(_slots, id).state;
    if (s.seenFrame + 1 == _frame && s.signature == signature) {
        ++s.still;
    } else {
        s.still = 0;
        s.signature = signature;
    }
    s.seenFrame = _frame;
    return s;
}

// Call it once per frame, since stillness is counted in calls. The returned plan is a member that
// the next call overwrites.
const StaticLayer::Plan& StaticLayer::Decide(const RenderFrame& f, const Animated& animated) {
    ++_frame;
    // Whatever goes into this hash affects the whole picture, so one change here rules out reuse
    // for the frame.
    Hasher global;
    global.Add(f.camera.valid);
    global.Add(f.camera.view);
    global.Add(f.camera.projection);
    global.Add(f.camera.background);
    global.Add(f.width);
    global.Add(f.height);
    global.Add(f.lightDirection);
    global.Add(f.lightColor);
    global.Add(f.ambientSky);
    global.Add(f.ambientGround);
    if (f.skybox) {
        AddMaterial(global, *f.skybox);
        if (animated(*f.skybox)) {
            // The frame number makes the hash differ each time, so no picture is kept under a sky
            // that animates.
            global.Add(_frame);
        }
    }
    if (global.h == _global) {
        ++_globalStill;
    } else {
        _global = global.h;
        _globalStill = 0;
    }

    // Cleaning and growing both move the states to other slots, so they must come before tracking,
    // which collects pointers into the table for the rest of the call.
    if (_frame % kForgetAfterFrames == 0) {
        Forget();
    }
    MakeRoom(f.opaque.size() + f.transparent.size());
    auto track = [&](const std::vector<DrawItem>& items, std::vector<ItemState*>& states) {
        states.clear();
        for (const DrawItem& item : items) {
            // Something that animates by itself never counts as still.
            const uint64_t signature =
                animated(*item.material) ? Signature(item) ^ _frame : Signature(item);
            states.push_back(&Track(item, signature));
        }
    };
    track(f.opaque, _opaqueStates);
    track(f.transparent, _transparentStates);

    // Blobs have no name: one is still while an equal one was there the frame before.
    Fill(_shadowStill, f.shadows.size(), 0);
    Fill<uint8_t>(_matched, _lastShadows.size(), 0);
    for (size_t i = 0; i < f.shadows.size(); ++i) {
        for (size_t j = 0; j < _lastShadows.size(); ++j) {
            // An old blob can be matched once only, so two equal blobs need two equal ones in the
            // frame before to both count as still.
            if (!_matched[j] && SameBlob(f.shadows[i], _lastShadows[j])) {
                _matched[j] = 1;
                _shadowStill[i] = _lastShadowStill[j] + 1;
                break;
            }
        }
    }
    if (f.shadows.size() > _lastShadows.capacity()) {
        _lastShadows.reserve(std::max(f.shadows.size(), 2 * _lastShadows.capacity()));
    }
    // Replaced only after the matching above; the list and its counts must stay parallel for the
    // next frame.
    _lastShadows.assign(f.shadows.begin(), f.shadows.end());
    Fill(_lastShadowStill, _shadowStill.size(), 0);
    std::copy(_shadowStill.begin(), _shadowStill.end(), _lastShadowStill.begin());

    Fill<uint8_t>(_plan.opaque, f.opaque.size(), 0);
    Fill<uint8_t>(_plan.transparent, f.transparent.size(), 0);
    Fill<uint8_t>(_plan.shadows, f.shadows.size(), 0);
    if (!f.camera.valid) {
        _valid = false;
        _plan.mode = Mode::Live;
        return _plan;
    }

    if (_valid && _global == _pictureGlobal) {
        auto inPicture = [&](const ItemState& s) {
            // The generation tells that the item went into the current picture, the signature that
            // it has not changed since.
            return s.generation == _generation && s.pictureSignature == s.signature;
        };
        size_t kept = 0;
        // Depth grows away from the viewer, so the maximum is the farthest live draw; with none it
        // stays at minus infinity and passes the test below.
        float farthestMoving = -std::numeric_limits<float>::infinity();
        int stillOutside = 0;
        auto mark = [&](const std::vector<DrawItem>& items, const std::vector<ItemState*>& states,
                        std::vector<uint8_t>& out) {
            for (size_t i = 0; i < items.size(); ++i) {
                if (inPicture(*states[i])) {
                    out[i] = 1;
                    ++kept;
                } else {
                    farthestMoving = std::max(farthestMoving, items[i].depth);
                    if (states[i]->still >= kStillFrames) {
                        stillOutside += Triangles(items[i]);
                    }
                }
            }
        };
        mark(f.opaque, _opaqueStates, _plan.opaque);
        mark(f.transparent, _transparentStates, _plan.transparent);
        bool shadowsKept = true;
        // Every blob in the picture needs its own equal in this frame, or the picture would show a
        // shadow that is gone.
        for (const ShadowBlob& blob : _pictureShadows) {
            bool found = false;
            for (size_t i = 0; i < f.shadows.size() && !found; ++i) {
                if (!_plan.shadows[i] && SameBlob(blob, f.shadows[i])) {
                    _plan.shadows[i] = 1;
                    found = true;
                }
            }
            shadowsKept = shadowsKept && found;
        }
        // A pictured draw that vanished or changed lowers the count. A live draw must also be
        // nearer than the nearest pictured transparent one, or it would be painted over something
        // that belongs in front of it.
        if (kept == _pictureItems && shadowsKept && farthestMoving < _nearestPictureTransparent) {
            // Worth a new picture when enough has come to rest outside this one.
            if (stillOutside * 4 <= _plan.pictureTriangles) {
                _plan.mode = Mode::Reuse;
                return _plan;
            }
        }
    }
    // The picture is dropped, and the marks set while testing it must go, as Build expects empty
    // ones.
    _valid = false;
    std::fill(_plan.opaque.begin(), _plan.opaque.end(), 0);
    std::fill(_plan.transparent.begin(), _plan.transparent.end(), 0);
    std::fill(_plan.shadows.begin(), _plan.shadows.end(), 0);
    _plan.mode = Mode::Live;
    if (_globalStill >= kStillFrames) {
        Build(f);
    }
    return _plan;
}

// Picks the resting draws for a new picture, or clears the marks of the draws and leaves the plan
// live when too few are at rest. It relies on the states and shadow counts Decide has just filled
// in.
void StaticLayer::Build(const RenderFrame& f) {
    int total = 0;
    int kept = 0;
    float farthestMoving = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < f.opaque.size(); ++i) {
        total += Triangles(f.opaque[i]);
        if (_opaqueStates[i]->still >= kStillFrames) {
            _plan.opaque[i] = 1;
            kept += Triangles(f.opaque[i]);
        } else {
            farthestMoving = std::max(farthestMoving, f.opaque[i].depth);
        }
    }
    for (size_t i = 0; i < f.transparent.size(); ++i) {
        total += Triangles(f.transparent[i]);
        if (_transparentStates[i]->still < kStillFrames) {
            farthestMoving = std::max(farthestMoving, f.transparent[i].depth);
        }
    }
    // A still transparent draw in front of something moving must be drawn after it, so stays
    // out (leaving it out moves nothing farther back, so one pass settles it).
    float nearest = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < f.transparent.size(); ++i) {
        // With something moving at depth 8, a resting transparent draw at 12 goes into the picture
        // and one at 5 stays live.
        if (_transparentStates[i]->still >= kStillFrames &&
            f.transparent[i].depth > farthestMoving) {
            _plan.transparent[i] = 1;
            kept += Triangles(f.transparent[i]);
            nearest = std::min(nearest, f.transparent[i].depth);
        }
    }
    // A picture must also hold at least half of the frame's triangles: 3000 out of 7000 fails, as
    // 6000 is below 7000.
    if (kept < kMinTriangles || kept * 2 < total) {
        std::fill(_plan.opaque.begin(), _plan.opaque.end(), 0);
        std::fill(_plan.transparent.begin(), _plan.transparent.end(), 0);
        return;
    }
    // Raising the number ends the membership of all earlier items at once, without a walk through
    // the table.
    ++_generation;
    _pictureItems = 0;
    auto keep = [&](const std::vector<uint8_t>& marks, const std::vector<ItemState*>& states) {
        for (size_t i = 0; i < marks.size(); ++i) {
            if (marks[i]) {
                states[i]->generation = _generation;
                states[i]->pictureSignature = states[i]->signature;
                ++_pictureItems;
            }
        }
    };
    keep(_plan.opaque, _opaqueStates);
    keep(_plan.transparent, _transparentStates);
    _pictureShadows.clear();
    for (size_t i = 0; i < f.shadows.size(); ++i) {
        if (_shadowStill[i] >= kStillFrames) {
            _plan.shadows[i] = 1;
            _pictureShadows.push_back(f.shadows[i]);
        }
    }
    _valid = true;
    _pictureGlobal = _global;
    // Infinity when no transparent draw was kept, so live draws at any finite depth allow reuse.
    _nearestPictureTransparent = nearest;
    _plan.pictureTriangles = kept;
    _plan.mode = Mode::Rebuild;
}

} // namespace engine
