#pragma once
// A component is behaviour attached to a scene object. The engine calls, in this order over a
// component's life: Awake (once, when its object is first active), OnEnable (each time it becomes
// active and enabled), Start (once, before its first update or physics step), then every frame
// FixedUpdate / Update / LateUpdate, OnDisable when it stops being active and enabled, OnDestroy.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider2D;
class FieldVisitor;

// Which per-frame callbacks a component type overrides; the frame loop only visits those.
enum CallbackBits : uint8_t { kCbUpdate = 1, kCbFixedUpdate = 2, kCbLateUpdate = 4, kCbGui = 8 };

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }

    // Type name under which the component is registered ("" when it was never registered).
    const std::string& TypeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    // Serialized fields: one call on the visitor per field (reading, writing, cloning).
    virtual void Fields(FieldVisitor&) {}

    // Routines run on this component until its object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    // Timed calls by name in scaled game time; they survive deactivation and end on cancellation
    // or destruction. A delay of 0 or less fires at the next processing point.
    void Invoke(std::string_view name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string_view name, float delay, float rate, std::function<void()> fn);
    // The same through a method registered for this component's type (see ComponentRegistry).
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    template <class T>
    T* GetComponent() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class ComponentRegistry;
    GameObject* owner_ = nullptr;
    const std::string* typeName_ = nullptr;
    uint8_t callbacks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool startQueued_ = false;
    uint32_t listIndex_[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    uint32_t firstRoutine_ = UINT32_MAX;  // head of this component's routine list
};

template <class T>
constexpr uint8_t CallbacksOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kCbUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kCbFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kCbLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= kCbGui;
    return m;
}

} // namespace eng
