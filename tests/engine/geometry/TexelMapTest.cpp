/*
 * Checks painting on a mesh through its baked texels. Bake gives each covered texel a place on the
 * mesh, and Paint or PaintStroke then colours the texels whose place, carried into the world, lies
 * near a point or a path. The expected sets come from slow helpers that measure every baked texel,
 * so they don't depend on how the map searches. Both sides use row-major texel indices, which is
 * what lets the sets be compared directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/geometry/Primitives.h"
#include "engine/geometry/TexelMap.h"

namespace {

using namespace engine;

// The fill must differ from the paint, because TexelsOf tells painted texels apart by their exact
// value alone.
const Rgba8 kFill{10, 20, 30, 255};
const Color kPaint{1, 0, 0, 1};

/// Texels whose baked place, seen through `toWorld`, is within `radius` of `centre`: the
/// brute-force answer.
std::set<uint32_t> TexelsWithin(const TexelMap& map, const Mat4& toWorld, Vec3 centre,
                                float radius) {
    std::set<uint32_t> out;
    for (size_t i = 0; i < map.texelCount(); ++i) {
        const Vec3 world(toWorld * Vec4(map.xs()[i], map.ys()[i], map.zs()[i], 1));
        // The edge counts as inside, so a texel at exactly the radius is expected to be painted.
        if (glm::distance(world, centre) <= radius) {
            out.insert(map.pixels()[i]);
        }
    }
    return out;
}

/// The same for the capsule from `from` to `to` (world).
std::set<uint32_t> TexelsNearSegment(const TexelMap& map, const Mat4& toWorld, Vec3 from, Vec3 to,
                                     float radius) {
    std::set<uint32_t> out;
    const Vec3 d = to - from;
    for (size_t i = 0; i < map.texelCount(); ++i) {
        const Vec3 world(toWorld * Vec4(map.xs()[i], map.ys()[i], map.zs()[i], 1));
        // The nearest point of the segment, as a share from 0 at `from` to 1 at `to`. Clamping
        // rounds the ends into half spheres. A segment of no length takes share 0, which avoids 0
        // / 0 and leaves a plain sphere.
        const float t =
            glm::dot(d, d) > 0 ? Clamp01(glm::dot(world - from, d) / glm::dot(d, d)) : 0;
        if (glm::distance(world, from + t * d) <= radius) {
            out.insert(map.pixels()[i]);
        }
    }
    return out;
}

// Matches exact values, so it finds the whole painted area only when the brush has a hard edge;
// texels of a faded rim would be missed.
std::set<uint32_t> TexelsOf(const Texture& t, Rgba8 value) {
    std::set<uint32_t> out;
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            if (t.Pixel(x, y) == value) {
                out.insert(static_cast<uint32_t>(y * t.width() + x));
            }
        }
    }
    return out;
}

// The point is in mesh space but the radius is in world units. In the corner case the mesh is
// scaled by 0.2, so a radius of 0.05 reaches 0.25 units on the mesh.
struct PlacementCase {
    std::string name;
    Mat4 toWorld;
    Vec3 meshPoint; ///< where on the mesh the brush is put
    float radius;
};

// gtest prints the parameter of a failing case with this, so the case shows up by name.
std::ostream& operator<<(std::ostream& os, const PlacementCase& c) {
    return os << c.name;
}

class TexelMapPaintTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TexelMapPaintTest, PaintsExactlyTheTexelsWithinTheRadius) {
    const PlacementCase& c = GetParam();
    TexelMap map;
    map.Bake(MakeRoundedBox({{2, 1, 1}, 0.2f, 4}), 128, 128);
    Texture texture(128, 128, kFill);
    // Drops whatever is marked so far, so that the rectangle read at the end comes from Paint
    // alone.
    texture.ClearDirty();
    const Vec3 centre(c.toWorld * Vec4(c.meshPoint, 1));
    const size_t changed = map.Paint(texture, c.toWorld, {centre, c.radius, kPaint, 1});

    const std::set<uint32_t> expected = TexelsWithin(map, c.toWorld, centre, c.radius);
    // An empty set would let the comparisons below pass without a single texel painted, and would
    // leave the bounds loop with nothing to measure.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(TexelsOf(texture, ToRgba8(kPaint)), expected);
    EXPECT_EQ(changed, expected.size());
    // The dirty rectangle covers what changed, and not much more (it grows by grid cells).
    int x0 = 1 << 30, y0 = 1 << 30, x1 = 0, y1 = 0;
    for (uint32_t t : expected) {
        // Turns an index back into a column and row of the 128-wide texture: 300 becomes x = 44, y
        // = 2. The upper bounds are one past the last texel, as in a half-open rectangle.
        const int x = static_cast<int>(t) % 128, y = static_cast<int>(t) / 128;
        x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    const Texture::Rect& d = texture.dirty();
    EXPECT_TRUE(d.x0 <= x0 && d.y0 <= y0 && d.x1 >= x1 && d.y1 >= y1);
    // Allows 8 texels of growth on each axis and then twice that area. For changes spanning 20 x
    // 10 texels the limit is 2 * 28 * 18 = 1008.
    EXPECT_LE((d.x1 - d.x0) * (d.y1 - d.y0), 2 * (x1 - x0 + 8) * (y1 - y0 + 8));
}

INSTANTIATE_TEST_SUITE_P(
    Placements, TexelMapPaintTest,
    ::testing::Values(
        PlacementCase{"in_place", Mat4(1), {1, 0.2f, 0.5f}, 0.3f},
        PlacementCase{"moved_and_turned",
                      glm::translate(Mat4(1), Vec3(50, -3, 7)) *
                          glm::mat4_cast(EulerToQuat({10, 40, 0})),
                      {-0.4f, 0.5f, 0.1f},
                      0.25f},
        // Stretched unevenly: the brush stays round in the world, not in the mesh.
        PlacementCase{
            "rescaled_unevenly", glm::scale(Mat4(1), Vec3(3, 0.5f, 1)), {0.9f, -0.5f, 0}, 0.6f},
        PlacementCase{"over_a_corner", glm::scale(Mat4(1), Vec3(0.2f)), {1, 0.5f, 0.5f}, 0.05f}),
    [](const auto& info) { return info.param.name; });

// The path a brush swept, in the mesh's own space: from a point of the mesh to another (the
// second seen through the placement), across the box's edge.
TEST_P(TexelMapPaintTest, AStrokePaintsExactlyTheTexelsWithinTheRadiusOfItsPath) {
    const PlacementCase& c = GetParam();
    TexelMap map;
    map.Bake(MakeRoundedBox({{2, 1, 1}, 0.2f, 4}), 128, 128);
    Texture texture(128, 128, kFill);
    const Vec3 fromInMesh = c.meshPoint + Vec3(-0.9f, 0, 0.4f);
    const Vec3 from(c.toWorld * Vec4(fromInMesh, 1));
    const Vec3 to(c.toWorld * Vec4(c.meshPoint, 1));
    // The two ends arrive in different spaces: the start in the mesh's own, the end as the brush
    // centre in the world. The start is also carried into the world above, because the brute-force
    // answer measures there.
    const size_t changed =
        map.PaintStroke(texture, c.toWorld, fromInMesh, {to, c.radius, kPaint, 1});

    const std::set<uint32_t> expected = TexelsNearSegment(map, c.toWorld, from, to, c.radius);
    // More than the brush covers at either end: the path between is painted too.
    const size_t ends = TexelsWithin(map, c.toWorld, from, c.radius).size() +
                        TexelsWithin(map, c.toWorld, to, c.radius).size();
    // The sum counts texels near both ends twice, so exceeding it proves that some texels are
    // reached only from the middle of the path.
    ASSERT_GT(expected.size(), ends);
    EXPECT_EQ(TexelsOf(texture, ToRgba8(kPaint)), expected);
    EXPECT_EQ(changed, expected.size());
}

TEST(TexelMapTest, AStrokeOfNoLengthPaintsTheSphere) {
    TexelMap map;
    map.Bake(MakePlane({{2, 2}}), 64, 64);
    Texture sphere(64, 64, kFill), stroke(64, 64, kFill);
    // With a hardness of 0.5 the rim is blended, so comparing all pixels also checks that both
    // calls fade in the same way.
    const TexelMap::Brush brush{{0.3f, 0, -0.2f}, 0.45f, kPaint, 0.5f};
    map.Paint(sphere, Mat4(1), brush);
    map.PaintStroke(stroke, Mat4(1), brush.center, brush);
    EXPECT_TRUE(sphere.pixels() == stroke.pixels());
}

TEST(TexelMapTest, AStrokeFromFarAwayOrFromNowherePaintsOnlyWhatItCrosses) {
    TexelMap map;
    map.Bake(MakePlane({{2, 2}}), 64, 64);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Vec3 from;
        Vec3 sameAs; ///< a start that paints the same on this plane (x and z within 1)
    };
    // The expected set can't be measured from the real starts. The square of 1e20 overflows a
    // float, and the infinite start has no usable distance. The plane ends at x = -1, so a start
    // at -2 covers the same texels as the far one, and a start at the brush centre stands for the
    // sphere alone.
    const Case cases[] = {
        {"from far past the plane's edge", {-1e20f, 0, 0}, {-2, 0, 0}},
        {"from nowhere: the sphere alone", {inf, 0, std::nanf("")}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture texture(64, 64, kFill);
        const TexelMap::Brush brush{{0, 0, 0}, 0.3f, kPaint, 1};
        map.PaintStroke(texture, Mat4(1), c.from, brush);
        EXPECT_EQ(TexelsOf(texture, ToRgba8(kPaint)),
                  TexelsNearSegment(map, Mat4(1), c.sameAs, brush.center, brush.radius));
    }
}

TEST(TexelMapTest, RepaintingTheSameChangesAndDirtiesNothing) {
    TexelMap map;
    map.Bake(MakePlane({{2, 2}}), 64, 64);
    Texture texture(64, 64, kFill);
    const TexelMap::Brush brush{{0, 0, 0}, 0.5f, kPaint, 1};
    EXPECT_GT(map.Paint(texture, Mat4(1), brush), 0u);
    texture.ClearDirty();
    // The result counts texels whose value changed, not texels covered, so a second identical pass
    // reports 0.
    EXPECT_EQ(map.Paint(texture, Mat4(1), brush), 0u);
    EXPECT_TRUE(texture.dirty().empty());
}

TEST(TexelMapTest, SoftBrushFadesFromTheCoreToTheRadius) {
    TexelMap map;
    map.Bake(MakePlane({{2, 2}}), 64, 64);
    // White paint over black makes the red channel a direct reading of how strongly each texel was
    // painted.
    Texture texture(64, 64, Rgba8{0, 0, 0, 255});
    map.Paint(texture, Mat4(1), {{0, 0, 0}, 0.8f, {1, 1, 1, 1}, 0.5f});
    for (size_t i = 0; i < map.texelCount(); ++i) {
        // The brush sits at the origin and the placement is the identity, so a place's length is
        // its distance from the brush.
        const float d = glm::length(Vec3(map.xs()[i], map.ys()[i], map.zs()[i]));
        const int value = texture.pixels()[map.pixels()[i]].r;
        if (d <= 0.4f) {
            EXPECT_EQ(value, 255);
        } else if (d >= 0.8f) {
            EXPECT_EQ(value, 0);
        } else {
            // The core ends at 0.8 * 0.5 = 0.4, and the strength falls in a straight line from
            // there to the radius. At distance 0.6 that gives 255 * 0.2 / 0.4 = 127.5; the
            // tolerance covers rounding to whole values.
            EXPECT_NEAR(value, 255 * (0.8f - d) / 0.4f, 1.5f) << d;
        }
    }
}

TEST(TexelMapTest, BakedPlacesLieOnTheSurfaceOncePerTexel) {
    TexelMap map;
    map.Bake(MakeBox({{2, 2, 2}}), 96, 64);
    std::set<uint32_t> seen;
    for (size_t i = 0; i < map.texelCount(); ++i) {
        const Vec3 p(map.xs()[i], map.ys()[i], map.zs()[i]);
        // On a face of the box: one coordinate at +-1, the others within.
        const Vec3 a = glm::abs(p);
        EXPECT_NEAR(std::max({a.x, a.y, a.z}), 1.0f, 1e-5f);
        // Insertion reports false for an index already in the set, so a texel baked twice fails
        // here.
        EXPECT_TRUE(seen.insert(map.pixels()[i]).second);
    }
    // Six faces of the 3 x 2 atlas, each nearly its whole cell, plus gutters.
    EXPECT_GT(map.texelCount(), 96u * 64 * 9 / 10);
}

TEST(TexelMapTest, BrushAwayFromTheMeshPaintsNothing) {
    TexelMap map;
    map.Bake(MakeBox({}), 32, 32);
    Texture texture(32, 32, kFill);
    texture.ClearDirty();
    // The brush reaches only from x = 4 to 6, clear of the box, so neither the count nor the dirty
    // rectangle may show a change.
    EXPECT_EQ(map.Paint(texture, Mat4(1), {{5, 0, 0}, 1, kPaint, 1}), 0u);
    EXPECT_TRUE(texture.dirty().empty());
    // A texture of another size than the map's is left alone.
    Texture other(16, 16, kFill);
    EXPECT_EQ(map.Paint(other, Mat4(1), {{0.5f, 0, 0}, 1, kPaint, 1}), 0u);
}

} // namespace
