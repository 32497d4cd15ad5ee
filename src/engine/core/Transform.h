#pragma once
// Position, rotation about the viewing axis and scale of a scene object, relative to its parent.
// A negative x scale mirrors the object and everything below it: it is how units face left.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    float LocalRotation() const { return localRotation_; }  // degrees, counter-clockwise
    void SetLocalRotation(float degrees) { localRotation_ = degrees; }

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;  // world angle in degrees
    void SetRotation(float worldDegrees);
    Vec3 LossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* Parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(size_t i) const { return children_[i]; }
    const std::vector<Transform*>& Children() const { return children_; }
    // Finds a descendant by a '/' separated path of names ("Body/Arm").
    Transform* Find(std::string_view path) const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* Root();
    bool IsChildOf(const Transform& other) const;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
};

} // namespace eng
