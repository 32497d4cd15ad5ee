#pragma once
// A scene object: name, tag, layer, active flag, a transform with parent and children, and the
// components it owns. Objects are created and destroyed through the engine's world; destruction is
// deferred to the end of the frame, and every Ref to a destroyed object reads as empty.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace eng {

class GameObject final : public Object {
public:
    // Creates an active, empty object in the active scene (use World::Create).
    explicit GameObject(std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    void SetActive(bool active);
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    bool IsPendingDestroy() const { return pendingDestroy_; }
    int SceneIndex() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c), CallbacksOf<T>());
        return raw;
    }
    // Adds an already created component (the registry's factories use this).
    Component* AddComponent(std::unique_ptr<Component> c, uint8_t callbacks) { return Attach(std::move(c), callbacks); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Self first, then children depth first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.Children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (Transform* child : transform_.Children())
            child->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Transform;
    friend class Engine;
    friend class Component;
    Component* Attach(std::unique_ptr<Component> c, uint8_t callbacks);
    void OnHierarchyChanged(bool wasActiveInHierarchy);
    void RefreshActive(bool notify);
    void Activate();
    void Deactivate();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool changingActive_ = false;
    bool pendingDestroy_ = false;
    bool destroying_ = false;
    int scene_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

} // namespace eng
