// Designer fields and callable operations of a type, described once:
//
//     static void Describe(engine::Schema<InputManager>& s) {
//         s.Field("maxDistance", &InputManager::maxDistance).Above(0.0f);
//         s.Field("onPress", &InputManager::onPress);
//         s.Method("HandlePointerUp", &InputManager::ForceRelease);
//     }
//
// The default of a field is its member initialiser. The content loader reads, validates and
// reports through this description ("file: /Object/Path: Type.field: message"); copies of live
// objects copy the described fields, re-pointing references that lead inside the copied tree.
// Plain records (a struct with its own Describe) and enumerations (an EnumEntries overload
// found by argument lookup) can be field types too.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MethodArg.h"
#include "engine/core/Object.h"
#include "engine/core/Value.h"
#include "engine/math/Math.h"

namespace engine {

class SceneObject;
class AssetLibrary;

/// Where a value is being read (for messages), and what reading left for later.
class ReadContext {
public:
    std::string file;       ///< "content/levels/level-4.json"
    std::string objectPath; ///< "/Level/Glass"
    std::string owner;      ///< "PlayerManager", or the record being read
    std::vector<std::string> fieldPath;
    std::vector<std::string> errors;
    AssetLibrary* assets = nullptr;

    /// A reference to an object of the file being read, resolved once the whole tree exists.
    struct PendingRef {
        std::string reference; ///< "#id" or "/Root/Child"
        std::string location;  ///< for messages
        /// Stores the target; false when the object lacks the wanted component.
        std::function<bool(SceneObject& target)> assign;
        std::string wanted; ///< "GameObject" or the component type, for messages
    };
    std::vector<PendingRef> pendingRefs;

    void Error(std::string_view message);
    /// "file: /Object: Owner.field[2]"
    std::string Location() const;
    bool ok() const { return errors.empty(); }

    /// Pushes one step of the field path for the lifetime of the scope.
    class Scope {
    public:
        Scope(ReadContext& context, std::string step) : _context(context) {
            _context.fieldPath.push_back(std::move(step));
        }
        ~Scope() { _context.fieldPath.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& _context;
    };
};

/// Maps objects of a copied tree to their copies; everything else maps to itself.
/// Which copy each copied object or component became, for re-pointing references. A flat
/// list, so that one kept for repeated copies allocates nothing once it has grown.
class CopyContext {
public:
    ObjectId Map(ObjectId id) const;
    void Add(ObjectId from, ObjectId to);
    /// Empties it, keeping its room.
    void Clear();
    void Reserve(size_t pairs) { _pairs.reserve(pairs); }

private:
    mutable std::vector<std::pair<uint64_t, ObjectId>> _pairs;
    mutable bool _sorted = true;
};

class TypeSchema;

/// A described record that a field holds (itself, or as the items of a list).
struct RecordInfo {
    std::string name; ///< the record's type name ("SubstanceColors")
    const TypeSchema* schema = nullptr;
    std::shared_ptr<const void> defaults; ///< a record as made with no values given
};

class FieldInfo {
public:
    explicit FieldInfo(std::string fieldName) : name(std::move(fieldName)) {}
    virtual ~FieldInfo() = default;
    const std::string name;
    /// Each returns an error text, or an empty string when the value is fine.
    std::vector<std::function<std::string(const void* object)>> checks;
    /// What the field does, in one line, for the components reference (`Doc`).
    std::string doc;
    /// The bounds its checks hold it to, as the reference shows them ("≥ 0, ≤ 10").
    std::string range;

    virtual void Read(void* object, const Value& value, ReadContext& context) const = 0;
    virtual void Copy(const void* from, void* to, CopyContext& context) const = 0;
    virtual std::string TypeName() const = 0;
    /// The field's value in `object` as content would write it (the reference shows defaults).
    virtual std::string ValueText(const void* object) const = 0;
    /// The record it holds; a null schema when it holds none.
    virtual RecordInfo Record() const = 0;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* object, const MethodArg& arg)> call;
};

/// The non-template description that a Schema<T> fills.
class TypeSchema {
public:
    std::vector<std::unique_ptr<FieldInfo>> fields;
    std::vector<MethodInfo> methods;
    std::vector<std::function<std::string(const void* object)>> rules;

    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    /// Reads the members of an object value; a member that names no field is an error,
    /// unless it is one of `reserved` (keys the caller reads itself, such as "type").
    void ReadObject(void* object, const Value& value, ReadContext& context,
                    std::span<const std::string_view> reserved = {}) const;
    /// Runs the field checks and whole-object rules, reporting each failure.
    void Check(const void* object, ReadContext& context) const;
    void Copy(const void* from, void* to, CopyContext& context) const;
};

/// A named value of an enumeration, for content ("simpleKnife") and messages.
struct EnumEntry {
    const char* name;
    int value;
};

template <class T> class Schema;

namespace detail {
template <class T>
concept Described = requires(Schema<T>& s) {
    T::Describe(s);
};
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    EnumEntries(e);
};
template <class> inline constexpr bool kAlwaysFalse = false;
/// First live component on `object` that `isWanted` accepts.
Component* FirstComponent(SceneObject& object, bool (*isWanted)(const Component*));
} // namespace detail

/// The schema of a plain described record, built once.
template <class T> const TypeSchema& SchemaOf();

// ---- how each member type is read and copied -----------------------------------------------

template <class M, class Enable = void> struct FieldTraits {
    static_assert(detail::kAlwaysFalse<M>, "this member type cannot be a designer field");
};

/// Read and Remap are the two things a field type supplies; Remap re-points references.
template <> struct FieldTraits<bool> {
    static std::string Name() { return "bool"; }
    static void Read(bool& out, const Value& v, ReadContext& c);
    static void Remap(bool&, CopyContext&) {}
};
template <> struct FieldTraits<int> {
    static std::string Name() { return "int"; }
    static void Read(int& out, const Value& v, ReadContext& c);
    static void Remap(int&, CopyContext&) {}
};
template <> struct FieldTraits<float> {
    static std::string Name() { return "number"; }
    static void Read(float& out, const Value& v, ReadContext& c);
    static void Remap(float&, CopyContext&) {}
};
template <> struct FieldTraits<double> {
    static std::string Name() { return "number"; }
    static void Read(double& out, const Value& v, ReadContext& c);
    static void Remap(double&, CopyContext&) {}
};
template <> struct FieldTraits<std::string> {
    static std::string Name() { return "string"; }
    static void Read(std::string& out, const Value& v, ReadContext& c);
    static void Remap(std::string&, CopyContext&) {}
};
template <> struct FieldTraits<Vec2> {
    static std::string Name() { return "[x, y]"; }
    static void Read(Vec2& out, const Value& v, ReadContext& c);
    static void Remap(Vec2&, CopyContext&) {}
};
template <> struct FieldTraits<Vec3> {
    static std::string Name() { return "[x, y, z]"; }
    static void Read(Vec3& out, const Value& v, ReadContext& c);
    static void Remap(Vec3&, CopyContext&) {}
};
/// Also a colour: [r, g, b, a], [r, g, b] (alpha 1) or "#RRGGBB[AA]".
template <> struct FieldTraits<Vec4> {
    static std::string Name() { return "colour or [x, y, z, w]"; }
    static void Read(Vec4& out, const Value& v, ReadContext& c);
    static void Remap(Vec4&, CopyContext&) {}
};
/// Written as Euler degrees [x, y, z].
template <> struct FieldTraits<Quat> {
    static std::string Name() { return "Euler degrees [x, y, z]"; }
    static void Read(Quat& out, const Value& v, ReadContext& c);
    static void Remap(Quat&, CopyContext&) {}
};

template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Name() {
        if constexpr (detail::NamedEnum<E>) {
            std::string names;
            for (const EnumEntry& e : EnumEntries(E{})) {
                names += (names.empty() ? "one of " : ", ") + std::string(e.name);
            }
            return names;
        } else {
            return "enumeration (int)";
        }
    }
    static void Read(E& out, const Value& v, ReadContext& c) {
        if constexpr (detail::NamedEnum<E>) {
            const auto entries = EnumEntries(E{});
            if (v.IsString()) {
                for (const EnumEntry& e : entries) {
                    if (v.AsString() == e.name) {
                        out = static_cast<E>(e.value);
                        return;
                    }
                }
                c.Error("unknown name " + v.Describe());
                return;
            }
            if (v.IsInteger()) {
                for (const EnumEntry& e : entries) {
                    if (static_cast<int>(v.AsNumber()) == e.value) {
                        out = static_cast<E>(e.value);
                        return;
                    }
                }
                c.Error("no value " + v.Describe() + " in this enumeration");
                return;
            }
            c.Error(std::string("expected a name or an int, got ") + v.Describe());
        } else {
            int i = 0;
            FieldTraits<int>::Read(i, v, c);
            out = static_cast<E>(i);
        }
    }
    static void Remap(E&, CopyContext&) {}
};

template <class M> struct FieldTraits<std::vector<M>> {
    static std::string Name() { return "list of " + FieldTraits<M>::Name(); }
    static void Read(std::vector<M>& out, const Value& v, ReadContext& c) {
        if (!v.IsArray()) {
            c.Error("expected a list, got " + v.Describe());
            return;
        }
        // Sized before reading: deferred references point into the elements.
        out.clear();
        out.resize(v.items().size());
        for (size_t i = 0; i < out.size(); ++i) {
            ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
            FieldTraits<M>::Read(out[i], v.items()[i], c);
        }
    }
    static void Remap(std::vector<M>& items, CopyContext& c) {
        for (M& item : items) {
            FieldTraits<M>::Remap(item, c);
        }
    }
};

template <class M, size_t N> struct FieldTraits<std::array<M, N>> {
    static std::string Name() {
        return "list of " + std::to_string(N) + " " + FieldTraits<M>::Name();
    }
    static void Read(std::array<M, N>& out, const Value& v, ReadContext& c) {
        if (!v.IsArray() || v.items().size() != N) {
            c.Error("expected a list of " + std::to_string(N) + ", got " + v.Describe());
            return;
        }
        for (size_t i = 0; i < N; ++i) {
            ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
            FieldTraits<M>::Read(out[i], v.items()[i], c);
        }
    }
    static void Remap(std::array<M, N>& items, CopyContext& c) {
        for (M& item : items) {
            FieldTraits<M>::Remap(item, c);
        }
    }
};

template <class T> struct FieldTraits<Ref<T>> {
    static std::string Name() {
        const std::string wanted = WantedName();
        return wanted == "GameObject" ? "object reference" : "reference to " + wanted;
    }
    static void Read(Ref<T>& out, const Value& v, ReadContext& c) {
        out.Reset();
        if (v.IsNull() || (v.IsString() && v.AsString().empty())) {
            return;
        }
        if (!v.IsString()) {
            c.Error("expected a reference (\"#id\" or \"/path\"), got " + v.Describe());
            return;
        }
        Ref<T>* slot = &out;
        c.pendingRefs.push_back({v.AsString(), c.Location(),
                                 [slot](SceneObject& target) { return Assign(*slot, target); },
                                 WantedName()});
    }
    static void Remap(Ref<T>& ref, CopyContext& c) {
        ref = Ref<T>(static_cast<T*>(registry::Resolve(c.Map(ref.Id()))));
    }

private:
    static std::string WantedName();
    static bool Assign(Ref<T>& slot, SceneObject& target);
};

template <class... Args> struct FieldTraits<EventOf<Args...>> {
    static std::string Name() { return "list of bindings"; }
    static void Read(EventOf<Args...>& out, const Value& v, ReadContext& c) {
        out.bindings.clear();
        ReadBindings(out.bindings, v, c);
    }
    static void Remap(EventOf<Args...>& event, CopyContext& c) {
        for (EventBinding& b : event.bindings) {
            b.target = Ref<Object>(registry::Resolve(c.Map(b.target.Id())));
        }
    }

private:
    static void ReadBindings(std::vector<EventBinding>& out, const Value& v, ReadContext& c);
};

namespace detail {
void ReadBindings(std::vector<EventBinding>& out, const Value& v, ReadContext& c);
} // namespace detail

template <class... Args>
void FieldTraits<EventOf<Args...>>::ReadBindings(std::vector<EventBinding>& out, const Value& v,
                                                 ReadContext& c) {
    detail::ReadBindings(out, v, c);
}

/// A plain record with its own Describe, read from an object value.
template <class T>
struct FieldTraits<T, std::enable_if_t<detail::Described<T> && !std::is_base_of_v<Component, T>>> {
    static std::string Name() { return "record"; }
    static void Read(T& out, const Value& v, ReadContext& c) {
        if (!v.IsObject()) {
            c.Error("expected an object, got " + v.Describe());
            return;
        }
        SchemaOf<T>().ReadObject(&out, v, c);
    }
    static void Remap(T& record, CopyContext& c) {
        // Each field is assigned to itself (a no-op) and then remapped: no copy of the whole
        // record, so that a copy into room made ahead allocates nothing.
        SchemaOf<T>().Copy(&record, &record, c);
    }
};

// ---- how a value reads in the components reference ----------------------------------------

namespace detail {
std::string NumberText(double v);
std::string QuatText(const Quat& q);
std::string TypeNameOf(const char* mangled);
template <class> inline constexpr bool kIsVector = false;
template <class M> inline constexpr bool kIsVector<std::vector<M>> = true;
template <class> inline constexpr bool kIsArray = false;
template <class M, size_t N> inline constexpr bool kIsArray<std::array<M, N>> = true;

template <class M> std::string ValueText(const M& v);

template <class L> std::string ListText(const L& items) {
    std::string text = "[";
    for (const auto& item : items) {
        text += (text.size() > 1 ? ", " : "") + ValueText(item);
    }
    return text + "]";
}

template <class M> std::string ValueText(const M& v) {
    if constexpr (std::is_same_v<M, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same_v<M, int>) {
        return std::to_string(v);
    } else if constexpr (std::is_floating_point_v<M>) {
        return NumberText(static_cast<double>(v));
    } else if constexpr (std::is_same_v<M, std::string>) {
        return "\"" + v + "\"";
    } else if constexpr (std::is_same_v<M, Vec2> || std::is_same_v<M, Vec3> ||
                         std::is_same_v<M, Vec4>) {
        std::string text = "[";
        for (int i = 0; i < M::length(); ++i) {
            text += (i ? ", " : "") + NumberText(static_cast<double>(v[i]));
        }
        return text + "]";
    } else if constexpr (std::is_same_v<M, Quat>) {
        return QuatText(v);
    } else if constexpr (std::is_enum_v<M>) {
        if constexpr (NamedEnum<M>) {
            for (const EnumEntry& e : EnumEntries(M{})) {
                if (e.value == static_cast<int>(v)) {
                    return e.name;
                }
            }
        }
        return std::to_string(static_cast<int>(v));
    } else if constexpr (kIsVector<M> || kIsArray<M>) {
        return ListText(v);
    } else if constexpr (requires { v.Id(); }) {
        return v ? "set" : "none"; // an object reference
    } else if constexpr (requires { v.bindings; }) {
        return v.bindings.empty() ? "none" : std::to_string(v.bindings.size()) + " bindings";
    } else if constexpr (requires { v.get()->path; }) {
        return v ? "\"" + v.get()->path + "\"" : "none"; // an asset
    } else if constexpr (requires { v.keys(); }) {
        return v.keys().empty() ? "none" : std::to_string(v.keys().size()) + " keys";
    } else if constexpr (Described<M>) {
        return "see below";
    } else {
        return "";
    }
}

template <class M> RecordInfo RecordOf() {
    if constexpr (kIsVector<M> || kIsArray<M>) {
        return RecordOf<typename M::value_type>();
    } else if constexpr (Described<M> && !std::is_base_of_v<Component, M>) {
        return {TypeNameOf(typeid(M).name()), &SchemaOf<M>(), std::make_shared<const M>()};
    } else {
        return {};
    }
}
} // namespace detail

// ---- the builder ------------------------------------------------------------------------------

namespace detail {

template <class T, class M> class Field final : public FieldInfo {
public:
    Field(std::string name, M T::*member) : FieldInfo(std::move(name)), _member(member) {}
    void Read(void* object, const Value& value, ReadContext& context) const override {
        ReadContext::Scope scope(context, name);
        FieldTraits<M>::Read(static_cast<T*>(object)->*_member, value, context);
    }
    void Copy(const void* from, void* to, CopyContext& context) const override {
        M& target = static_cast<T*>(to)->*_member;
        target = static_cast<const T*>(from)->*_member;
        FieldTraits<M>::Remap(target, context);
    }
    std::string TypeName() const override { return FieldTraits<M>::Name(); }
    std::string ValueText(const void* object) const override {
        return detail::ValueText(Of(object));
    }
    RecordInfo Record() const override { return detail::RecordOf<M>(); }
    const M& Of(const void* object) const { return static_cast<const T*>(object)->*_member; }

private:
    M T::*_member;
};

inline std::string ForMessage(int v) {
    return std::to_string(v);
}
std::string ForMessage(double v);
template <class M> std::string ForMessage(const M& v) {
    if constexpr (std::is_arithmetic_v<M>) {
        return ForMessage(static_cast<double>(v));
    } else {
        return "the value";
    }
}

template <class A> constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return ArgKind::Bool;
    } else if constexpr (std::is_same_v<D, int>) {
        return ArgKind::Int;
    } else if constexpr (std::is_same_v<D, float>) {
        return ArgKind::Float;
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        return ArgKind::String;
    } else {
        static_assert(kAlwaysFalse<A>,
                      "operations take nothing, or one int, float, bool or string");
    }
}

template <class A> decltype(auto) ArgValue(const MethodArg& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        return arg.boolValue;
    } else if constexpr (std::is_same_v<D, int>) {
        return arg.intValue;
    } else if constexpr (std::is_same_v<D, float>) {
        return arg.kind == ArgKind::Int ? static_cast<float>(arg.intValue) : arg.floatValue;
    } else {
        return D(arg.stringValue);
    }
}

} // namespace detail

template <class T, class M> class FieldBuilder {
public:
    explicit FieldBuilder(detail::Field<T, M>& field) : _field(field) {}

    /// The value must be at least `lowest`.
    FieldBuilder& Min(M lowest) {
        return Check([lowest](const M& v) { return v >= lowest; }, "at least", lowest, "≥ ");
    }
    /// The value must be greater than `bound`.
    FieldBuilder& Above(M bound) {
        return Check([bound](const M& v) { return v > bound; }, "greater than", bound, "> ");
    }
    FieldBuilder& Max(M highest) {
        return Check([highest](const M& v) { return v <= highest; }, "at most", highest, "≤ ");
    }
    /// A list, text or reference that must not be empty.
    FieldBuilder& NotEmpty() {
        AddRange("must be set");
        detail::Field<T, M>* field = &_field;
        _field.checks.push_back([field](const void* object) -> std::string {
            const M& v = field->Of(object);
            if constexpr (requires { v.empty(); }) {
                return v.empty() ? field->name + ": must not be empty" : "";
            } else {
                return v ? "" : field->name + ": must be set";
            }
        });
        return *this;
    }

    /// What the field does, in one line: the components reference prints it beside the field.
    FieldBuilder& Doc(const char* text) {
        _field.doc = text;
        return *this;
    }

private:
    void AddRange(const std::string& text) {
        _field.range += (_field.range.empty() ? "" : ", ") + text;
    }
    template <class P>
    FieldBuilder& Check(P predicate, const char* relation, M bound, const char* symbol) {
        detail::Field<T, M>* field = &_field;
        const std::string bound_text = detail::ForMessage(bound);
        AddRange(symbol + bound_text);
        _field.checks.push_back([field, predicate, relation, bound_text](const void* object) {
            const M& v = field->Of(object);
            return predicate(v) ? std::string()
                                : field->name + ": must be " + relation + " " + bound_text +
                                      ", got " + detail::ForMessage(v);
        });
        return *this;
    }

    detail::Field<T, M>& _field;
};

template <class T> class Schema {
public:
    explicit Schema(TypeSchema& schema) : _schema(schema) {}

    template <class M, class C> FieldBuilder<T, M> Field(const char* name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        auto field = std::make_unique<detail::Field<T, M>>(name, static_cast<M T::*>(member));
        detail::Field<T, M>& ref = *field;
        _schema.fields.push_back(std::move(field));
        return FieldBuilder<T, M>(ref);
    }

    template <class R, class C> Schema& Method(const char* name, R (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        _schema.methods.push_back({name, ArgKind::None, [fn](void* o, const MethodArg&) {
                                       (static_cast<T*>(o)->*fn)();
                                   }});
        return *this;
    }
    template <class R, class C, class A> Schema& Method(const char* name, R (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        _schema.methods.push_back({name, detail::ArgKindOf<A>(), [fn](void* o, const MethodArg& a) {
                                       (static_cast<T*>(o)->*fn)(detail::ArgValue<A>(a));
                                   }});
        return *this;
    }

    /// A rule over the whole object: returns an error text, or "" when the object is fine.
    Schema& Rule(std::function<std::string(const T&)> rule) {
        _schema.rules.push_back(
            [rule = std::move(rule)](const void* o) { return rule(*static_cast<const T*>(o)); });
        return *this;
    }

private:
    TypeSchema& _schema;
};

template <class T> const TypeSchema& SchemaOf() {
    static const TypeSchema* schema = [] {
        auto* s = new TypeSchema(); // lives for the process, like the types it describes
        Schema<T> builder(*s);
        T::Describe(builder);
        return s;
    }();
    return *schema;
}

} // namespace engine
