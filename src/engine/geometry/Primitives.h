// Procedural meshes, so that content needs no binary mesh files. Every builder makes a closed
// surface (except the plane), with normals and UVs, wound like every mesh of the engine
// (cross(b - a, c - a) points out). Shapes are centred on their origin unless their own
// coordinates say otherwise (lathe profiles, extrusion outlines). UVs are laid out so that
// no two surface points share a texel (faces of a box in a 3 x 2 atlas, caps beside walls),
// because painted textures rely on it.
//
// Content describes a mesh as an object with a "primitive" name and that primitive's
// parameters; src/engine/geometry/README.md lists them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Schema.h"
#include "engine/geometry/Mesh.h"

namespace engine {

struct BoxShape {
    Vec3 size{1, 1, 1};
    glm::ivec3 subdivisions{1, 1, 1}; ///< quads per face along x, y, z
    bool atlasUvs = true;             ///< false: every face spans the whole texture
};

struct RoundedBoxShape {
    Vec3 size{1, 1, 1};
    float radius = 0.1f;              ///< of the rounded edges, at most half the smallest side
    int segments = 4;                 ///< steps around each rounded edge (per 45 degrees)
    glm::ivec3 subdivisions{1, 1, 1}; ///< quads across the flat part of each face
    bool atlasUvs = true;
};

struct SphereShape {
    float radius = 0.5f;
    int segments = 24; ///< around the y axis
    int rings = 16;    ///< from pole to pole
};

struct CylinderShape {
    float radius = 0.5f;
    float height = 1;
    int segments = 24;
    int heightSegments = 1;
    /// A vessel: open at the top, with walls and a floor `wall` thick (still a closed surface).
    bool openTop = false;
    float wall = 0.05f;
};

struct CapsuleShape {
    float radius = 0.5f;
    float height = 2; ///< from end to end, at least 2 x radius
    int segments = 24;
    int rings = 8; ///< per half sphere
};

struct TorusShape {
    float radius = 0.5f; ///< from the centre to the middle of the tube
    float tube = 0.2f;   ///< radius of the tube
    int segments = 32;   ///< around the y axis
    int sides = 16;      ///< around the tube
};

struct LatheShape {
    /// (distance from the y axis, height) from one end to the other; ends off the axis are
    /// closed with flat discs.
    std::vector<Vec2> profile;
    int segments = 24;
    /// Corners of the profile sharper than this (degrees) get a crease.
    float smoothAngle = 50;
};

struct ExtrusionShape {
    /// The outline in the x-y plane (either direction, may be concave); extruded along z.
    std::vector<Vec2> outline;
    std::vector<std::vector<Vec2>> holes;
    float depth = 1; ///< centred on z = 0
    float bevel = 0; ///< width of the 45 degree chamfer round both faces
    float smoothAngle = 40;
};

struct PlaneShape {
    Vec2 size{1, 1}; ///< along x and z, facing +y; the one open primitive
    glm::ivec2 subdivisions{1, 1};
};

struct PolyhedronShape {
    /// The corners of a convex solid (a shard, a cut gem).
    std::vector<Vec3> points;
    /// Each face: indices into `points` in order around it, either way round.
    std::vector<std::vector<int>> faces;
};

struct CompositePart {
    Mesh mesh;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    int material = 0; ///< sub-mesh (material slot) the part's first sub-mesh goes to
};

Mesh MakeBox(const BoxShape& shape);
Mesh MakeRoundedBox(const RoundedBoxShape& shape);
Mesh MakeSphere(const SphereShape& shape);
Mesh MakeCylinder(const CylinderShape& shape);
Mesh MakeCapsule(const CapsuleShape& shape);
Mesh MakeTorus(const TorusShape& shape);
Mesh MakeLathe(const LatheShape& shape);
Mesh MakeExtrusion(const ExtrusionShape& shape);
Mesh MakePlane(const PlaneShape& shape);
/// A convex solid from its corners and faces, flat-shaded (faces without area are dropped).
Mesh MakePolyhedron(const PolyhedronShape& shape);
Mesh MakeComposite(std::span<const CompositePart> parts);

/// Builds a mesh from its content description; problems are reported into `context`.
bool ReadMesh(const Value& description, Mesh& out, ReadContext& context);

/// A mesh as a designer field: {"primitive": "box", "size": [1, 1, 1]}.
template <> struct FieldTraits<Mesh> {
    static std::string Name() { return "mesh description"; }
    static void Read(Mesh& out, const Value& v, ReadContext& c) { ReadMesh(v, out, c); }
    static void Remap(Mesh&, CopyContext&) {}
};

} // namespace engine
