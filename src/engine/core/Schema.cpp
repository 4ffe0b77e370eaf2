/*
 * Turns parsed content values into the fields of live objects through type-erased descriptions.
 * ReadObject matches each key to a field, whose reader (the FieldTraits functions here) checks the
 * value and stores it. Problems are collected in the shared ReadContext, so one pass can report
 * several, and references are queued there until their targets exist. Check then tests a filled
 * object, while Copy duplicates the described fields and re-points references through CopyContext.
 * The rest is text for the reference and the list of component types searched by name.
 */
#include "engine/core/Schema.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
// A double past a float's range would turn into infinity on the way in.
bool FitsAFloat(double value) {
    // NaN and infinities fail as well; the largest float itself passes.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
}
} // namespace

// ---- ReadContext / CopyContext ------------------------------------------------------------

std::string ReadContext::Location() const {
    // File "a.json", object "/Level/Glass", owner "Door" and steps "items", "[2]", "speed" give
    // "a.json: /Level/Glass: Door.items[2].speed".
    std::string location = file;
    if (!objectPath.empty()) {
        location += ": " + objectPath;
    }
    if (!owner.empty() || !fieldPath.empty()) {
        location += ": " + owner;
        for (size_t i = 0; i < fieldPath.size(); ++i) {
            const std::string& step = fieldPath[i];
            // An index joins its list without a dot, and with no owner the first step has nothing
            // to be separated from.
            if (!(step.size() && step[0] == '[') && !(owner.empty() && i == 0)) {
                location += ".";
            }
            location += step;
        }
    }
    return location;
}

// The location is built at the moment of the call, so report while the Scope of the faulty step is
// still open.
void ReadContext::Error(std::string_view message) {
    errors.push_back(Location() + ": " + std::string(message));
}

// An id that was not added comes back unchanged, which leaves references out of the copied tree as
// they were. Although const, the first look-up after out-of-order adds reorders the list.
ObjectId CopyContext::Map(ObjectId id) const {
    if (!_sorted) {
        // Every pair is added before the first look-up, each key once (an in-place sort: a
        // stable one would take a buffer from the heap).
        std::sort(_pairs.begin(), _pairs.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        _sorted = true;
    }
    // Index in the high half, generation in the low: index 2, generation 3 gives 8589934595. The
    // same index with another generation is therefore a different key. Add must pack it the same
    // way.
    const uint64_t key = (uint64_t{id.index} << 32) | id.generation;
    auto it = std::upper_bound(_pairs.begin(), _pairs.end(), key,
                               [](uint64_t k, const auto& p) { return k < p.first; });
    // The search lands one past a match, so the candidate is the pair before. The begin test must
    // come first: it covers an empty list, where there is no previous pair.
    if (it == _pairs.begin() || std::prev(it)->first != key) {
        return id;
    }
    return std::prev(it)->second;
}

void CopyContext::Add(ObjectId from, ObjectId to) {
    const uint64_t key = (uint64_t{from.index} << 32) | from.generation;
    // Stays true only while keys strictly rise: 5, 7, 9 needs no sort, 5, 9, 7 does.
    _sorted = _sorted && (_pairs.empty() || _pairs.back().first < key);
    _pairs.emplace_back(key, to);
}

void CopyContext::Clear() {
    _pairs.clear();
    // An empty list is sorted. Left false, the flag would stay false through later adds and force
    // a sort even of ordered keys.
    _sorted = true;
}

// ---- TypeSchema ---------------------------------------------------------------------------

const FieldInfo* TypeSchema::FindField(std::string_view name) const {
    for (const auto& f : fields) {
        if (f->name == name) {
            return f.get();
        }
    }
    return nullptr;
}

const MethodInfo* TypeSchema::FindMethod(std::string_view name) const {
    // The result points into the vector, so adding a method may invalidate it. Fields are held by
    // unique_ptr and keep their address.
    for (const MethodInfo& m : methods) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

// `object` must really be of the type this schema describes, since fields cast the bare pointer.
// Fields the value does not mention keep what they hold.
void TypeSchema::ReadObject(void* object, const Value& value, ReadContext& context,
                            std::span<const std::string_view> reserved) const {
    for (const Value::Member& member : value.members()) {
        bool isReserved = false;
        for (std::string_view r : reserved) {
            isReserved = isReserved || member.first == r;
        }
        if (isReserved) {
            continue;
        }
        const FieldInfo* field = FindField(member.first);
        if (!field) {
            // A known field pushes its own name in Read; here no field exists to do so, and the
            // message would lack the key.
            ReadContext::Scope scope(context, member.first);
            context.Error("unknown field");
            continue;
        }
        field->Read(object, member.second, context);
    }
}

// No Scope is opened, because the builder's checks put the field name in their text, as in "speed:
// must be at least 0, got -1".
void TypeSchema::Check(const void* object, ReadContext& context) const {
    for (const auto& field : fields) {
        for (const auto& check : field->checks) {
            std::string problem = check(object);
            if (!problem.empty()) {
                context.Error(problem);
            }
        }
    }
    // Rules run even after failed field checks, so a rule cannot rely on the fields being in
    // range.
    for (const auto& rule : rules) {
        std::string problem = rule(object);
        if (!problem.empty()) {
            context.Error(problem);
        }
    }
}

// The context must already hold the pairs of the whole tree, as references are mapped at once.
// `from` and `to` may be the same object, which is how nested records are re-pointed.
void TypeSchema::Copy(const void* from, void* to, CopyContext& context) const {
    for (const auto& field : fields) {
        field->Copy(from, to, context);
    }
}

// ---- field readers ------------------------------------------------------------------------

namespace detail {

std::string ForMessage(double v) {
    char buffer[32];
    // Six significant digits hide float noise: 0.1f widened to double prints as "0.1". The longest
    // such text fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string NumberText(double v) {
    return ForMessage(v == 0 ? 0.0 : v); // no "-0" in the reference
}

std::string QuatText(const Quat& q) {
    Vec3 euler = QuatToEuler(q);
    std::string text = "[";
    for (int i = 0; i < 3; ++i) {
        // 359.99997 is 0 to a designer.
        const double degrees = std::round(static_cast<double>(euler[i]) * 1000) / 1000;
        // Testing after the rounding catches 359.99997, by then 360, while 359.999 stays as it is.
        text += (i ? ", " : "") + NumberText(degrees >= 360 ? 0 : degrees);
    }
    return text + "]";
}

// Follows the order of components(). The object keeps ownership of the result, which is null when
// nothing matches.
Component* FirstComponent(SceneObject& object, bool (*isWanted)(const Component*)) {
    for (const std::unique_ptr<Component>& c : object.components()) {
        if (c->IsLive() && isWanted(c.get())) {
            return c.get();
        }
    }
    return nullptr;
}

void ReadBindings(std::vector<EventBinding>& out, const Value& v, ReadContext& c) {
    // Null means no bindings: the event reader has already emptied the list.
    if (v.IsNull()) {
        return;
    }
    if (!v.IsArray()) {
        c.Error("expected a list of bindings, got " + v.Describe());
        return;
    }
    // Sized once, because the queued references below keep the addresses of elements. The list
    // must not be resized before they are resolved.
    out.resize(v.items().size());
    for (size_t i = 0; i < v.items().size(); ++i) {
        ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
        const Value& b = v.items()[i];
        if (!b.IsObject()) {
            c.Error("expected a binding {\"target\", \"method\", \"arg\"}, got " + b.Describe());
            continue;
        }
        EventBinding& binding = out[i];
        for (const Value::Member& m : b.members()) {
            if (m.first == "target") {
                if (!m.second.IsString()) {
                    c.Error("target: expected a reference, got " + m.second.Describe());
                    continue;
                }
                EventBinding* slot = &binding;
                // The location is stored as text since the scopes will be gone when the reference
                // is resolved. Keys open no scope, hence the ".target" added by hand.
                c.pendingRefs.push_back({m.second.AsString(), c.Location() + ".target",
                                         [slot](SceneObject& target) {
                                             slot->target = Ref<Object>(&target);
                                             return true;
                                         },
                                         "GameObject"});
            } else if (m.first == "method") {
                if (!m.second.IsString() || m.second.AsString().empty()) {
                    c.Error("method: expected an operation name, got " + m.second.Describe());
                    continue;
                }
                binding.method = m.second.AsString();
            } else if (m.first == "arg") {
                const Value& a = m.second;
                if (a.IsBool()) {
                    binding.arg = MethodArg::Bool(a.AsBool());
                } else if (a.IsInteger() && std::fabs(a.AsNumber()) <= 2147483647.0) {
                    // ArgValue converts an Int when the method takes a float, so content may write
                    // 3 for 3.0.
                    binding.arg = MethodArg::Int(static_cast<int>(a.AsNumber()));
                } else if (a.IsNumber() && !a.IsInteger() && FitsAFloat(a.AsNumber())) {
                    binding.arg = MethodArg::Float(static_cast<float>(a.AsNumber()));
                } else if (a.IsNumber()) {
                    // Also reached by whole numbers beyond the int range: 3000000000 is refused,
                    // not turned into a float.
                    c.Error("arg: number " + a.Describe() + " is too large");
                } else if (a.IsString()) {
                    binding.arg = MethodArg::String(a.AsString());
                } else {
                    c.Error("arg: expected an int, number, bool or string, got " + a.Describe());
                }
            } else {
                c.Error("unknown binding key \"" + m.first + "\"");
            }
        }
        // Only the method is required here; target and arg may be left out.
        if (binding.method.empty()) {
            c.Error("binding without \"method\"");
        }
    }
}

std::string TypeNameOf(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is freed here, after the copy into
    // `name`. On failure it is null, which free accepts.
    std::free(demangled);
    // Keeps what follows the last "::", so "engine::SubstanceColors" becomes "SubstanceColors".
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

} // namespace detail

// On an error `out` keeps its former value; the int, float, double and string readers do the same.
void FieldTraits<bool>::Read(bool& out, const Value& v, ReadContext& c) {
    if (!v.IsBool()) {
        c.Error("expected bool, got " + v.Describe());
        return;
    }
    out = v.AsBool();
}

void FieldTraits<int>::Read(int& out, const Value& v, ReadContext& c) {
    // 3.0 passes and 2.5 does not. The range test must precede the cast, which is undefined for
    // values an int cannot hold; it is symmetric, so -2147483648 is refused too.
    if (!v.IsNumber() || std::floor(v.AsNumber()) != v.AsNumber() ||
        std::fabs(v.AsNumber()) > 2147483647.0) {
        c.Error("expected int, got " + v.Describe());
        return;
    }
    out = static_cast<int>(v.AsNumber());
}

void FieldTraits<float>::Read(float& out, const Value& v, ReadContext& c) {
    if (!v.IsNumber()) {
        c.Error("expected number, got " + v.Describe());
        return;
    }
    if (!FitsAFloat(v.AsNumber())) {
        c.Error("number " + v.Describe() + " is too large");
        return;
    }
    out = static_cast<float>(v.AsNumber());
}

void FieldTraits<double>::Read(double& out, const Value& v, ReadContext& c) {
    if (!v.IsNumber()) {
        c.Error("expected number, got " + v.Describe());
        return;
    }
    out = v.AsNumber();
}

void FieldTraits<std::string>::Read(std::string& out, const Value& v, ReadContext& c) {
    if (!v.IsString()) {
        c.Error("expected string, got " + v.Describe());
        return;
    }
    out = v.AsString();
}

namespace {
// On false `out` may be partly filled: [1, 2, "x"] sets two numbers, then reports position 2,
// counted from 0. Callers therefore read into a local array and assign only on true.
template <int N>
bool ReadNumbers(float (&out)[N], const Value& v, ReadContext& c, const char* what) {
    if (!v.IsArray() || v.items().size() != N) {
        c.Error(std::string("expected ") + what + ", got " + v.Describe());
        return false;
    }
    for (int i = 0; i < N; ++i) {
        const Value& item = v.items()[static_cast<size_t>(i)];
        if (!item.IsNumber()) {
            c.Error(std::string("expected ") + what + ", got " + item.Describe() + " at " +
                    std::to_string(i));
            return false;
        }
        if (!FitsAFloat(item.AsNumber())) {
            c.Error("number " + item.Describe() + " at " + std::to_string(i) + " is too large");
            return false;
        }
        out[i] = static_cast<float>(item.AsNumber());
    }
    return true;
}
} // namespace

void FieldTraits<Vec2>::Read(Vec2& out, const Value& v, ReadContext& c) {
    float n[2];
    if (ReadNumbers(n, v, c, "[x, y]")) {
        out = {n[0], n[1]};
    }
}

void FieldTraits<Vec3>::Read(Vec3& out, const Value& v, ReadContext& c) {
    float n[3];
    if (ReadNumbers(n, v, c, "[x, y, z]")) {
        out = {n[0], n[1], n[2]};
    }
}

void FieldTraits<Vec4>::Read(Vec4& out, const Value& v, ReadContext& c) {
    if (v.IsString()) {
        if (!ParseHexColor(v.AsString().c_str(), out)) {
            c.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + v.Describe());
        }
        return;
    }
    // ReadNumbers wants an exact length, so three numbers need their own branch, with alpha set to
    // 1. Other lengths fall through and are reported against "[r, g, b, a]".
    if (v.IsArray() && v.items().size() == 3) {
        float n[3];
        if (ReadNumbers(n, v, c, "[r, g, b]")) {
            out = {n[0], n[1], n[2], 1};
        }
        return;
    }
    float n[4];
    if (ReadNumbers(n, v, c, "[r, g, b, a]")) {
        out = {n[0], n[1], n[2], n[3]};
    }
}

void FieldTraits<Quat>::Read(Quat& out, const Value& v, ReadContext& c) {
    float n[3];
    if (ReadNumbers(n, v, c, "Euler degrees [x, y, z]")) {
        out = EulerToQuat({n[0], n[1], n[2]});
    }
}

// ---- ComponentType registry ---------------------------------------------------------------

namespace {
std::vector<const ComponentType*>& RegisteredTypes() {
    // Built on first use, so types can register during static initialisation in whatever order
    // their files run.
    static std::vector<const ComponentType*> types;
    return types;
}
} // namespace

const ComponentType* ComponentType::Find(std::string_view name) {
    for (const ComponentType* t : RegisteredTypes()) {
        if (t->name == name) {
            return t;
        }
    }
    return nullptr;
}

const std::vector<const ComponentType*>& ComponentType::Registered() {
    return RegisteredTypes();
}

// Registering the same type again only renames it. The list stores the bare pointer, so `type`
// must outlive its use. Of two types sharing a name, Find returns the one registered first.
void ComponentType::Register(ComponentType& type, std::string name) {
    type.name = std::move(name);
    for (const ComponentType* t : RegisteredTypes()) {
        if (t == &type) {
            return;
        }
    }
    RegisteredTypes().push_back(&type);
}

} // namespace engine
