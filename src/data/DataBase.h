#pragma once
// DataBase<T>: by-name access to a record's own properties (T is the record type itself). The set
// of names is exactly the record's reflected properties (WG_RECORD); "Item" and "Propertys" are
// not among them.
#include <map>
#include <string>
#include <string_view>

#include "engine/serial/Reflect.h"

namespace wg {

using PropertyValue = eng::serial::Value;

// One accessible property of a record type.
template <class T>
struct Property {
    std::string Name;
    PropertyValue GetValue(const T& owner) const { return eng::serial::GetValue(owner, Name); }
    bool SetValue(T& owner, const PropertyValue& v) const { return eng::serial::SetValue(owner, Name, v); }
};

template <class T>
class DataBase {
public:
    // The per-type map from property name to Property, built on first use.
    static const std::map<std::string, Property<T>, std::less<>>& Propertys() {
        static const auto map = [] {
            std::map<std::string, Property<T>, std::less<>> m;
            eng::serial::ForEachField<T>([&](const auto& d) {
                if (d.name != "Values") m[std::string(d.name)] = Property<T>{std::string(d.name)};
            });
            return m;
        }();
        return map;
    }

    // The value of the property `name`, or std::monostate (null) when there is none.
    PropertyValue operator[](std::string_view name) const {
        if (!HasProperty(name)) return {};
        return eng::serial::GetValue(Self(), name);
    }
    // Sets the property `name`; does nothing when there is none (or the value does not convert).
    void Set(std::string_view name, const PropertyValue& v) {
        if (HasProperty(name)) eng::serial::SetValue(static_cast<T&>(*this), name, v);
    }
    bool HasProperty(std::string_view name) const { return Propertys().find(name) != Propertys().end(); }

private:
    const T& Self() const { return static_cast<const T&>(*this); }
};

} // namespace wg
