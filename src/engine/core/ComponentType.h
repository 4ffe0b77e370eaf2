// The run-time description of a component class: its content name, how to make one, and its
// schema (designer fields and operations callable by name). ComponentType::Of<T>() builds it
// on first use from T::Describe; RegisterComponent<T>("Name") makes T known to content.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Schema.h"

namespace engine {

class ComponentType {
public:
    std::string name;
    TypeSchema schema;
    /// Null for abstract types.
    std::unique_ptr<Component> (*create)() = nullptr;
    /// Which pointer hooks the class overrides (PointerHook bits), so that pointer routing can
    /// hand a press to the nearest object that listens for it, as a label inside a button
    /// passes its press to the button.
    unsigned pointerHooks = 0;

    template <class T> static ComponentType& Of();
    /// A type registered for content, or null.
    static const ComponentType* Find(std::string_view name);
    /// Every registered type, in registration order.
    static const std::vector<const ComponentType*>& Registered();
    static void Register(ComponentType& type, std::string name);
};

/// Bits of ComponentType::pointerHooks.
enum PointerHook : unsigned {
    kPointerDownHook = 1u << 0,
    kPointerUpHook = 1u << 1,
    kPointerEnterHook = 1u << 2,
    kPointerExitHook = 1u << 3,
    kPointerClickHook = 1u << 4,
    kPointerDragHook = 1u << 5,
};

/// Makes T creatable from content under `name`.
template <class T> void RegisterComponent(std::string name) {
    ComponentType::Register(ComponentType::Of<T>(), std::move(name));
}

namespace detail {
std::string TypeNameOf(const char* mangled);

// A hook counts as overridden when T's member of that name is declared below Component, or is
// not accessible from here (an override in a private section).
#define SANDART_POINTER_HOOK(name, bit)                                                            \
    if constexpr (requires { &T::name; }) {                                                        \
        hooks |= std::is_same_v<decltype(&T::name), Hook> ? 0u : (bit);                            \
    } else {                                                                                       \
        hooks |= (bit);                                                                            \
    }
template <class T> constexpr unsigned PointerHooksOf() {
    using Hook = void (Component::*)(PointerEvent&);
    unsigned hooks = 0;
    SANDART_POINTER_HOOK(OnPointerDown, kPointerDownHook)
    SANDART_POINTER_HOOK(OnPointerUp, kPointerUpHook)
    SANDART_POINTER_HOOK(OnPointerEnter, kPointerEnterHook)
    SANDART_POINTER_HOOK(OnPointerExit, kPointerExitHook)
    SANDART_POINTER_HOOK(OnPointerClick, kPointerClickHook)
    SANDART_POINTER_HOOK(OnPointerDrag, kPointerDragHook)
    return hooks;
}
#undef SANDART_POINTER_HOOK
} // namespace detail

template <class T> ComponentType& ComponentType::Of() {
    static_assert(std::is_base_of_v<Component, T>);
    static ComponentType* type = [] {
        auto* t = new ComponentType(); // lives for the process, like the class it describes
        t->name = detail::TypeNameOf(typeid(T).name());
        if constexpr (!std::is_abstract_v<T>) {
            t->create = [] { return std::unique_ptr<Component>(new T()); };
        }
        t->pointerHooks = detail::PointerHooksOf<T>();
        if constexpr (detail::Described<T>) {
            Schema<T> builder(t->schema);
            T::Describe(builder);
        }
        return t;
    }();
    return *type;
}

} // namespace engine
