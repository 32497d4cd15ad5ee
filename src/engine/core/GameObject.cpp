/*
 * Keeps each object's cached activeInHierarchy_ in step with its own flag and its ancestors', and
 * runs component callbacks when it flips. SetActive and OnHierarchyChanged both lead to
 * RefreshActive, which stores the new state, calls Activate or Deactivate, then recurses, so a
 * parent changes before its children. Attach takes a component added to an active object through
 * the same Awake, Register and OnEnable order.
 */
#include "engine/core/GameObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"

namespace eng {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetTag(std::string tag) { tag_ = std::move(tag); }

void GameObject::SetLayer(int layer) { layer_ = layer; }

int GameObject::SceneIndex() const {
    // Only the root's scene_ counts; the value stored on a child is ignored.
    const Transform* root = &transform_;
    while (root->Parent()) root = root->Parent();
    return root->gameObject().scene_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(true);
}

void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    (void)wasActiveInHierarchy;
    RefreshActive(true);
}

// Brings activeInHierarchy in line with the flags above it, running the callbacks of every object
// whose state changes. A nested change of an object that is in the middle of its own change (a
// component deactivating its object from OnDisable) is ignored; the outer change completes.
void GameObject::RefreshActive(bool notify) {
    if (changingActive_) return;
    Transform* p = transform_.Parent();
    // Reads the parent's cached flag instead of climbing the tree, so the parent must be up to
    // date first. A root counts as having an active parent.
    bool now = activeSelf_ && !destroying_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    changingActive_ = true;
    activeInHierarchy_ = now;
    if (notify) {
        if (now) Activate();
        else Deactivate();
    }
    for (size_t i = 0; i < transform_.children_.size(); ++i)
        transform_.children_[i]->owner_->RefreshActive(notify);
    changingActive_ = false;
}

void GameObject::Activate() {
    Engine& e = Engine::Get();
    for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
        Component* c = components_[i].get();
        // Awake runs once per component, even a disabled one; OnEnable also needs enabled_.
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (activeInHierarchy_ && c->enabled_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            e.Register(*c);
            c->OnEnable();
        }
    }
}

void GameObject::Deactivate() {
    Engine& e = Engine::Get();
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            e.Unregister(*c);
            c->OnDisable();
        }
        // Outside the enabledCalled_ check because a disabled component can still have running
        // routines.
        e.StopAllRoutines(*c);
    }
}

Component* GameObject::Attach(std::unique_ptr<Component> c, uint8_t callbacks) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->callbacks_ = callbacks;
    if (!raw->typeName_) raw->typeName_ = ComponentRegistry::NameOf(typeid(*raw));
    components_.push_back(std::move(c));
    if (activeInHierarchy_) {
        raw->awoken_ = true;
        raw->Awake();
        // Awake may have switched this object off, or off and on again, which already enables the
        // component, so both flags are checked afresh.
        if (activeInHierarchy_ && raw->enabled_ && !raw->enabledCalled_) {
            raw->enabledCalled_ = true;
            Engine::Get().Register(*raw);
            raw->OnEnable();
        }
    }
    return raw;
}

} // namespace eng
