#pragma once
// Process-wide services. Singleton<T> is a plain object created on first use; BehaviourSingleton<T>
// is a component on a scene object of its own that survives scene changes. SingletonStack keeps
// the plain singletons created so far, so they can be torn down in reverse order.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Engine.h"
#include "runtime/Debug.h"

namespace wg {

// Type names as the log lines show them ("wg::ShowFPS").
std::string FullTypeName(const std::type_info& type);

class SingletonStack {
public:
    struct Entry {
        const void* instance;
        std::string typeName;
        std::function<void()> destroy;  // the type's DestorySingleton
    };
    static void AddSingleton(const void* instance, std::string typeName, std::function<void()> destroy);
    static void Remove(const void* instance);
    // Walk each list from the last entry to the first, destroying every singleton in it.
    static void DestoryLoadingSceneSingleton();
    static void DestoryKeepSingleton();
    static std::vector<Entry>& ListSingleton();
    static std::vector<Entry>& ListSingletonKeep();
};

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance_) {
            instance_ = std::make_unique<T>();
            SingletonStack::AddSingleton(instance_.get(), FullTypeName(typeid(T)), [] { DestorySingleton(); });
        }
        return *instance_;
    }
    static bool Exists() { return instance_ != nullptr; }
    static void DestorySingleton() {
        if (!instance_) return;
        SingletonStack::Remove(instance_.get());
        instance_.reset();
    }

private:
    static inline std::unique_ptr<T> instance_;
};

template <class T>
class BehaviourSingleton : public eng::Component {
public:
    static inline bool NeedDestroyOnRestart = false;

    // The live instance, found or created on first use; nothing once the application is quitting.
    static T* Instance() {
        if (applicationIsQuitting_) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (T* live = instance_.Get()) return live;
        auto found = eng::World::FindObjectsOfType<T>();
        instance_ = found.empty() ? eng::Ref<T>() : eng::Ref<T>(found.front());
        const std::string name = FullTypeName(typeid(T));
        if (found.size() > 1) {
            Debug::LogError("[Singleton] Something went really wrong  - there should never be more than 1 singleton! [" +
                            name + "] Reopenning the scene might fix it.\n");
            eng::World::DontDestroyOnLoad(&found.front()->gameObject());
            return found.front();
        }
        if (found.empty()) {
            eng::GameObject* obj = eng::World::Create("(singleton) " + name);
            T* created = obj->AddComponent<T>();
            instance_ = eng::Ref<T>(created);
            eng::World::DontDestroyOnLoad(obj);
            SingletonStack::AddSingleton(created, name, [] { DestorySingleton(); });
            return created;
        }
        Debug::Log("[Singleton] Using instance already created: " + found.front()->gameObject().Name() + "\n");
        eng::World::DontDestroyOnLoad(&found.front()->gameObject());
        return found.front();
    }

    static void DestorySingleton() {
        if (T* live = instance_.Get()) {
            if (NeedDestroyOnRestart) eng::World::DestroyImmediate(&live->gameObject());
            SingletonStack::Remove(live);
        }
        instance_.Reset();
    }

    static bool ApplicationIsQuitting() { return applicationIsQuitting_; }
    // Tests start from a clean slate.
    static void ResetForTests() {
        instance_.Reset();
        applicationIsQuitting_ = false;
    }

    void OnDestroy() override { applicationIsQuitting_ = true; }

private:
    static inline eng::Ref<T> instance_;
    static inline bool applicationIsQuitting_ = false;
    static inline std::recursive_mutex lock_;
};

} // namespace wg
