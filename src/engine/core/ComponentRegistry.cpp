/*
 * Maps type names to entries holding a factory, callback bits and named methods, and maps C++
 * types back to those names. Registration creates an entry on demand, so a type and its methods
 * can be added in either order, while lookups never create one. A component made here points at
 * its entry's name, which later leads Call back to the right methods.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/GameObject.h"

namespace eng {

namespace {
struct Entry {
    std::string name;
    // Empty while only methods have been registered under the name; Has, Create and AddTo then
    // treat the type as unknown.
    std::function<std::unique_ptr<Component>()> factory;
    uint8_t callbacks = 0;
    std::unordered_map<std::string, MethodFn> methods;
};
// Being transparent, it lets find take a string_view without building a string.
struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Entries are never erased here, so pointers to their names stay valid as the map grows.
std::unordered_map<std::string, std::unique_ptr<Entry>, Hash, std::equal_to<>>& Types() {
    static std::unordered_map<std::string, std::unique_ptr<Entry>, Hash, std::equal_to<>> types;
    return types;
}
Entry& Get(const std::string& name) {
    auto& slot = Types()[name];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->name = name;
    }
    return *slot;
}
} // namespace

static std::unordered_map<std::type_index, const std::string*>& ByType() {
    static std::unordered_map<std::type_index, const std::string*> map;
    return map;
}

// Adding a name again replaces its factory and callback bits but keeps its methods.
void ComponentRegistry::Add(const std::string& typeName, Factory f, uint8_t callbacks, std::type_index type) {
    Entry& e = Get(typeName);
    ByType()[type] = &e.name;
    e.factory = std::move(f);
    e.callbacks = callbacks;
}

void ComponentRegistry::AddMethod(const std::string& typeName, const std::string& method, MethodFn fn) {
    Get(typeName).methods[method] = std::move(fn);
}

const std::string* ComponentRegistry::NameOf(std::type_index type) {
    auto it = ByType().find(type);
    return it == ByType().end() ? nullptr : it->second;
}

bool ComponentRegistry::Has(std::string_view typeName) {
    auto it = Types().find(typeName);
    return it != Types().end() && it->second->factory;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    auto it = Types().find(typeName);
    if (it == Types().end() || !it->second->factory) return nullptr;
    auto c = it->second->factory();
    c->typeName_ = &it->second->name;
    return c;
}

Component* ComponentRegistry::AddTo(GameObject& obj, std::string_view typeName) {
    auto it = Types().find(typeName);
    if (it == Types().end() || !it->second->factory) return nullptr;
    Entry& e = *it->second;
    auto c = e.factory();
    // Set before attaching, so TypeName already works in anything AddComponent runs.
    c->typeName_ = &e.name;
    return obj.AddComponent(std::move(c), e.callbacks);
}

const MethodFn* ComponentRegistry::FindMethod(std::string_view typeName, std::string_view method) {
    auto it = Types().find(typeName);
    if (it == Types().end()) return nullptr;
    // This inner map has no transparent hash, so the key must be a string.
    auto m = it->second->methods.find(std::string(method));
    return m == it->second->methods.end() ? nullptr : &m->second;
}

bool ComponentRegistry::Call(Component& c, std::string_view method, const MethodArg& arg) {
    // Searches under the component's own registered name, because the wrapper made by Method casts
    // to that type unchecked.
    const MethodFn* fn = FindMethod(c.TypeName(), method);
    if (!fn) return false;
    (*fn)(c, arg);
    return true;
}

} // namespace eng
