// The JSON writer and the small builders the runner's content is made of.
#include "Blocks.h"

#include <cmath>

namespace runner_courses {

// Builds JSON objects in memory and turns them into text whose layout depends only on their
// content. The builders return or extend plain Json values, so a caller nests them freely and
// hands the finished tree to Text, which measures each value with Flat and breaks up only those
// too long for a line. Keys come out in the order they were set, because Json is the ordered
// variant; changing the order of assignments in a builder therefore changes the generated files.
Json Num(double v) {
    const double r = std::round(v * 10000.0) / 10000.0;
    // 2.99999 rounds to 3 and is written as 3, while 2.50004 becomes 2.5. The bound keeps the cast
    // within long long, and the cast also turns a negative zero into 0.
    if (r == std::floor(r) && std::fabs(r) < 1e9) {
        return Json(static_cast<long long>(r));
    }
    return Json(r);
}
Json V3(double x, double y, double z) {
    return Json::array({Num(x), Num(y), Num(z)});
}

std::string Flat(const Json& v) {
    if (v.is_object()) {
        if (v.empty()) {
            return "{}";
        }
        std::string s = "{ ";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Dumping the key as a JSON string adds its quotes and escapes.
            s += (first ? "" : ", ") + Json(it.key()).dump() + ": " + Flat(it.value());
            first = false;
        }
        return s + " }";
    }
    if (v.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            s += (i ? ", " : "") + Flat(v[i]);
        }
        return s + "]";
    }
    return v.dump();
}

namespace {
/// One line when it fits in 100 columns from `column`, else one member or item per line.
std::string Pretty(const Json& v, size_t indent, size_t column) {
    const std::string flat = Flat(v);
    // At column 10 a flat text of 90 characters still fits and one of 91 is split. Scalars and
    // empty containers have nothing to split, so they stay whole however long they are. The comma
    // that may follow is not counted.
    if (column + flat.size() <= 100 || !(v.is_object() || v.is_array()) || v.empty()) {
        return flat;
    }
    const std::string pad(indent + 2, ' ');
    std::string s = v.is_object() ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        s += pad;
        // The value starts after the padding and the key: with padding 4 and the key "position",
        // its quotes, colon and space make that column 16, which leaves 84 characters.
        size_t at = pad.size();
        if (v.is_object()) {
            const std::string key = Json(it.key()).dump() + ": ";
            s += key;
            at += key.size();
        }
        s += Pretty(it.value(), indent + 2, at);
        s += i + 1 < v.size() ? ",\n" : "\n";
    }
    return s + std::string(indent, ' ') + (v.is_object() ? "}" : "]");
}

} // namespace

std::string Text(const Json& v) {
    return Pretty(v, 0, 0) + "\n";
}

Json Obj(const std::string& name) {
    Json o;
    o["name"] = name;
    return o;
}
// Replaces the whole transform, so placing an object a second time drops an earlier rotation or
// scale. Null for either leaves its key out.
Json& Place(Json& o, Json position, Json rotation, Json scale) {
    Json t;
    t["position"] = std::move(position);
    if (!rotation.is_null()) {
        t["rotation"] = std::move(rotation);
    }
    if (!scale.is_null()) {
        t["scale"] = std::move(scale);
    }
    o["transform"] = std::move(t);
    return o;
}
void AddComponent(Json& o, Json component) {
    // The first push turns the missing member into an array, so an object without components has
    // no such key.
    o["components"].push_back(std::move(component));
}
void AddChild(Json& o, Json child) {
    o["children"].push_back(std::move(child));
}

Json Nested(const std::string& templatePath, const std::string& name) {
    Json o;
    o["template"] = templatePath;
    if (!name.empty()) {
        o["name"] = name;
    }
    return o;
}

// The order of `materials` is the slot order that the material index of a Part refers to.
void AddMesh(Json& o, Json mesh, std::vector<std::string> materials) {
    AddComponent(o, {{"type", "MeshFilter"}, {"mesh", std::move(mesh)}});
    Json list = Json::array();
    for (const std::string& m : materials) {
        list.push_back("materials/" + m);
    }
    AddComponent(o, {{"type", "MeshRenderer"}, {"materials", list}});
}

Json Box(double x, double y, double z) {
    return {{"primitive", "box"}, {"size", V3(x, y, z)}};
}
Json RoundedBox(double x, double y, double z, double radius) {
    // Two steps per 45 degrees keep a rounding of 0.15 within a fraction of a pixel from the
    // course camera; the engine's default of four cost the hoop alone 8,000 triangles.
    return {{"primitive", "rounded_box"},
            {"size", V3(x, y, z)},
            {"radius", Num(radius)},
            {"segments", 2}};
}
Json Cylinder(double radius, double height, int segments) {
    return {{"primitive", "cylinder"},
            {"radius", Num(radius)},
            {"height", Num(height)},
            {"segments", segments}};
}
Json Part(Json mesh, Json position, int material, Json rotation, Json scale) {
    Json p;
    p["mesh"] = std::move(mesh);
    p["position"] = std::move(position);
    if (!rotation.is_null()) {
        p["rotation"] = std::move(rotation);
    }
    if (!scale.is_null()) {
        p["scale"] = std::move(scale);
    }
    if (material != 0) {
        p["material"] = material;
    }
    return p;
}
Json Composite(Json parts) {
    return {{"primitive", "composite"}, {"parts", std::move(parts)}};
}

void AddTriggerBox(Json& o, Json center, Json size) {
    AddComponent(o, {{"type", "BoxCollider"},
                     {"center", std::move(center)},
                     {"size", std::move(size)},
                     {"isTrigger", true}});
}

Json Particles(const std::string& preset, Json fields) {
    Json p = {{"type", "ParticleSystem"}, {"preset", preset}, {"playOnAwake", false}};
    // Copied after the defaults, so a caller's field wins over a default of the same name,
    // playOnAwake included.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        p[it.key()] = it.value();
    }
    return p;
}
Json Burst(const std::string& name, const std::string& preset, Json colours, int count) {
    Json o = Obj(name);
    Place(o, V3(0, kReach, 0), V3(-90, 0, 0));
    AddComponent(o, Particles(preset, {{"looping", false},
                                       {"rateOverTime", 0},
                                       {"bursts", Json::array({{{"time", 0}, {"count", count}}})},
                                       {"startColors", std::move(colours)}}));
    return o;
}

Json Frame(const std::string& material, double height) {
    Json frame = Obj("Frame");
    Place(frame, V3(0, 0, 0));
    // The posts span 6.05 to 6.45 on either side, just clear of the course edge at 6, and the 12.9
    // beam ends flush with their outer faces. The beam is centred on `height`, so it reaches 0.2
    // above it.
    AddMesh(
        frame,
        Composite(Json::array({Part(RoundedBox(0.4, height, 0.4, 0.08), V3(-6.25, height / 2, 0)),
                               Part(RoundedBox(0.4, height, 0.4, 0.08), V3(6.25, height / 2, 0)),
                               Part(RoundedBox(12.9, 0.4, 0.5, 0.1), V3(0, height, 0))})),
        {material});
    return frame;
}

Json At(Json o, double x, double y, double z) {
    Place(o, V3(x, y, z));
    return o;
}

} // namespace runner_courses
