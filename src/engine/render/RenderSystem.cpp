/*
 * Turns the current world into one RenderFrame and passes it to the backend. Render calls
 * BuildFrame, which refills the same _frame each time: settings and light first, then the camera
 * and its frustum, then the draws, which depend on both. Renderers and world texts become
 * DrawItems, split into opaque, transparent and out-of-view lists; the first two are sorted before
 * shadows and particles are added. SceneUnloaded marks the next drawn frame as a scene's first and
 * releases materials that are no longer in use.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/WorldText.h"

namespace engine {
namespace {

// Packs the generation into the high 32 bits and the index into the low ones, so generation 2,
// index 5 gives 0x0000000200000005. The sorts use it to break ties, because the list of active
// renderers has no fixed order and equal depths could otherwise swap between frames.
uint64_t KeyOf(const Object& o) {
    return (static_cast<uint64_t>(o.Id().generation) << 32) | o.Id().index;
}

// Puts draws of one queue, shader and material side by side, nearest first, without reading
// programNear or materialNear, which are not filled in yet. The tuple from std::tie holds
// references, so it may only name members that outlive the lambda call, not its locals.
bool ByBatch(const DrawItem& a, const DrawItem& b) {
    const auto order = [](const DrawItem& d) {
        const Material* m = d.material;
        return std::tie(m->renderQueue, m->shader, d.material, d.depth, d.key, d.subMesh);
    };
    return order(a) < order(b);
}

bool OpaqueOrder(const DrawItem& a, const DrawItem& b) {
    // Batches of one program, then of one material, keep program and uniform changes as few as
    // ever; putting the nearer batches first lets the depth test spare the pixels they hide
    // (a software GL skips shading a hidden block of pixels, but only if the near one came first).
    const auto order = [](const DrawItem& d) {
        const Material* m = d.material;
        return std::tie(m->renderQueue, d.programNear, m->shader, d.materialNear, d.material,
                        d.depth, d.key, d.subMesh);
    };
    return order(a) < order(b);
}

/// Opaque draws in OpaqueOrder: grouped first, so that each batch knows its nearest draw.
void SortOpaque(std::vector<DrawItem>& items) {
    std::sort(items.begin(), items.end(), ByBatch);
    const auto sameProgram = [](const DrawItem& a, const DrawItem& b) {
        return a.material->renderQueue == b.material->renderQueue &&
               a.material->shader == b.material->shader;
    };
    for (size_t first = 0; first < items.size();) {
        size_t end = first;
        float programNear = items[first].depth;
        // Walks the material runs of one program. If material A has draws at depths 4 and 9 and B
        // of the same shader at 2 and 7, A's draws get materialNear 4, B's get 2, and both get
        // programNear 2, so the second sort draws B before A. Only these two fields change here,
        // so the grouping holds during the walk.
        while (end < items.size() && sameProgram(items[first], items[end])) {
            // Each material's run starts at its nearest draw.
            const DrawItem& start = items[end];
            size_t run = end;
            while (run < items.size() && items[run].material == start.material) {
                items[run].materialNear = start.depth;
                ++run;
            }
            programNear = std::min(programNear, start.depth);
            end = run;
        }
        for (size_t i = first; i < end; ++i) {
            items[i].programNear = programNear;
        }
        first = end;
    }
    std::sort(items.begin(), items.end(), OpaqueOrder);
}

// Blending needs what lies behind to be drawn first, so depth outranks shader and material here,
// even at the cost of more state changes.
bool TransparentOrder(const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueue != b.material->renderQueue) {
        return a.material->renderQueue < b.material->renderQueue;
    }
    if (a.depth != b.depth) {
        return a.depth > b.depth; // far first
    }
    if (a.key != b.key) {
        return a.key < b.key;
    }
    return a.subMesh < b.subMesh;
}

} // namespace

RenderSystem::RenderSystem(RenderBackend* backend) : _backend(backend) {
    _texts.reserve(64);
    _shadowScratch.reserve(256);
    _frame.shadows.reserve(64);
    // Room for a busy frame up front, so that a frame with more draws than any before (a pour
    // filling the glass) does not grow the lists in play.
    _frame.opaque.reserve(1024);
    _frame.transparent.reserve(256);
    _frame.offView.reserve(1024);
    _frame.particles.reserve(64);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::AddWorldTexts(World& world, Vec3 forward) {
    WorldText::Collect(world, _texts);
    size_t used = 0;
    for (WorldText* t : _texts) {
        if (t->mesh().vertexCount() == 0 || !t->atlas()) {
            continue;
        }
        // Labels differ in colour and atlas, and a draw item keeps only a pointer to its material,
        // so no two labels of a frame may share one. The pool grows when a frame has more labels
        // than any before and is refilled from the start each frame; the unique_ptrs keep earlier
        // pointers valid when the vector moves.
        if (used == _textMaterials.size()) {
            auto m = std::make_unique<Material>();
            m->shader = "unlit";
            m->transparent = true;
            m->doubleSided = true;
            m->renderQueue = 3000;
            _textMaterials.push_back(std::move(m));
        }
        Material& m = *_textMaterials[used++];
        m.SetColor(t->color);
        // The atlas belongs to the font; the renderer only uploads it.
        m.SetMainTexture(const_cast<Texture*>(t->atlas()));
        const Mat4& model = t->transform().localToWorld();
        Vec3 centre, extents;
        Frustum::WorldBox(t->mesh().bounds(), model, centre, extents);
        // A label out of view is dropped altogether, unlike a renderer's draws, which go to
        // offView.
        if (!_frustum.MayContain(centre, extents)) {
            continue;
        }
        const float depth = glm::dot(centre - _frame.camera.position, forward);
        _frame.transparent.push_back({&t->mesh(), 0, &m, model, depth, KeyOf(*t)});
    }
}

const RenderFrame& RenderSystem::BuildFrame() {
    RenderFrame& f = _frame;
    const Screen& screen = Screen::Current();
    f.width = screen.width;
    f.height = screen.height;
    // Clearing keeps the capacity reserved in the constructor.
    f.opaque.clear();
    f.transparent.clear();
    f.offView.clear();
    f.shadows.clear();
    f.particles.clear();
    f.ui = _ui;
    World* world = World::CurrentOrNull();
    f.time = world ? static_cast<float>(world->time.time()) : 0.0f;

    const RenderSettings& settings = RenderSettings::Current();
    f.skybox = settings.skybox;
    AmbientColors(settings, f.ambientSky, f.ambientGround);
    if (const Light* light = Light::Main()) {
        f.lightDirection = glm::normalize(light->direction());
        f.lightColor = light->color * light->intensity;
    } else {
        f.lightDirection = DefaultLightDirection();
        f.lightColor = Color(1.0f, 0.96f, 0.9f, 1);
    }
    f.lightColor.a = 1;

    const Camera* camera = Camera::Main();
    f.camera.valid = camera != nullptr;
    // Without a camera the lists stay empty and the matrices and position still hold an earlier
    // frame's values, so a reader must look at camera.valid first.
    if (!camera) {
        return f;
    }
    const Transform& ct = camera->transform();
    f.camera.view = camera->ViewMatrix();
    f.camera.projection = camera->ProjectionMatrix();
    f.camera.position = ct.position();
    f.camera.right = ct.right();
    f.camera.up = ct.up();
    f.camera.background = camera->backgroundColor;
    const Vec3 forward = ct.forward();
    _frustum = Frustum(f.camera.projection * f.camera.view);

    for (Renderer* r : ActiveRenderers()) {
        if (!r->IsActiveAndEnabled() || (world && &r->world() != world)) {
            continue;
        }
        const Mesh* mesh = r->mesh();
        const std::vector<Material*>& materials = r->sharedMaterials();
        if (!mesh || mesh->vertexCount() == 0 || materials.empty()) {
            continue;
        }
        const Mat4& model = r->transform().localToWorld();
        Vec3 centre, extents;
        Frustum::WorldBox(mesh->bounds(), model, centre, extents);
        const bool inView = _frustum.MayContain(centre, extents);
        // Depth is measured along the view direction to the centre of the world box, not as
        // straight-line distance, and all sub-meshes of a renderer share it.
        const float depth = glm::dot(centre - f.camera.position, forward);
        const uint64_t key = KeyOf(*r);
        for (size_t s = 0; s < mesh->subMeshes.size(); ++s) {
            if (mesh->subMeshes[s].empty()) {
                continue;
            }
            // With 3 sub-meshes and 2 materials, sub-mesh 2 takes material 1. A null entry skips
            // just that sub-mesh.
            const Material* m = materials[std::min(s, materials.size() - 1)];
            if (!m) {
                continue;
            }
            // Being out of view is decided first, so offView mixes opaque and transparent draws,
            // and it is left unsorted.
            DrawItem item{mesh, static_cast<int>(s), m, model, depth, key};
            (!inView ? f.offView : m->transparent ? f.transparent : f.opaque).push_back(item);
        }
    }
    // Must come before the sort below, so that labels take their place by depth among the other
    // transparent draws of their queue.
    if (world) {
        AddWorldTexts(*world, forward);
    }
    SortOpaque(f.opaque);
    std::sort(f.transparent.begin(), f.transparent.end(), TransparentOrder);

    // A shadow leans a little away from the light, as a soft one cast from above would.
    const Vec2 lean = Vec2(f.lightDirection.x, f.lightDirection.z) * 0.2f;
    for (const BlobShadow* s : ActiveBlobShadows()) {
        ShadowBlob blob;
        if (s->IsActiveAndEnabled() && (!world || &s->world() == world) &&
            s->Measure(blob, _shadowScratch)) {
            // The shift grows with the blob: a light direction x of 0.5 and a radius of 2 move it
            // by 0.5 * 0.2 * 2 = 0.2.
            blob.center.x += lean.x * blob.radii.x;
            blob.center.z += lean.y * blob.radii.y;
            f.shadows.push_back(blob);
        }
    }

    for (const ParticleSystem* p : ActiveParticleSystems()) {
        if (p->IsActiveAndEnabled() && p->particleCount() > 0 && (!world || &p->world() == world)) {
            f.particles.push_back(p);
        }
    }
    return f;
}

void RenderSystem::Render() {
    if (!_backend) {
        return;
    }
    BuildFrame();
    // The flag is used up only by a frame that reaches the backend; calling BuildFrame alone, or
    // Render without a backend, leaves it set.
    _frame.sceneStart = _sceneStart;
    _sceneStart = false;
    _backend->Draw(_frame);
}

void RenderSystem::FrameLate() {
    Render();
}

void RenderSystem::SceneUnloaded() {
    _sceneStart = true;
    std::vector<const Material*> inUse;
    // Goes through all renderers, not just the active ones, since a hidden object still points at
    // its materials and may be shown later. The skybox is added because no renderer lists it and
    // the settings outlive the scene.
    for (const Renderer* r : AllRenderers()) {
        inUse.insert(inUse.end(), r->sharedMaterials().begin(), r->sharedMaterials().end());
    }
    inUse.push_back(RenderSettings::Current().skybox);
    ReleaseUnusedMaterials(std::move(inUse));
}

} // namespace engine
