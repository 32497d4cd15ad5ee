#pragma once
// Serialized fields. A component lists its fields once in Fields(FieldVisitor&); template loading,
// live cloning and the tools all go through that one list.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vec2& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, std::vector<float>& v) = 0;
    virtual void Field(const char* name, std::vector<std::string>& v) = 0;
    // A reference to an object of the same template or scene, written as its path from the root
    // ("" is the root itself, "Body/Arm" a descendant).
    virtual void ObjectRef(const char* name, Ref<GameObject>& v) = 0;
    virtual void ObjectRefs(const char* name, std::vector<Ref<GameObject>>& v) = 0;

    template <class E>
        requires std::is_enum_v<E>
    void Field(const char* name, E& e) {
        int v = static_cast<int>(e);
        Field(name, v);
        e = static_cast<E>(v);
    }
    // A reference to a component is stored as the path of its object; it resolves to the first
    // component of that type there.
    template <class T>
        requires std::is_base_of_v<Component, T>
    void Field(const char* name, Ref<T>& r) {
        Ref<GameObject> go = r ? Ref<GameObject>(&r->gameObject()) : Ref<GameObject>();
        ObjectRef(name, go);
        r = go ? Ref<T>(go->GetComponent<T>()) : Ref<T>();
    }
    void Field(const char* name, Ref<GameObject>& r) { ObjectRef(name, r); }
};

} // namespace eng
