// The drawn sprites: each shape is a stack of layers, each layer a signed distance function
// (negative inside) in "unit" coordinates, where the sprite's shorter side spans -1..1 and y
// points up. Coverage comes from the distance in pixels, so every edge is anti-aliased by one
// pixel whatever the sprite's size.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {
namespace {

using Sdf = std::function<float(Vec2)>;

struct Layer {
    Sdf sdf;
    Color color;
    bool silhouette = true; // part of the outline's shape
};

// ---- distance functions ------------------------------------------------------------------

float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}

float Box(Vec2 p, Vec2 c, Vec2 half, float r) {
    const Vec2 q = glm::abs(p - c) - half + Vec2(r);
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float Capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    const float h = Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * h) - r;
}

float Ring(Vec2 p, Vec2 c, float r, float width) {
    return std::abs(glm::length(p - c) - r) - width * 0.5f;
}

// Exact distance to a closed polygon (any shape), negative inside by the even-odd rule.
float Polygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
            s = -s;
        }
    }
    return s * std::sqrt(d);
}

// The side of the line through `c` facing along `n` (unit) is outside.
float HalfPlane(Vec2 p, Vec2 c, Vec2 n) {
    return glm::dot(p - c, n);
}

Vec2 Direction(float degrees) {
    return Vec2(std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad));
}

// Cosine and sine of the turns that carry the gear's eight teeth into place.
std::array<Vec2, 8> TeethTurns() {
    std::array<Vec2, 8> turns;
    for (size_t i = 0; i < turns.size(); ++i) {
        turns[i] = Direction(-45.0f * static_cast<float>(i));
    }
    return turns;
}

// Inside the wedge between two directions (counter-clockwise from `fromDeg` to `toDeg`,
// less than 180 degrees apart) around c.
float Wedge(Vec2 p, Vec2 c, float fromDeg, float toDeg) {
    const Vec2 a = Direction(fromDeg);
    const Vec2 b = Direction(toDeg);
    // Outward normals: right of a, left of b.
    return std::max(HalfPlane(p, c, Vec2(a.y, -a.x)), HalfPlane(p, c, Vec2(-b.y, b.x)));
}

float Heart(Vec2 p) {
    // A heart of about unit height with its point at the origin.
    p.x = std::abs(p.x);
    auto dot2 = [](Vec2 v) { return glm::dot(v, v); };
    if (p.y + p.x > 1.0f) {
        return std::sqrt(dot2(p - Vec2(0.25f, 0.75f))) - std::sqrt(2.0f) / 4.0f;
    }
    const float a = dot2(p - Vec2(0.0f, 1.0f));
    const float b = dot2(p - 0.5f * std::max(p.x + p.y, 0.0f));
    return std::sqrt(std::min(a, b)) * (p.x - p.y > 0 ? 1.0f : -1.0f);
}

std::vector<Vec2> StarPoints(int points, float outer, float inner) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back(Direction(90.0f + 180.0f * static_cast<float>(i) / static_cast<float>(points)) *
                    r);
    }
    return v;
}

Color Darker(Color c) {
    return Color(c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a);
}

// ---- the shapes --------------------------------------------------------------------------

// Layers in unit coordinates; `unitsPerPixel` lets shapes with pixel measures convert them.
std::vector<Layer> ShapeLayers(const SpriteRecipe& r, Vec2 halfUnits, float unitsPerPixel) {
    const Color fill = r.color;
    const Color accent = r.accentColor.a > 0 ? r.accentColor : Darker(r.color);
    std::vector<Layer> layers;
    switch (r.shape) {
    case SpriteShape::Solid:
        layers.push_back({[halfUnits](Vec2 p) { return Box(p, Vec2(0), halfUnits, 0); }, fill});
        break;
    case SpriteShape::RoundedRect: {
        const float radius = std::min(r.radius * unitsPerPixel, std::min(halfUnits.x, halfUnits.y));
        const float edge = std::clamp(r.bottomEdge * unitsPerPixel, 0.0f, halfUnits.y);
        if (edge > 0) {
            layers.push_back({[=](Vec2 p) { return Box(p, Vec2(0), halfUnits, radius); }, accent});
            // The face sits on the band: the same box, shortened from below.
            const Vec2 faceHalf(halfUnits.x, halfUnits.y - edge * 0.5f);
            const Vec2 faceCentre(0, edge * 0.5f);
            layers.push_back(
                {[=](Vec2 p) { return Box(p, faceCentre, faceHalf, std::min(radius, faceHalf.y)); },
                 fill});
        } else {
            layers.push_back({[=](Vec2 p) { return Box(p, Vec2(0), halfUnits, radius); }, fill});
        }
        break;
    }
    case SpriteShape::Circle:
        layers.push_back({[](Vec2 p) { return Circle(p, Vec2(0), 0.98f); }, fill});
        break;
    case SpriteShape::Ring: {
        const float width = std::clamp(r.thickness, 0.01f, 1.0f);
        layers.push_back(
            {[width](Vec2 p) { return Ring(p, Vec2(0), 0.98f - width * 0.5f, width); }, fill});
        break;
    }
    case SpriteShape::Hand:
        // A hand pointing up with its index finger; the fingertip is the hot spot at the top.
        layers.push_back(
            {[](Vec2 p) {
                 float d = Capsule(p, Vec2(-0.14f, 0.0f), Vec2(-0.14f, 0.72f), 0.15f);
                 d = std::min(d, Box(p, Vec2(0.06f, -0.38f), Vec2(0.4f, 0.38f), 0.2f));
                 d = std::min(d, Capsule(p, Vec2(0.12f, -0.1f), Vec2(0.12f, 0.14f), 0.13f));
                 d = std::min(d, Capsule(p, Vec2(0.33f, -0.14f), Vec2(0.33f, 0.06f), 0.12f));
                 d = std::min(d, Capsule(p, Vec2(-0.3f, -0.36f), Vec2(-0.58f, -0.02f), 0.12f));
                 return d;
             },
             fill});
        break;
    case SpriteShape::Gear:
        layers.push_back({[turns = TeethTurns()](Vec2 p) {
                              float d = Circle(p, Vec2(0), 0.64f);
                              for (const Vec2& t : turns) {
                                  const Vec2 q(t.x * p.x - t.y * p.y, t.y * p.x + t.x * p.y);
                                  d = std::min(d, Box(q, Vec2(0, 0.76f), Vec2(0.14f, 0.2f), 0.04f));
                              }
                              return std::max(d, -Circle(p, Vec2(0), 0.28f));
                          },
                          fill});
        break;
    case SpriteShape::SpeakerOn:
    case SpriteShape::SpeakerOff: {
        const bool on = r.shape == SpriteShape::SpeakerOn;
        const std::vector<Vec2> cone = {
            {-0.42f, 0.22f}, {-0.06f, 0.6f}, {-0.06f, -0.6f}, {-0.42f, -0.22f}};
        layers.push_back(
            {[on, cone](Vec2 p) {
                 float d = Box(p, Vec2(-0.58f, 0), Vec2(0.2f, 0.22f), 0.05f);
                 d = std::min(d, Polygon(p, cone));
                 if (on) {
                     for (float radius : {0.32f, 0.6f}) {
                         const float arc = std::max(Ring(p, Vec2(-0.06f, 0), radius, 0.12f),
                                                    Wedge(p, Vec2(-0.06f, 0), -50, 50));
                         d = std::min(d, arc);
                     }
                 } else {
                     d = std::min(d, Capsule(p, Vec2(0.22f, -0.24f), Vec2(0.7f, 0.24f), 0.07f));
                     d = std::min(d, Capsule(p, Vec2(0.22f, 0.24f), Vec2(0.7f, -0.24f), 0.07f));
                 }
                 return d;
             },
             fill});
        break;
    }
    case SpriteShape::VibrationOn:
    case SpriteShape::VibrationOff: {
        const bool on = r.shape == SpriteShape::VibrationOn;
        layers.push_back(
            {[on](Vec2 p) {
                 float d = Box(p, Vec2(0), Vec2(0.3f, 0.56f), 0.1f);
                 d = std::max(d, -Box(p, Vec2(0, 0.02f), Vec2(0.19f, 0.4f), 0.03f));
                 for (float side : {-1.0f, 1.0f}) {
                     d = std::min(d, Capsule(p, Vec2(0.47f * side, -0.28f),
                                             Vec2(0.47f * side, 0.28f), 0.055f));
                     d = std::min(d, Capsule(p, Vec2(0.66f * side, -0.16f),
                                             Vec2(0.66f * side, 0.16f), 0.055f));
                 }
                 if (!on) {
                     // A clear gap around the slash keeps it readable over the phone.
                     d = std::max(d, -Capsule(p, Vec2(-0.72f, 0.72f), Vec2(0.72f, -0.72f), 0.14f));
                     d = std::min(d, Capsule(p, Vec2(-0.72f, 0.72f), Vec2(0.72f, -0.72f), 0.07f));
                 }
                 return d;
             },
             fill});
        break;
    }
    case SpriteShape::Coin:
        layers.push_back({[](Vec2 p) { return Circle(p, Vec2(0), 0.97f); }, accent});
        layers.push_back({[](Vec2 p) { return Circle(p, Vec2(0), 0.8f); }, fill, false});
        layers.push_back({[](Vec2 p) { return Ring(p, Vec2(0), 0.62f, 0.08f); }, accent, false});
        layers.push_back({[star = StarPoints(5, 0.36f, 0.15f)](Vec2 p) { return Polygon(p, star); },
                          accent, false});
        break;
    case SpriteShape::Restart: {
        // A circular arrow running counter-clockwise from the top round to its head at 30 degrees.
        const float radius = 0.6f;
        const Vec2 at = Direction(30) * radius;
        const Vec2 along = Direction(120);
        const Vec2 out = Direction(30);
        const std::vector<Vec2> head = {at + out * 0.26f, at + along * 0.3f, at - out * 0.26f};
        layers.push_back({[radius, head](Vec2 p) {
                              const float d = std::max(Ring(p, Vec2(0), radius, 0.2f),
                                                       -Wedge(p, Vec2(0), 30, 90));
                              return std::min(d, Polygon(p, head));
                          },
                          fill});
        break;
    }
    case SpriteShape::Star:
        layers.push_back({[star = StarPoints(5, 0.98f, 0.42f)](Vec2 p) {
                              return Polygon(p - Vec2(0, -0.06f), star);
                          },
                          fill});
        break;
    case SpriteShape::Heart:
        layers.push_back(
            {[](Vec2 p) { return Heart((p + Vec2(0, 0.86f)) / 1.52f) * 1.52f; }, fill});
        break;
    case SpriteShape::Check:
        layers.push_back({[](Vec2 p) {
                              return std::min(
                                  Capsule(p, Vec2(-0.62f, 0.02f), Vec2(-0.18f, -0.44f), 0.13f),
                                  Capsule(p, Vec2(-0.18f, -0.44f), Vec2(0.66f, 0.5f), 0.13f));
                          },
                          fill});
        break;
    case SpriteShape::Cross:
        layers.push_back({[](Vec2 p) {
                              return std::min(
                                  Capsule(p, Vec2(-0.6f, -0.6f), Vec2(0.6f, 0.6f), 0.14f),
                                  Capsule(p, Vec2(-0.6f, 0.6f), Vec2(0.6f, -0.6f), 0.14f));
                          },
                          fill});
        break;
    case SpriteShape::Trophy: {
        const std::vector<Vec2> cup = {{-0.56f, 0.8f},  {0.56f, 0.8f},    {0.42f, 0.1f},
                                       {0.14f, -0.14f}, {-0.14f, -0.14f}, {-0.42f, 0.1f}};
        layers.push_back(
            {[cup](Vec2 p) {
                 float d = Polygon(p, cup);
                 for (float side : {-1.0f, 1.0f}) {
                     const float handle = std::max(Ring(p, Vec2(0.56f * side, 0.48f), 0.22f, 0.09f),
                                                   -(p.x * side - 0.5f));
                     d = std::min(d, handle);
                 }
                 d = std::min(d, Box(p, Vec2(0, -0.38f), Vec2(0.08f, 0.26f), 0));
                 return std::min(d, Box(p, Vec2(0, -0.76f), Vec2(0.42f, 0.14f), 0.05f));
             },
             fill});
        break;
    }
    }
    return layers;
}

Vec4 DefaultBorder(const SpriteRecipe& r) {
    if (r.shape != SpriteShape::RoundedRect) {
        return Vec4(0);
    }
    const float radius = std::min(r.radius, std::min(r.size.x, r.size.y) * 0.5f);
    return Vec4(radius, radius + std::max(r.bottomEdge, 0.0f), radius, radius);
}

// Colours a sprite's pixels from its layers.
//
// Every distance function here changes by at most one unit per unit moved, so around a point
// whose distances are all well clear of the anti-aliased band (half a pixel either side of an
// edge), every pixel within that clearance is covered exactly as the point is, layer by layer,
// and so has its colour. The sprite is coloured block by block: a block whose centre is clear
// of every edge by more than the distance to its farthest pixel takes the centre's colour;
// others split in four, down to single pixels. Only the pixels near edges are worked out one
// by one, and each comes out as it would on its own. The spare hundredth of a pixel covers
// rounding in the distance functions.
struct Shader {
    const SpriteRecipe& recipe;
    const std::vector<Layer>& layers;
    int width, height;
    float halfPixels; // pixels per unit
    float unitsPerPixel;
    float outline; // units
    Rgba8* out;
    std::vector<float> distances; // units, per layer

    static constexpr float kSparePixels = 0.01f;
    static constexpr int kFirstBlock = 16; // pixels on a side

    // The colour at a point (pixels from the sprite's corner), and how far (pixels) it is from
    // the nearest anti-aliased band.
    Rgba8 ColourAt(Vec2 pixel, float& clear) {
        // Measured from the sprite's centre, in units.
        const Vec2 p =
            (pixel + 0.5f - Vec2(static_cast<float>(width), static_cast<float>(height)) * 0.5f) *
            unitsPerPixel;
        // Premultiplied colour, built up layer over layer.
        Vec4 acc(0);
        auto over = [&acc](Color c, float coverage) {
            const float a = c.a * coverage;
            acc = Vec4(Vec3(c) * a, a) + acc * (1 - a);
        };
        auto coverageOf = [this](float units) { return Clamp01(0.5f - units * halfPixels); };
        clear = 1e9f;
        auto keepClearOf = [this, &clear](float units) {
            clear = std::min(clear, std::abs(units * halfPixels) - 0.5f);
        };
        for (size_t i = 0; i < layers.size(); ++i) {
            distances[i] = layers[i].sdf(p);
            keepClearOf(distances[i]);
        }
        if (outline > 0) {
            float silhouette = 1e9f;
            for (size_t i = 0; i < layers.size(); ++i) {
                if (layers[i].silhouette) {
                    silhouette = std::min(silhouette, distances[i]);
                }
            }
            over(recipe.outlineColor, coverageOf(silhouette - outline));
            keepClearOf(silhouette - outline);
        }
        for (size_t i = 0; i < layers.size(); ++i) {
            over(layers[i].color, coverageOf(distances[i]));
        }
        const Color straight =
            acc.a > 0 ? Color(Vec3(acc) / acc.a, acc.a) : Color(Vec3(recipe.color), 0);
        return ToRgba8(straight);
    }

    // Pixels [x0, x1) x [y0, y1).
    void Block(int x0, int y0, int x1, int y1) {
        const float halfW = static_cast<float>(x1 - x0 - 1) * 0.5f;
        const float halfH = static_cast<float>(y1 - y0 - 1) * 0.5f;
        float clear = 0;
        const Rgba8 colour =
            ColourAt(Vec2(static_cast<float>(x0) + halfW, static_cast<float>(y0) + halfH), clear);
        const bool single = x1 - x0 == 1 && y1 - y0 == 1;
        if (single || clear - kSparePixels >= std::sqrt(halfW * halfW + halfH * halfH)) {
            for (int y = y0; y < y1; ++y) {
                Rgba8* row = out + static_cast<size_t>(y) * static_cast<size_t>(width);
                std::fill(row + x0, row + x1, colour);
            }
            return;
        }
        const int xm = (x0 + x1 + 1) / 2;
        const int ym = (y0 + y1 + 1) / 2;
        for (const auto& [bx0, bx1] : {std::pair{x0, xm}, std::pair{xm, x1}}) {
            for (const auto& [by0, by1] : {std::pair{y0, ym}, std::pair{ym, y1}}) {
                if (bx0 < bx1 && by0 < by1) {
                    Block(bx0, by0, bx1, by1);
                }
            }
        }
    }

    void Run() {
        distances.resize(layers.size());
        for (int y = 0; y < height; y += kFirstBlock) {
            for (int x = 0; x < width; x += kFirstBlock) {
                Block(x, y, std::min(x + kFirstBlock, width), std::min(y + kFirstBlock, height));
            }
        }
    }
};

} // namespace

std::unique_ptr<Sprite> GenerateSprite(const SpriteRecipe& recipe) {
    auto sprite = std::make_unique<Sprite>();
    const int width = std::clamp(static_cast<int>(std::lround(recipe.size.x)), 1, 4096);
    const int height = std::clamp(static_cast<int>(std::lround(recipe.size.y)), 1, 4096);
    sprite->texture.Resize(width, height);
    sprite->border = recipe.border.x >= 0 ? recipe.border : DefaultBorder(recipe);

    const float halfPixels = static_cast<float>(std::min(width, height)) * 0.5f;
    const float unitsPerPixel = 1.0f / halfPixels;
    const Vec2 halfUnits =
        Vec2(static_cast<float>(width), static_cast<float>(height)) * 0.5f * unitsPerPixel;
    const std::vector<Layer> layers = ShapeLayers(recipe, halfUnits, unitsPerPixel);
    const float outline = std::max(recipe.outline, 0.0f) * unitsPerPixel;

    Shader shader{.recipe = recipe,
                  .layers = layers,
                  .width = width,
                  .height = height,
                  .halfPixels = halfPixels,
                  .unitsPerPixel = unitsPerPixel,
                  .outline = outline,
                  .out = sprite->texture.data(),
                  .distances = {}};
    shader.Run();
    sprite->texture.MarkAllDirty();
    return sprite;
}

} // namespace engine
