// Reading a mesh from its content description: {"primitive": "...", parameters...}.
#include <algorithm>
#include <string>

#include "engine/geometry/MeshChecks.h"
#include "engine/geometry/Primitives.h"

namespace engine {

namespace {

// Upper limit for a single count, which keeps a typing slip in content from generating an enormous
// mesh.
constexpr int kMaxSegments = 256;

/// Reads the members of one description, remembering which were read, so that a misspelt
/// parameter is reported instead of silently ignored.
class Params {
public:
    // Keeps references to the value and the context, so both must outlive this object. The
    // primitive's name is used only in the message about unknown parameters.
    Params(const Value& v, ReadContext& c, std::string primitive)
        : _v(v), _c(c), _primitive(std::move(primitive)) {}

    // Notes the key even when the member is absent, and then leaves `out` at the default the
    // caller put there. True means the member was present, not that it was read without error.
    template <class T> bool Get(const char* key, T& out) {
        _known.push_back(key);
        const Value* member = _v.Find(key);
        if (!member) {
            return false;
        }
        ReadContext::Scope scope(_c, key);
        FieldTraits<T>::Read(out, *member, _c);
        return true;
    }
    // Written as !(out > 0) so that NaN fails as well. The error is what fails the description;
    // the 1 only gives the shape builder a usable number to go on with. A default that no member
    // replaced is not checked.
    void Positive(const char* key, float& out) {
        if (Get(key, out) && !(out > 0)) {
            Error(key, "must be greater than 0");
            out = 1;
        }
    }
    void Positive(const char* key, Vec3& out) {
        if (Get(key, out) && !(out.x > 0 && out.y > 0 && out.z > 0)) {
            Error(key, "every component must be greater than 0");
            out = Vec3(1);
        }
    }
    void Positive(const char* key, Vec2& out) {
        if (Get(key, out) && !(out.x > 0 && out.y > 0)) {
            Error(key, "every component must be greater than 0");
            out = Vec2(1);
        }
    }
    void NotNegative(const char* key, float& out) {
        if (Get(key, out) && !(out >= 0)) {
            Error(key, "must be at least 0");
            out = 0;
        }
    }
    // Out of range counts are reported with the number given and then clamped: with lo = 3, a 2
    // becomes 3 and a 500 becomes 256.
    void Count(const char* key, int& out, int lo, int hi = kMaxSegments) {
        if (Get(key, out) && (out < lo || out > hi)) {
            Error(key, "must be " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                           std::to_string(out));
            out = std::clamp(out, lo, hi);
        }
    }
    // Reads one count per component of V. A list of the wrong length changes nothing; a bad entry
    // stops the copying, so in [4, 0, 2] the 4 is stored and the other components keep their
    // defaults.
    template <class V> void Counts(const char* key, V& out) {
        std::vector<int> list;
        if (!Get(key, list)) {
            return;
        }
        if (list.size() != static_cast<size_t>(out.length())) {
            Error(key, "expected " + std::to_string(out.length()) + " counts");
            return;
        }
        for (int i = 0; i < out.length(); ++i) {
            if (list[static_cast<size_t>(i)] < 1 || list[static_cast<size_t>(i)] > kMaxSegments) {
                Error(key, "each count must be 1 to " + std::to_string(kMaxSegments));
                return;
            }
            out[i] = list[static_cast<size_t>(i)];
        }
    }
    void UvLayout(bool& atlas) {
        std::string layout;
        if (Get("uv", layout)) {
            if (layout == "atlas" || layout == "faces") {
                atlas = layout == "atlas";
            } else {
                // An unknown layout leaves the flag as the caller set it.
                Error("uv", "expected \"atlas\" or \"faces\", got \"" + layout + "\"");
            }
        }
    }
    /// Marks a member the caller reads itself.
    void Known(const char* key) { _known.push_back(key); }
    void Error(const char* key, const std::string& message) {
        ReadContext::Scope scope(_c, key);
        _c.Error(message);
    }
    /// Reports members that no Get asked for.
    void CheckUnknown() {
        // Has to come after the last Get or Known call, because keys are noted only as they are
        // read; any earlier and valid members would be reported.
        for (const Value::Member& m : _v.members()) {
            if (std::find(_known.begin(), _known.end(), m.first) == _known.end()) {
                _c.Error("unknown parameter \"" + m.first + "\" for a " + _primitive);
            }
        }
    }
    ReadContext& context() { return _c; }

private:
    const Value& _v;
    ReadContext& _c;
    std::string _primitive;
    // Known from the start, since ReadMesh looks these two up itself rather than through Get.
    std::vector<std::string> _known{"primitive", "blend_shapes"};
};

// Turns each entry into offsets from the mesh as it stands, so the mesh must have its final
// vertices by now. An entry that is not an object is reported and skipped, and the rest are still
// read.
void ReadBlendShapes(const Value& list, Mesh& mesh, ReadContext& c) {
    if (!list.IsArray()) {
        c.Error("expected a list of blend shapes, got " + list.Describe());
        return;
    }
    for (size_t i = 0; i < list.items().size(); ++i) {
        ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
        const Value& item = list.items()[i];
        if (!item.IsObject()) {
            c.Error("expected a blend shape object, got " + item.Describe());
            continue;
        }
        Params p(item, c, "blend shape");
        BlendShape shape;
        // Unnamed shapes are called after their place in the list, so the third is "shape2".
        shape.name = "shape" + std::to_string(i);
        p.Get("name", shape.name);
        Mesh target;
        bool fromMesh = false;
        if (const Value* m = item.Find("mesh")) {
            ReadContext::Scope meshScope(c, "mesh");
            // The target is a full description read by the same function as the mesh. Vertices are
            // paired by index, hence the demand for equal counts.
            fromMesh = ReadMesh(*m, target, c);
            if (fromMesh && target.vertexCount() != mesh.vertexCount()) {
                c.Error("the target has " + std::to_string(target.vertexCount()) +
                        " vertices, the mesh " + std::to_string(mesh.vertexCount()) +
                        " (use the same primitive and counts)");
                // Falls back to scale and offset, because the loop below would otherwise index a
                // target of another size.
                fromMesh = false;
            }
        }
        Vec3 scale(1), offset(0);
        // Read even when a target mesh is given, so that mistakes in them are reported, but a
        // usable target takes precedence over both.
        p.Get("scale", scale);
        p.Get("offset", offset);
        p.Known("mesh");
        p.CheckUnknown();
        // Normals of a scaled shape go by the inverse scale; a flattened axis must not divide
        // by zero.
        auto away = [](float v) { return v >= 0 ? std::max(v, 1e-6f) : std::min(v, -1e-6f); };
        // The sign survives, so mirrored axes turn their normals round. A scale of (2, 1, 1)
        // halves the x part before normalising; a y scale of 0 gives a factor of about a million,
        // which swings normals with any y part toward that axis.
        const Vec3 normalScale(1 / away(scale.x), 1 / away(scale.y), 1 / away(scale.z));
        const size_t n = mesh.vertexCount();
        shape.deltaPositions.resize(n);
        // Without one normal per vertex in the rest mesh there is nothing to subtract from, so the
        // list stays empty and the loop skips normals.
        shape.deltaNormals.resize(mesh.normals.size() == n ? n : 0);
        for (size_t v = 0; v < n; ++v) {
            const Vec3 p0 = mesh.positions[v];
            // Scaling is about the mesh's own origin and comes before the offset: x = 0.5 with
            // scale 2 and offset 1 goes to 2, a delta of 1.5.
            const Vec3 p1 = fromMesh ? target.positions[v] : p0 * scale + offset;
            shape.deltaPositions[v] = p1 - p0;
            if (!shape.deltaNormals.empty()) {
                const Vec3 n0 = mesh.normals[v];
                // A target that has no normal for this vertex uses the rest normal under the
                // scale, which is 1 unless given.
                Vec3 n1 =
                    fromMesh && v < target.normals.size() ? target.normals[v] : n0 * normalScale;
                const float l = glm::length(n1);
                n1 = l > 0 ? n1 / l : n0;
                shape.deltaNormals[v] = n1 - n0;
            }
        }
        mesh.blendShapes.push_back(std::move(shape));
    }
}

} // namespace

// Reads the shape's parameters, builds the mesh in a local and hands it over at the end. A
// description that is no object, or whose primitive is missing or unknown, leaves `out` untouched.
// After other errors `out` still receives what could be built, so callers must go by the result,
// which is true only when this description added no error.
bool ReadMesh(const Value& v, Mesh& out, ReadContext& c) {
    if (!v.IsObject()) {
        c.Error("expected a mesh description {\"primitive\": ...}, got " + v.Describe());
        return false;
    }
    const Value* primitive = v.Find("primitive");
    if (!primitive || !primitive->IsString()) {
        c.Error("a mesh description needs \"primitive\": box, rounded_box, sphere, cylinder, "
                "capsule, torus, lathe, extrusion, polyhedron, plane or composite");
        return false;
    }
    const std::string& name = primitive->AsString();
    // The context may already hold errors from elsewhere; comparing against this count keeps them
    // from failing this mesh.
    const size_t errorsBefore = c.errors.size();
    Params p(v, c, name);
    Mesh mesh;
    if (name == "box") {
        // The shape's own defaults stand for whatever the description leaves out, here and in the
        // branches below.
        BoxShape s;
        p.Positive("size", s.size);
        p.Counts("subdivisions", s.subdivisions);
        p.UvLayout(s.atlasUvs);
        mesh = MakeBox(s);
    } else if (name == "rounded_box") {
        RoundedBoxShape s;
        p.Positive("size", s.size);
        p.NotNegative("radius", s.radius);
        p.Count("segments", s.segments, 1, 64);
        p.Counts("subdivisions", s.subdivisions);
        p.UvLayout(s.atlasUvs);
        mesh = MakeRoundedBox(s);
    } else if (name == "sphere") {
        SphereShape s;
        p.Positive("radius", s.radius);
        p.Count("segments", s.segments, 3);
        p.Count("rings", s.rings, 2);
        mesh = MakeSphere(s);
    } else if (name == "cylinder") {
        CylinderShape s;
        p.Positive("radius", s.radius);
        p.Positive("height", s.height);
        p.Count("segments", s.segments, 3);
        p.Count("height_segments", s.heightSegments, 1);
        p.Get("open_top", s.openTop);
        // Asked for even when the top is closed, so a description that gives it is not told the
        // parameter is unknown.
        p.Positive("wall", s.wall);
        mesh = MakeCylinder(s);
    } else if (name == "capsule") {
        CapsuleShape s;
        p.Positive("radius", s.radius);
        p.Positive("height", s.height);
        p.Count("segments", s.segments, 3);
        p.Count("rings", s.rings, 2);
        mesh = MakeCapsule(s);
    } else if (name == "torus") {
        TorusShape s;
        p.Positive("radius", s.radius);
        p.Positive("tube", s.tube);
        p.Count("segments", s.segments, 3);
        p.Count("sides", s.sides, 3);
        mesh = MakeTorus(s);
    } else if (name == "lathe") {
        LatheShape s;
        p.Get("profile", s.profile);
        p.Count("segments", s.segments, 3);
        p.Get("smooth_angle", s.smoothAngle);
        if (s.profile.size() < 2) {
            p.Error("profile", "needs at least 2 points [radius, height]");
        }
        mesh = MakeLathe(s);
    } else if (name == "extrusion") {
        ExtrusionShape s;
        p.Get("outline", s.outline);
        p.Get("holes", s.holes);
        p.Positive("depth", s.depth);
        p.NotNegative("bevel", s.bevel);
        p.Get("smooth_angle", s.smoothAngle);
        if (s.outline.size() < 3) {
            p.Error("outline", "needs at least 3 points [x, y]");
        }
        mesh = MakeExtrusion(s);
    } else if (name == "polyhedron") {
        PolyhedronShape s;
        p.Get("points", s.points);
        p.Get("faces", s.faces);
        // Four corners and four faces make a tetrahedron, the smallest closed solid. With fewer of
        // either nothing is built and the mesh stays empty.
        if (s.points.size() < 4) {
            p.Error("points", "needs at least 4 corners [x, y, z]");
        } else if (s.faces.size() < 4) {
            p.Error("faces", "needs at least 4 faces of corner indices");
        } else {
            for (size_t f = 0; f < s.faces.size(); ++f) {
                for (int index : s.faces[f]) {
                    // The sign is tested before the cast, which would turn -1 into a huge number.
                    // With 8 points the valid corners are 0 to 7.
                    if (index < 0 || static_cast<size_t>(index) >= s.points.size()) {
                        p.Error("faces", "face " + std::to_string(f) + " names corner " +
                                             std::to_string(index) + " of " +
                                             std::to_string(s.points.size()));
                    }
                }
            }
            mesh = MakePolyhedron(s);
            // Also catches a face wound the wrong way, since its edges then run the same way as
            // its neighbours'. Kept quiet after an earlier error in this description, which may be
            // the very cause of the gap.
            if (const size_t open = UnmatchedEdgeCount(mesh);
                open > 0 && c.errors.size() == errorsBefore) {
                p.Error("faces", "do not close the solid: " + std::to_string(open) +
                                     " edges have no face on their other side");
            }
        }
    } else if (name == "plane") {
        PlaneShape s;
        p.Positive("size", s.size);
        p.Counts("subdivisions", s.subdivisions);
        mesh = MakePlane(s);
    } else if (name == "composite") {
        // Looked up with Find below, so it has to be declared here or CheckUnknown would report
        // it.
        p.Known("parts");
        const Value* parts = v.Find("parts");
        if (!parts || !parts->IsArray() || parts->items().empty()) {
            p.Error("parts", "needs a list of parts {\"mesh\": ..., \"position\": ..., ...}");
        } else {
            ReadContext::Scope scope(c, "parts");
            // Sized in advance, so a part that cannot be read stays in the list as a default one
            // and the others keep their places.
            std::vector<CompositePart> list(parts->items().size());
            for (size_t i = 0; i < list.size(); ++i) {
                ReadContext::Scope item(c, "[" + std::to_string(i) + "]");
                const Value& partValue = parts->items()[i];
                if (!partValue.IsObject()) {
                    c.Error("expected a part object, got " + partValue.Describe());
                    continue;
                }
                Params pp(partValue, c, "composite part");
                CompositePart& part = list[i];
                pp.Known("mesh");
                if (const Value* m = partValue.Find("mesh")) {
                    ReadContext::Scope meshScope(c, "mesh");
                    // A part may itself be a composite. The result can be ignored because the
                    // errors land in the shared context and raise the count this call compares at
                    // its end.
                    ReadMesh(*m, part.mesh, c);
                } else {
                    c.Error("a part needs a \"mesh\"");
                }
                pp.Get("position", part.position);
                pp.Get("rotation", part.rotation);
                pp.Get("scale", part.scale);
                // A material of 32 is reported and becomes 31.
                pp.Count("material", part.material, 0, 31);
                pp.CheckUnknown();
            }
            mesh = MakeComposite(list);
        }
    } else {
        c.Error("unknown primitive \"" + name + "\"");
        // Leaves before the check for unknown parameters, which would report every parameter when
        // no branch has read one.
        return false;
    }
    // Comes after the primitive is built because shapes hold one offset per finished vertex.
    if (const Value* shapes = v.Find("blend_shapes")) {
        ReadContext::Scope scope(c, "blend_shapes");
        ReadBlendShapes(*shapes, mesh, c);
    }
    p.CheckUnknown();
    out = std::move(mesh);
    // A new version lets a renderer that cached the earlier content of `out` notice the
    // replacement.
    out.MarkChanged();
    return c.errors.size() == errorsBefore;
}

} // namespace engine
