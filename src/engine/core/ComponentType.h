// The run-time description of a component class: its content name, how to make one, and its
// schema (designer fields and operations callable by name). ComponentType::Of<T>() builds it
// on first use from T::Describe; RegisterComponent<T>("Name") makes T known to content.
#pragma once

#include <memory>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Schema.h"

namespace engine {

class ComponentType {
public:
    std::string name;
    TypeSchema schema;
    /// Null for abstract types.
    std::unique_ptr<Component> (*create)() = nullptr;

    template <class T> static ComponentType& Of();
    /// A type registered for content, or null.
    static const ComponentType* Find(std::string_view name);
    /// Every registered type, in registration order.
    static const std::vector<const ComponentType*>& Registered();
    static void Register(ComponentType& type, std::string name);
};

/// Makes T creatable from content under `name`.
template <class T> void RegisterComponent(std::string name) {
    ComponentType::Register(ComponentType::Of<T>(), std::move(name));
}

namespace detail {
std::string TypeNameOf(const char* mangled);
}

template <class T> ComponentType& ComponentType::Of() {
    static_assert(std::is_base_of_v<Component, T>);
    static ComponentType* type = [] {
        auto* t = new ComponentType(); // lives for the process, like the class it describes
        t->name = detail::TypeNameOf(typeid(T).name());
        if constexpr (!std::is_abstract_v<T>) {
            t->create = [] { return std::unique_ptr<Component>(new T()); };
        }
        if constexpr (detail::Described<T>) {
            Schema<T> builder(t->schema);
            T::Describe(builder);
        }
        return t;
    }();
    return *type;
}

} // namespace engine
