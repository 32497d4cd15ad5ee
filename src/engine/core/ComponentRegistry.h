#pragma once
// Component types by name, for templates, scenes and tools, and their methods by name, for
// animation events, button listeners and Invoke by name.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <typeindex>
#include <variant>

#include "engine/core/Component.h"

namespace eng {

// The argument of a method called by name: none, int, float, string or bool.
using MethodArg = std::variant<std::monostate, int, float, std::string, bool>;
using MethodFn = std::function<void(Component&, const MethodArg&)>;

class ComponentRegistry {
public:
    template <class T>
    static void Register(const std::string& typeName) {
        Add(typeName, [] { return std::unique_ptr<Component>(new T()); }, CallbacksOf<T>(), typeid(T));
    }
    // Registers a method of T under its name. `fn` receives the component and the argument.
    template <class T>
    static void Method(const std::string& typeName, const std::string& method,
                       std::function<void(T&, const MethodArg&)> fn) {
        AddMethod(typeName, method, [fn](Component& c, const MethodArg& a) { fn(static_cast<T&>(c), a); });
    }

    static bool Has(std::string_view typeName);
    // The registered name of a component class (nullptr when it was never registered).
    static const std::string* NameOf(std::type_index type);
    // A new, unattached component of the named type (nullptr when unknown).
    static std::unique_ptr<Component> Create(std::string_view typeName);
    // Adds a new component of the named type to `obj`; nullptr when the type is unknown.
    static Component* AddTo(GameObject& obj, std::string_view typeName);
    static const MethodFn* FindMethod(std::string_view typeName, std::string_view method);
    // Calls a method by name on a component; false when it is not registered.
    static bool Call(Component& c, std::string_view method, const MethodArg& arg = {});

private:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void Add(const std::string& typeName, Factory f, uint8_t callbacks, std::type_index type);
    static void AddMethod(const std::string& typeName, const std::string& method, MethodFn fn);
};

} // namespace eng
