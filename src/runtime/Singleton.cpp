/*
 * Keeps two registration lists and tears each down from its newest entry. Destroying a singleton
 * calls back into Remove, so the lists shrink while they are being walked.
 */
#include "runtime/Singleton.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace wg {

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc, hence the free below, which also accepts null
    // when demangling failed.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

std::vector<SingletonStack::Entry>& SingletonStack::ListSingleton() {
    // A function-local static exists from its first use, so singletons may register even during
    // static initialisation.
    static std::vector<Entry> list;
    return list;
}

std::vector<SingletonStack::Entry>& SingletonStack::ListSingletonKeep() {
    static std::vector<Entry> list;
    return list;
}

void SingletonStack::AddSingleton(const void* instance, std::string typeName, std::function<void()> destroy) {
    auto& list = typeName == "Player" ? ListSingletonKeep() : ListSingleton();
    list.push_back({instance, std::move(typeName), std::move(destroy)});
}

void SingletonStack::Remove(const void* instance) {
    for (auto* list : {&ListSingleton(), &ListSingletonKeep()}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const Entry& e) { return e.instance == instance; });
        if (it != list->end()) {
            list->erase(it);
            return;
        }
    }
}

namespace {
void DestroyBackwards(std::vector<SingletonStack::Entry>& list) {
    // Each destroy removes its own entry, so walk from the end and re-check the size every step.
    for (size_t i = list.size(); i-- > 0;) {
        // One destroy may take other entries with it, leaving this index past the end.
        if (i >= list.size()) continue;
        // Copied because the call erases the entry that holds the function.
        auto destroy = list[i].destroy;
        if (destroy) destroy();
    }
}
} // namespace

void SingletonStack::DestoryLoadingSceneSingleton() { DestroyBackwards(ListSingleton()); }
void SingletonStack::DestoryKeepSingleton() { DestroyBackwards(ListSingletonKeep()); }

} // namespace wg
