/*
 * Draws an object tree into a texture without the GPU. The meshes are turned into view space,
 * their common box is fitted to a canvas with one or more samples per pixel, triangles are shaded
 * through a depth buffer, and the samples are averaged into the texture. For a template, the tree
 * is first built in a temporary world and discarded after drawing. The collected shapes only point
 * at meshes and materials, so the tree must stay alive and unchanged until the drawing ends.
 */
#include "engine/render/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

struct ViewVertex {
    Vec3 position; // view space: x right, y up, z away from the viewer
    Vec3 normal;   // view space
    Vec2 uv;
};

// One renderer's geometry, with vertex i matching vertex i of the mesh so that the sub-mesh
// indices fit both. Mesh and materials are borrowed, not owned.
struct Shape {
    std::vector<ViewVertex> vertices;
    const Mesh* mesh = nullptr;
    std::vector<const Material*> materials;
};

// The sample grid. Depth starts at the largest float so that the first surface wins, and colour
// starts with alpha 0, which later marks a sample as uncovered.
class Canvas {
public:
    Canvas(int w, int h)
        : width(w), height(h), depth(static_cast<size_t>(w * h), std::numeric_limits<float>::max()),
          color(static_cast<size_t>(w * h), Vec4(0)) {}

    // Fills one triangle given in pixel x, y and view z, with a per-pixel colour function.
    template <class Shade> void Triangle(Vec3 a, Vec3 b, Vec3 c, Shade&& shade) {
        // Twice the signed area, with a sign that follows the winding. Dividing by it makes the
        // weights of inside points positive for both windings. For (0,0), (4,0), (0,4) it is 16,
        // and the pixel centre (0.5,0.5) gets the weights 0.75, 0.125 and 0.125.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(area) < 1e-12f) {
            return;
        }
        // The pixel box is cut to the canvas, which keeps the buffer indices in range; a triangle
        // wholly outside leaves an empty loop.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                // Barycentric weights; either winding is drawn (templates are seen from any side).
                const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) {
                    continue;
                }
                const float z = w0 * a.z + w1 * b.z + w2 * c.z;
                const size_t i = static_cast<size_t>(y * width + x);
                // Smaller z is nearer. At equal depth the surface drawn first stays, and nothing
                // is blended: a nearer surface replaces the sample outright.
                if (z >= depth[i]) {
                    continue;
                }
                depth[i] = z;
                color[i] = shade(w0, w1, w2);
            }
        }
    }

    int width;
    int height;
    std::vector<float> depth;
    std::vector<Vec4> color;
};

Color BaseColorOf(const Material* m, Vec2 uv, bool hasUv) {
    if (!m) {
        return {1, 1, 1, 1};
    }
    Color c = m->color();
    if (m->HasProperty("_BaseColor")) {
        c *= m->GetColor("_BaseColor");
    }
    const Texture* t = m->mainTexture();
    if (t && hasUv && t->width() > 0 && t->height() > 0) {
        // Taking off the floor repeats the texture: u = 1.25 and u = -0.75 both give 0.25, texel 2
        // of 8. A tiny negative u can round to exactly 1, hence the limit to the last texel.
        const float u = uv.x - std::floor(uv.x);
        const float v = uv.y - std::floor(uv.y);
        const int x =
            std::min(static_cast<int>(u * static_cast<float>(t->width())), t->width() - 1);
        const int y =
            std::min(static_cast<int>(v * static_cast<float>(t->height())), t->height() - 1);
        c *= ToColor(t->Pixel(x, y));
    }
    return c;
}

void CollectShapes(const SceneObject& root, const Quat& viewRotation, std::vector<Shape>& shapes) {
    std::vector<Renderer*> renderers;
    root.GetAllInChildren<Renderer>(renderers, false);
    // Turning the camera one way is the same as turning the world the other way, so the inverse
    // rotation leads into view space.
    const Quat toView = glm::inverse(viewRotation);
    for (const Renderer* r : renderers) {
        const Mesh* mesh = r->mesh();
        if (!r->enabled() || !mesh || mesh->vertexCount() == 0) {
            continue;
        }
        Shape shape;
        shape.mesh = mesh;
        for (const Material* m : r->sharedMaterials()) {
            shape.materials.push_back(m);
        }
        if (shape.materials.empty()) {
            // A tree built without its creation pass still knows the designer's materials.
            for (const AssetRef<Material>& m : r->designerMaterials()) {
                shape.materials.push_back(m.get());
            }
        }
        const Mat4& model = r->transform().localToWorld();
        // The inverse transpose keeps normals at right angles to the surface under uneven scale,
        // where the model matrix itself would tilt them.
        const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(model)));
        shape.vertices.resize(mesh->vertexCount());
        for (size_t i = 0; i < mesh->vertexCount(); ++i) {
            ViewVertex& v = shape.vertices[i];
            v.position = toView * Vec3(model * Vec4(mesh->positions[i], 1));
            const Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3(0, 1, 0);
            const Vec3 wn = normalMatrix * n;
            // A normal of zero length cannot be normalised; it is pointed at the viewer, since
            // view z runs away from them.
            v.normal = glm::length(wn) > 0 ? toView * glm::normalize(wn) : Vec3(0, 0, -1);
            v.uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2(0);
        }
        shapes.push_back(std::move(shape));
    }
}

} // namespace

void RenderObjectToTexture(const SceneObject& root, const SnapshotOptions& options, Texture& out) {
    const int ss = std::clamp(options.supersample, 1, 4);
    const int w = std::max(options.width, 1);
    const int h = std::max(options.height, 1);
    // Cleared before anything is collected, so an object with nothing to draw leaves a transparent
    // picture of the asked size.
    out.Resize(w, h, Rgba8{0, 0, 0, 0});

    std::vector<Shape> shapes;
    CollectShapes(root, EulerToQuat(options.viewEuler), shapes);
    // The box starts inside out, so the first vertex sets both of its corners.
    Bounds box{Vec3(std::numeric_limits<float>::max()), Vec3(-std::numeric_limits<float>::max())};
    bool any = false;
    for (const Shape& s : shapes) {
        for (const ViewVertex& v : s.vertices) {
            box.Encapsulate(v.position);
            any = true;
        }
    }
    if (!any) {
        return;
    }

    // Fit the object's view-space box into the picture, keeping its proportions.
    Canvas canvas(w * ss, h * ss);
    // Capped at 0.45 a side so that some room always remains. At 256 by 256 with 2 samples per
    // axis, 0.06 leaves 30.72 samples free on each side of 512, and 450.56 for the object.
    const float pad = Clamp(options.padding, 0.0f, 0.45f) * static_cast<float>(std::min(w, h) * ss);
    // A flat or single-point object has no extent on some axis; the minimum avoids a division by
    // zero.
    const Vec3 size = glm::max(box.size(), Vec3(1e-6f));
    const float scale = std::min((static_cast<float>(canvas.width) - 2 * pad) / size.x,
                                 (static_cast<float>(canvas.height) - 2 * pad) / size.y);
    const Vec3 centre = box.center();
    // One scale serves both axes, so proportions hold; z stays unscaled because it is used only to
    // compare depths.
    auto toPixels = [&](Vec3 p) {
        return Vec3((p.x - centre.x) * scale + static_cast<float>(canvas.width) * 0.5f,
                    (p.y - centre.y) * scale + static_cast<float>(canvas.height) * 0.5f, p.z);
    };

    // Light from the picture's upper left, whatever the view, as in the game's scenes.
    const Vec3 toLight = -DefaultLightDirection();
    for (const Shape& s : shapes) {
        for (size_t sub = 0; sub < s.mesh->subMeshes.size(); ++sub) {
            // Sub-meshes past the end of the list share the last material: with 2 materials,
            // sub-mesh 5 takes material 1.
            const Material* m =
                s.materials.empty() ? nullptr : s.materials[std::min(sub, s.materials.size() - 1)];
            const std::vector<uint32_t>& tris = s.mesh->subMeshes[sub];
            const bool hasUv = !s.mesh->uvs.empty();
            for (size_t t = 0; t + 2 < tris.size(); t += 3) {
                if (tris[t] >= s.vertices.size() || tris[t + 1] >= s.vertices.size() ||
                    tris[t + 2] >= s.vertices.size()) {
                    continue;
                }
                const ViewVertex& a = s.vertices[tris[t]];
                const ViewVertex& b = s.vertices[tris[t + 1]];
                const ViewVertex& c = s.vertices[tris[t + 2]];
                canvas.Triangle(toPixels(a.position), toPixels(b.position), toPixels(c.position),
                                [&](float w0, float w1, float w2) {
                                    if (options.silhouette) {
                                        return Vec4(options.silhouetteColor);
                                    }
                                    // The tiny offset keeps normals that cancel out from giving
                                    // normalize a zero vector.
                                    Vec3 n = glm::normalize(w0 * a.normal + w1 * b.normal +
                                                            w2 * c.normal + Vec3(1e-7f));
                                    if (n.z > 0) {
                                        n = -n; // the side we see faces us
                                    }
                                    const Vec2 uv = w0 * a.uv + w1 * b.uv + w2 * c.uv;
                                    const Color base = BaseColorOf(m, uv, hasUv);
                                    const float diffuse = std::max(glm::dot(n, toLight), 0.0f);
                                    // The ambient share is 0.55, and a surface squarely facing the
                                    // light reaches 1.15, so a base of 0.5 becomes 0.575 while
                                    // white is cut off at 1.
                                    const float light = 0.55f + 0.6f * diffuse;
                                    return Vec4(glm::min(Vec3(base) * light, Vec3(1)), 1.0f);
                                });
            }
        }
    }

    // Average the samples of each pixel, weighting colour by coverage.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Vec3 rgb(0);
            float alpha = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const Vec4 c =
                        canvas
                            .color[static_cast<size_t>((y * ss + sy) * canvas.width + x * ss + sx)];
                    // Uncovered samples must not darken the edge: with three red samples out of
                    // four, the sum is divided by 3 for the colour, which stays pure red, and by 4
                    // for the alpha, 0.75.
                    rgb += Vec3(c) * c.a;
                    alpha += c.a;
                }
            }
            const float n = static_cast<float>(ss * ss);
            const Color pixel = alpha > 0 ? Color(rgb / alpha, alpha / n) : Color(0);
            out.data()[y * w + x] = ToRgba8(pixel);
        }
    }
    out.MarkAllDirty();
}

std::unique_ptr<Texture> RenderTemplateToTexture(const Template& t,
                                                 const SnapshotOptions& options) {
    AssetLibrary* library = AssetLibrary::CurrentOrNull();
    if (!library) {
        LogDiagnostic("RenderTemplateToTexture: no asset library to build \"" + t.path + "\" from");
        return nullptr;
    }
    // A world of its own, so that nothing of the template is ever seen by the game's.
    World scratch;
    Result<std::vector<SceneObject*>> built = BuildTemplate(scratch, t, {}, *library);
    if (!built) {
        LogDiagnostic("RenderTemplateToTexture: " + built.error());
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    if (!built->empty()) {
        // Only the first root is drawn, even when the template builds several.
        RenderObjectToTexture(*built->front(), options, *texture);
    }
    // The texture holds its own pixels by now, so the objects can go, including the roots that
    // were not drawn.
    for (SceneObject* root : *built) {
        scratch.Discard(*root);
    }
    return texture;
}

} // namespace engine
