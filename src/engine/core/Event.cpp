/*
 * Runs a designer's event binding by finding the operation by name in the target type's schema.
 * InvokeBinding resolves the target and splits off an optional component name, PickMethod chooses
 * among overloads, and CallOn checks the argument and makes the call. A target that is gone fails
 * silently; an argument that doesn't fit is reported in the log.
 */
#include "engine/core/Event.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

const char* ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "nothing";
    case ArgKind::Int:
        return "int";
    case ArgKind::Float:
        return "float";
    case ArgKind::Bool:
        return "bool";
    case ArgKind::String:
        return "string";
    }
    return "?";
}

bool ArgFits(ArgKind wanted, ArgKind given) {
    return wanted == given || (wanted == ArgKind::Float && given == ArgKind::Int);
}

namespace detail {

namespace {
// Operations may be overloaded by argument kind ("OpenScene" by index or by name): take the
// one the argument fits best, else the first of that name.
const MethodInfo* PickMethod(const TypeSchema& schema, std::string_view name,
                             const MethodArg* arg) {
    const MethodInfo* first = nullptr;
    const MethodInfo* fitting = nullptr;
    for (const MethodInfo& m : schema.methods) {
        if (m.name != name) {
            continue;
        }
        first = first ? first : &m;
        const ArgKind given = arg ? arg->kind : ArgKind::None;
        if (m.arg == given) {
            return &m;
        }
        // An operation that takes nothing fits whatever is given, since CallOn drops the argument.
        // The search goes on for an exact match: given an int, a float overload listed first is
        // kept here, but an int overload after it still wins.
        if (!fitting && (m.arg == ArgKind::None || ArgFits(m.arg, given))) {
            fitting = &m;
        }
    }
    // With no fit, the first of that name goes back so that CallOn can report the mismatch; null
    // means the name is unknown.
    return fitting ? fitting : first;
}

bool CallOn(Component& c, const MethodInfo& m, const EventBinding& b, const MethodArg* dynamicArg) {
    if (m.arg == ArgKind::None) {
        m.call(&c, MethodArg{});
        return true;
    }
    // The binding's own argument wins over the event's.
    const MethodArg* arg = b.arg ? &*b.arg : dynamicArg;
    if (!arg || !ArgFits(m.arg, arg->kind)) {
        LogDiagnostic("event binding: " + c.object().Path() + " " + c.type().name + "." + m.name +
                      " takes " + ArgKindName(m.arg) + ", the binding gives " +
                      ArgKindName(arg ? arg->kind : ArgKind::None));
        return false;
    }
    // An int needs no conversion for a float operation: MethodArg::Int(3) already holds 3.0 in
    // floatValue.
    m.call(&c, *arg);
    return true;
}
} // namespace

bool InvokeBinding(const EventBinding& binding, const MethodArg* dynamicArg) {
    Object* target = binding.target.Get();
    // An object marked for destruction still resolves until the end of the frame, so the null
    // check alone isn't enough.
    if (!target || !target->IsLive()) {
        return false;
    }
    std::string_view method = binding.method;
    std::string_view typeName;
    if (const size_t dot = method.find('.'); dot != std::string_view::npos) {
        typeName = method.substr(0, dot);
        method = method.substr(dot + 1);
    }
    auto* object = dynamic_cast<SceneObject*>(target);
    if (!object) {
        auto* component = dynamic_cast<Component*>(target);
        const MethodInfo* m = component ? PickMethod(component->type().schema, method,
                                                     binding.arg ? &*binding.arg : dynamicArg)
                                        : nullptr;
        return m && CallOn(*component, *m, binding, dynamicArg);
    }
    // SetActive belongs to the object itself, so no component is searched; without an argument it
    // switches the object off.
    if (typeName.empty() && method == "SetActive") {
        const MethodArg* arg = binding.arg ? &*binding.arg : dynamicArg;
        object->SetActive(arg && arg->boolValue);
        return true;
    }
    // The object first, then whoever it handed over to; a few steps at most, so objects that
    // handed over to each other cannot hold the call for ever.
    constexpr int kMostHandOvers = 4;
    SceneObject* answering = object;
    // Step 0 is the object itself, so at most five objects are searched.
    for (int step = 0; answering && step <= kMostHandOvers;
         ++step, answering = answering->handedOverTo()) {
        for (size_t i = 0; i < answering->components().size(); ++i) {
            Component& c = *answering->components()[i];
            if (!c.IsLive() || (!typeName.empty() && c.type().name != typeName)) {
                continue;
            }
            if (const MethodInfo* m =
                    PickMethod(c.type().schema, method, binding.arg ? &*binding.arg : dynamicArg)) {
                // The first component with the name settles the call, even when its argument check
                // fails; later ones are not tried.
                return CallOn(c, *m, binding, dynamicArg);
            }
        }
    }
    LogDiagnostic("event binding: " + object->Path() + " has no operation \"" + binding.method +
                  "\"");
    return false;
}

} // namespace detail
} // namespace engine
