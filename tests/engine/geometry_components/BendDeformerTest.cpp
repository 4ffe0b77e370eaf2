/*
 * Checks bending at three levels. BendPoints is the pure calculation on points and normals,
 * BendDeformer holds the settings and keeps its limits in order, and BendBinding applies a
 * deformer to the mesh of another object. The binding keeps the rest shape and bends from it
 * whenever Refresh finds a change, either when called directly or as the world runs a frame.
 * Expected positions are worked out from the arc's geometry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/geometry/Primitives.h"
#include "engine/geometry_components/BendBinding.h"
#include "engine/render/MeshFilter.h"

namespace {

using namespace engine;

constexpr float kPiF = 3.14159265f;

struct BendCase {
    std::string name;
    BendSettings settings;
    Vec3 point, expected;
};

std::ostream& operator<<(std::ostream& os, const BendCase& c) {
    return os << c.name;
}

// Quarter-turn bends over 2 units of spine: the arc has radius 4 / pi.
const float r = 4 / kPiF;
// Angle times radius gives the arc's length: pi / 2 * 4 / pi = 2, the height of the region. The
// spine is therefore bent without being stretched.
const BendSettings quarter{90, 1, BendAxis::Y, 0, 2, BendLimitMode::Limited};

// Each variant starts as a copy of the quarter bend and changes only what its case is about, so
// the expected values can share the radius r.
std::vector<BendCase> Cases() {
    BendSettings half = quarter;
    half.factor = 0.5f;
    BendSettings none = quarter;
    none.factor = 0;
    BendSettings unlimited = quarter;
    unlimited.limitMode = BendLimitMode::Unlimited;
    BendSettings alongX = quarter;
    alongX.axis = BendAxis::X;
    BendSettings raised = quarter;
    // The region is moved up but stays 2 units high, so the radius remains r and the result is
    // only shifted up by 1.
    raised.bottomLimit = 1;
    raised.topLimit = 3;
    const float a = kPiF / 4; // halfway up the region
    // A spine point turned by angle t lands at x = -(1 - cos t) * radius, y = sin t * radius.
    // Unlimited, height 4 turns by 180 degrees and gives (-2r, 0). Limited, height 3 turns by 90
    // degrees and then runs 1 unit straight on, to (-r - 1, r). At half factor the full turn is pi
    // / 4 over the same 2 units, so the radius becomes 2 / a, twice r.
    return {
        {"factor_0_moves_nothing", none, {0.3f, 1.5f, -0.2f}, {0.3f, 1.5f, -0.2f}},
        {"top_of_region_reaches_the_full_angle", quarter, {0, 2, 0}, {-r, r, 0}},
        {"above_the_top_carries_on_straight", quarter, {0, 3, 0}, {-r - 1, r, 0}},
        {"inside_the_region_off_the_spine",
         quarter,
         {0.1f, 1, 0.5f},
         {0.1f * std::cos(a) - (1 - std::cos(a)) * r, 0.1f * std::sin(a) + std::sin(a) * r, 0.5f}},
        {"half_factor_half_the_angle",
         half,
         {0, 2, 0},
         {-(1 - std::cos(a)) * 2 / a, std::sin(a) * 2 / a, 0}},
        {"below_the_bottom_stays", quarter, {0.3f, -1, 0.2f}, {0.3f, -1, 0.2f}},
        {"raised_bottom_bends_from_there", raised, {0, 3, 0}, {-r, 1 + r, 0}},
        {"unlimited_keeps_curving", unlimited, {0, 4, 0}, {-2 * r, 0, 0}},
        {"x_spine_leans_toward_minus_z", alongX, {2, 0, 0}, {r, 0, -r}},
    };
}

class BendMathTest : public ::testing::TestWithParam<BendCase> {};

TEST_P(BendMathTest, MovesThePointOntoTheArc) {
    const BendCase& c = GetParam();
    Vec3 out;
    Vec3 normalOut;
    // The call takes a normal for each point, but only the position is checked here; normals have
    // their own test below.
    const Vec3 normal(0, 1, 0);
    BendPoints(c.settings, Mat4(1), std::span(&c.point, 1), std::span(&normal, 1),
               std::span(&out, 1), std::span(&normalOut, 1));
    EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
}

// gtest accepts only letters, digits and underscores in these names, which is why the cases are
// written that way.
INSTANTIATE_TEST_SUITE_P(Cases, BendMathTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(BendMathTest2, NormalsTurnWithTheSurface) {
    const Vec3 points[] = {{0, 3, 0}, {0, 1, 0}, {0, -1, 0}};
    const Vec3 normals[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    Vec3 outP[3], outN[3];
    BendPoints(quarter, Mat4(1), points, normals, outP, outN);
    EXPECT_NEAR(glm::distance(outN[0], Vec3(-1, 0, 0)), 0, 1e-5f); // turned by the full angle
    const float a = kPiF / 4;
    // Height 1 is halfway up the region, so the normal turns by 45 of the 90 degrees.
    EXPECT_NEAR(glm::distance(outN[1], Vec3(std::cos(a), std::sin(a), 0)), 0, 1e-5f);
    // The third point lies below the region, so its normal must come back exactly, with no
    // rounding.
    EXPECT_EQ(outN[2], normals[2]);
}

TEST(BendMathTest2, WorksInTheDeformersSpace) {
    // The deformer sits 5 units up: the same point 5 units higher bends the same way.
    const Vec3 p(0, 7, 0);
    Vec3 out, n;
    const Vec3 up(0, 1, 0);
    // The matrix leads from the mesh's space into the deformer's: height 7 becomes 2, the top of
    // the region. That bends to (-r, r), and the way back adds the 5 again.
    BendPoints(quarter, glm::translate(Mat4(1), Vec3(0, -5, 0)), std::span(&p, 1),
               std::span(&up, 1), std::span(&out, 1), std::span(&n, 1));
    EXPECT_NEAR(out.x, -r, 1e-5f);
    EXPECT_NEAR(out.y, 5 + r, 1e-5f);
}

TEST(BendMathTest2, AnyPlacementOfTheMeshBendsLikeTheRoundTrip) {
    // Bending through a placement equals: into the deformer's space, bend there, and back
    // (normals by the inverse transpose).
    const Mat4 placements[] = {
        glm::translate(Mat4(1), Vec3(0.5f, -1, 2)) * glm::mat4_cast(EulerToQuat({20, 70, -35})),
        glm::mat4_cast(EulerToQuat({0, 0, 30})) * glm::scale(Mat4(1), Vec3(0.2f)),
        glm::mat4_cast(EulerToQuat({10, 45, 0})) * glm::scale(Mat4(1), Vec3(2, 0.5f, 1)),
    };
    const Vec3 points[] = {{0.2f, 1.3f, -0.4f}, {1, 2, 0.5f}, {-0.6f, 0.1f, 0.9f}, {0.3f, 4, 1}};
    const Vec3 normals[] = {
        glm::normalize(Vec3(1, 1, 0)), {0, 0, 1}, {0, 1, 0}, glm::normalize(Vec3(1, -2, 3))};
    for (const Mat4& to : placements) {
        Vec3 outP[4], outN[4];
        BendPoints(quarter, to, points, normals, outP, outN);
        // The third placement scales unevenly, and there a normal turned by the plain matrix would
        // no longer stand upright on its surface. The inverse transpose keeps it so.
        const Mat3 normalTo = glm::transpose(glm::inverse(Mat3(to)));
        for (size_t i = 0; i < 4; ++i) {
            const Vec3 pd(to * Vec4(points[i], 1));
            const Vec3 nd = glm::normalize(normalTo * normals[i]);
            Vec3 bp, bn;
            BendPoints(quarter, Mat4(1), std::span(&pd, 1), std::span(&nd, 1), std::span(&bp, 1),
                       std::span(&bn, 1));
            const Vec3 expectedP(glm::inverse(to) * Vec4(bp, 1));
            // The way back uses the inverse of `to`, and the inverse transpose of that is simply
            // the transpose of `to`.
            const Vec3 expectedN = glm::normalize(glm::transpose(Mat3(to)) * bn);
            EXPECT_NEAR(glm::distance(outP[i], expectedP), 0, 1e-4f) << i;
            EXPECT_NEAR(glm::distance(outN[i], expectedN), 0, 1e-4f) << i;
        }
    }
}

TEST(BendLimitsTest, BottomLimitIsNeverAboveTheTopLimit) {
    World world;
    BendDeformer& d = world.CreateObject("Pivot").Add<BendDeformer>();
    // The top goes first because the bottom setter stops at whatever the top is at that moment.
    d.SetTopLimit(3);
    d.SetBottomLimit(1);
    struct Step {
        const char* what;
        float value;
        bool top;
        float bottomAfter, topAfter;
    };
    // The steps build on each other, so their order matters: each starts from the limits the one
    // before left. The bottom setter gives way to the top, while the top setter pushes the bottom
    // down with it.
    const Step steps[] = {
        {"bottom raised past the top stops at the top", 5, false, 3, 3},
        {"bottom lowered moves freely", -2, false, -2, 3},
        {"top lowered past the bottom takes it along", -4, true, -4, -4},
        {"top raised leaves the bottom", 6, true, -4, 6},
    };
    for (const Step& s : steps) {
        if (s.top) {
            d.SetTopLimit(s.value);
        } else {
            d.SetBottomLimit(s.value);
        }
        EXPECT_EQ(d.bottomLimit(), s.bottomAfter) << s.what;
        EXPECT_EQ(d.topLimit(), s.topAfter) << s.what;
    }
    // The factor is kept within 0 to 1, so values outside end at the nearer bound.
    d.SetFactor(1.7f);
    EXPECT_EQ(d.factor(), 1.0f);
    d.SetFactor(-0.2f);
    EXPECT_EQ(d.factor(), 0.0f);
}

TEST(BendLimitsTest, ContentWithTheBottomAboveTheTopIsRefused) {
    BendDeformer d;
    d.SetTopLimit(1);
    // Content writes the fields directly; the rule catches what the setters would have fixed.
    const TypeSchema& schema = ComponentType::Of<BendDeformer>().schema;
    ReadContext c;
    Value v = Value::MakeObject(
        {{"bottomLimit", Value::Number(2, true)}, {"topLimit", Value::Number(1, true)}});
    schema.ReadObject(&d, v, c);
    // Reading only stores the two values; the rule that relates them is tested by this separate
    // call. Both add to the same context, so the single error also shows that reading raised none.
    schema.Check(&d, c);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_NE(c.errors[0].find("bottomLimit must not be above topLimit"), std::string::npos);
}

/// A column standing on the deformer, bent by a binding.
class BendBindingTest : public ::testing::Test {
protected:
    BendBindingTest() {
        pivot = &world.CreateObject("Pivot");
        deformer = &pivot->Add<BendDeformer>();
        deformer->SetAngle(90);
        deformer->SetTopLimit(2);
        column = &world.CreateObject("Column", pivot);
        // The column is 3 high and centred on its origin, so lifting it by 1.5 makes it span 0 to
        // 3 above the pivot. The bend region ends at 2, which leaves the top unit beyond it.
        column->transform().SetLocalPosition({0, 1.5f, 0});
        column->Add<MeshFilter>().SetMesh(MakeBox({{0.2f, 3, 0.2f}, {1, 30, 1}}));
        // Copied before the binding is attached, because from then on the filter's mesh is the
        // bent one.
        rest = column->Get<MeshFilter>()->mesh();
        binding = &column->Add<BendBinding>();
        binding->Attach(deformer);
    }
    const Mesh& mesh() const { return column->Get<MeshFilter>()->mesh(); }

    World world;
    SceneObject* pivot = nullptr;
    SceneObject* column = nullptr;
    BendDeformer* deformer = nullptr;
    BendBinding* binding = nullptr;
    Mesh rest;
};

TEST_F(BendBindingTest, FactorZeroLeavesTheMeshAsItWas) {
    world.Frame(1.0f / 60);
    // Compared exactly: a factor of 0 must hand back the rest values themselves, not values that
    // went through the bend.
    EXPECT_EQ(mesh().positions, rest.positions);
    EXPECT_EQ(mesh().normals, rest.normals);
}

TEST_F(BendBindingTest, FactorOneTurnsTheTopByTheFullAngle) {
    deformer->SetFactor(1);
    world.Frame(1.0f / 60);
    // The column's top face (normal +y, above the region) now faces -x.
    size_t topFace = 0;
    for (size_t i = 0; i < rest.vertexCount(); ++i) {
        // Vertices are picked by their rest normal, since the bent one has already turned. This
        // relies on bending to keep the vertex order.
        if (rest.normals[i] == Vec3(0, 1, 0)) {
            ++topFace;
            EXPECT_NEAR(glm::distance(mesh().normals[i], Vec3(-1, 0, 0)), 0, 1e-4f);
            // The top stood 1 unit beyond the region: it lies that far past the arc's end, the
            // column's width now running up.
            const Vec3 world = column->transform().TransformPoint(mesh().positions[i]);
            EXPECT_NEAR(world.x, -r - 1, 1e-4f);
            // A vertex at rest x = 0.1 ends at height r + 0.1. The pivot stands unmoved at the
            // origin, so world coordinates can be compared with the arc directly.
            EXPECT_NEAR(world.y, r + rest.positions[i].x, 1e-4f);
        }
    }
    EXPECT_GT(topFace, 0u);
    // The unbent column reaches only to x = -0.1, so this holds only if the bounds follow the bent
    // positions.
    EXPECT_LT(mesh().bounds().min.x, -r);
}

TEST_F(BendBindingTest, RecomputesOnlyWhenSomethingChanged) {
    deformer->SetFactor(0.5f);
    // Refresh returns whether it bent the mesh anew, which makes the skipped work visible to the
    // test.
    EXPECT_TRUE(binding->Refresh());
    EXPECT_FALSE(binding->Refresh()) << "nothing changed";
    // Turning the pivot carries the column along: still nothing to bend anew.
    pivot->transform().SetEulerAngles({0, 0, 30});
    pivot->transform().SetPosition({3, -2, 1});
    // What counts is the column's place relative to the deformer. As a child it keeps that place
    // when the pivot turns or moves.
    EXPECT_FALSE(binding->Refresh()) << "moved together";
    deformer->SetBottomLimit(0.5f);
    EXPECT_TRUE(binding->Refresh()) << "a deformer value";
    column->transform().SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(binding->Refresh()) << "the object moved on the deformer";
    EXPECT_FALSE(binding->Refresh());
}

TEST_F(BendBindingTest, DetachPutsTheRestShapeBack) {
    deformer->SetFactor(1);
    ASSERT_TRUE(binding->Refresh());
    // Makes sure the mesh really was bent, or the comparison after Detach would prove nothing.
    ASSERT_NE(mesh().positions, rest.positions);
    binding->Detach();
    EXPECT_EQ(mesh().positions, rest.positions);
    EXPECT_FALSE(binding->Refresh());
}

} // namespace
