#pragma once
// Record reflection: every record type lists its public properties once, in declaration order, and
// that one list drives BSON and JSON reading and writing, by-name property access and composed
// property names ("Monster" + n + "ID").
//
// Declaring a record (at namespace scope, in the record's own namespace, after the class):
//
//     struct Reward { int type = 0; int id = 0; std::int64_t amount = 0; };
//     WG_RECORD(Reward, WG_FIELD(type), WG_FIELD(id), WG_FIELD(amount))
//
//     struct RoleData : GameDataArray<float> {   // has a member std::vector<float> Values
//         int ID = 0; std::string Name;
//     };
//     WG_RECORD(RoleData, WG_FIELD(ID), WG_FIELD(Name), WG_CELL(Strength, 1), WG_VALUES())
//
// - WG_FIELD(Name): a data member with its own storage; the element name is the member name.
// - WG_CELL(Name, n): a property without storage that reads and writes Values[n]; a read outside
//   the array gives 0. The record must have a member `Values` (a std::vector of a number type).
// - WG_VALUES(): the `Values` array itself as an element "Values". Reading fills the existing,
//   preallocated cells (the array keeps its length; more elements than cells is an error).
//
// Supported member types (see Bson.h and Json.h readers): bool, std::int32_t, std::int64_t,
// float, double, std::string, enumerations (stored as int32), reflected records, std::vector of
// any supported type, eng::OrderedMap<std::int32_t or std::string, V>, std::optional<V> and
// std::unique_ptr<V> (both written as null when empty).
//
// Access:
//   eng::serial::Reflected<T>                 concept: T has a WG_RECORD table
//   eng::serial::RecordName<T>()              "RoleData"
//   eng::serial::FieldCount<T>()              number of entries, in declaration order
//   eng::serial::ForEachField<T>(f)           f(desc) for each descriptor, at compile time;
//                                             desc.name, desc.Get(rec), desc.Set(rec, v),
//                                             typename decltype(desc)::value_type, desc.kind
//   eng::serial::FindField<T>(name)           index of a name, or -1 (hashed, built once per type)
//   eng::serial::HasField<T>(name)
//   eng::serial::GetValue(rec, name)          eng::serial::Value (std::monostate if no such
//                                             scalar property)
//   eng::serial::SetValue(rec, name, value)   false if there is no such scalar property or the
//                                             value does not convert
//   eng::serial::GetAs<N>(rec, name)          std::optional<N> of a numeric property
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/serial/OrderedMap.h"

namespace eng::serial {

enum class FieldKind { Member, Cell, Values };

// A data member with its own storage.
template <class Owner, class M>
struct FieldDesc {
    using owner_type = Owner;
    using value_type = M;
    static constexpr FieldKind kind = FieldKind::Member;
    std::string_view name;
    M Owner::*member;

    constexpr const M& Get(const Owner& o) const { return o.*member; }
    constexpr M& Ref(Owner& o) const { return o.*member; }
    constexpr void Set(Owner& o, M v) const { o.*member = std::move(v); }
};

// A property stored in cell `index` of the record's Values array.
template <class Owner, class N>
struct CellDesc {
    using owner_type = Owner;
    using value_type = N;
    static constexpr FieldKind kind = FieldKind::Cell;
    std::string_view name;
    int index;

    constexpr N Get(const Owner& o) const {
        return index >= 0 && static_cast<std::size_t>(index) < o.Values.size() ? o.Values[static_cast<std::size_t>(index)]
                                                                                : N{};
    }
    // The constructor of a cell record allocates every cell, so a write out of range is a
    // programming error; at() makes it loud.
    void Set(Owner& o, N v) const { o.Values.at(static_cast<std::size_t>(index)) = v; }
};

// The Values array of a cell record, read into its preallocated cells.
template <class Owner, class N>
struct ValuesDesc {
    using owner_type = Owner;
    using value_type = std::vector<N>;
    static constexpr FieldKind kind = FieldKind::Values;
    std::string_view name;

    constexpr const std::vector<N>& Get(const Owner& o) const { return o.Values; }
    constexpr std::vector<N>& Ref(Owner& o) const { return o.Values; }
};

template <class Owner, class... Fields>
struct RecordDesc {
    std::string_view name;
    std::tuple<Fields...> fields;
};

template <class Owner, class... Fields>
constexpr RecordDesc<Owner, Fields...> MakeRecord(std::string_view name, Fields... f) {
    return {name, std::tuple<Fields...>{f...}};
}

template <class Owner>
using CellValueOf = typename std::remove_cvref_t<decltype(std::declval<Owner&>().Values)>::value_type;

} // namespace eng::serial

#define WG_FIELD(Name) ::eng::serial::FieldDesc<WgSelf, decltype(WgSelf::Name)>{#Name, &WgSelf::Name}
#define WG_CELL(Name, Index) ::eng::serial::CellDesc<WgSelf, ::eng::serial::CellValueOf<WgSelf>>{#Name, Index}
#define WG_VALUES() ::eng::serial::ValuesDesc<WgSelf, ::eng::serial::CellValueOf<WgSelf>>{"Values"}
#define WG_RECORD(Type, ...)                                                                        \
    [[maybe_unused]] constexpr auto WgReflect(const Type*) {                                         \
        using WgSelf = Type;                                                                         \
        return ::eng::serial::MakeRecord<WgSelf>(#Type, __VA_ARGS__);                                \
    }

namespace eng::serial {

template <class T>
concept Reflected = requires { WgReflect(static_cast<const T*>(nullptr)); };

template <Reflected T>
inline constexpr auto kRecord = WgReflect(static_cast<const T*>(nullptr));

template <Reflected T>
constexpr std::string_view RecordName() {
    return kRecord<T>.name;
}

template <Reflected T>
constexpr std::size_t FieldCount() {
    return std::tuple_size_v<decltype(kRecord<T>.fields)>;
}

template <Reflected T, class F>
constexpr void ForEachField(F&& f) {
    std::apply([&](const auto&... d) { (f(d), ...); }, kRecord<T>.fields);
}

template <Reflected T, std::size_t I>
constexpr const auto& FieldAt() {
    return std::get<I>(kRecord<T>.fields);
}

namespace detail {

constexpr std::uint32_t HashName(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Open-addressing table from name to field index, built once per record type.
template <std::size_t N>
struct NameIndex {
    static constexpr std::size_t kSlots = [] {
        std::size_t s = 8;
        while (s < 2 * N + 2) s *= 2;
        return s;
    }();
    std::array<std::string_view, N> names{};
    std::array<std::int16_t, kSlots> slots{};

    constexpr void Build() {
        for (auto& s : slots) s = -1;
        for (std::size_t i = 0; i < N; ++i) {
            std::size_t at = HashName(names[i]) & (kSlots - 1);
            while (slots[at] >= 0 && names[static_cast<std::size_t>(slots[at])] != names[i]) at = (at + 1) & (kSlots - 1);
            slots[at] = static_cast<std::int16_t>(i); // a later entry of the same name replaces the earlier one
        }
    }
    constexpr int Find(std::string_view name) const {
        std::size_t at = HashName(name) & (kSlots - 1);
        while (slots[at] >= 0) {
            if (names[static_cast<std::size_t>(slots[at])] == name) return slots[at];
            at = (at + 1) & (kSlots - 1);
        }
        return -1;
    }
};

template <Reflected T>
constexpr auto BuildIndex() {
    NameIndex<FieldCount<T>()> idx{};
    std::size_t i = 0;
    ForEachField<T>([&](const auto& d) { idx.names[i++] = d.name; });
    idx.Build();
    return idx;
}

template <Reflected T>
inline constexpr auto kIndex = BuildIndex<T>();

} // namespace detail

// Index of the field named `name` in declaration order, or -1. Names compare exactly.
template <Reflected T>
constexpr int FindField(std::string_view name) {
    return detail::kIndex<T>.Find(name);
}

template <Reflected T>
constexpr bool HasField(std::string_view name) {
    return FindField<T>(name) >= 0;
}

// ---- generic values for by-name access ------------------------------------------------------

// A scalar property value. Enumerations travel as int32.
using Value = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string>;

namespace detail {

template <class M>
constexpr bool kScalar = std::is_arithmetic_v<M> || std::is_enum_v<M> || std::is_same_v<M, std::string>;

template <class M>
Value ToValue(const M& v) {
    if constexpr (std::is_enum_v<M>) {
        return static_cast<std::int32_t>(v);
    } else if constexpr (std::is_same_v<M, bool> || std::is_same_v<M, std::int32_t> || std::is_same_v<M, std::int64_t> ||
                         std::is_same_v<M, float> || std::is_same_v<M, double> || std::is_same_v<M, std::string>) {
        return v;
    } else {
        return std::monostate{};
    }
}

template <class M>
bool FromValue(const Value& v, M& out) {
    if constexpr (std::is_same_v<M, std::string>) {
        if (auto* s = std::get_if<std::string>(&v)) {
            out = *s;
            return true;
        }
        return false;
    } else if constexpr (std::is_same_v<M, bool>) {
        if (auto* b = std::get_if<bool>(&v)) {
            out = *b;
            return true;
        }
        return false;
    } else if constexpr (std::is_arithmetic_v<M> || std::is_enum_v<M>) {
        return std::visit(
            [&](const auto& x) {
                using X = std::remove_cvref_t<decltype(x)>;
                if constexpr (std::is_arithmetic_v<X> && !std::is_same_v<X, bool>) {
                    if constexpr (std::is_enum_v<M>) {
                        out = static_cast<M>(static_cast<std::int32_t>(x));
                    } else {
                        out = static_cast<M>(x);
                    }
                    return true;
                } else {
                    return false;
                }
            },
            v);
    } else {
        return false;
    }
}

template <class T, class D>
Value GetOne(const T& rec, const D& d) {
    using M = typename D::value_type;
    if constexpr (D::kind == FieldKind::Values || !kScalar<M>) {
        return std::monostate{};
    } else {
        return ToValue<M>(d.Get(rec));
    }
}

template <class T, class D>
bool SetOne(T& rec, const D& d, const Value& v) {
    using M = typename D::value_type;
    if constexpr (D::kind == FieldKind::Values || !kScalar<M>) {
        return false;
    } else {
        M m{};
        if (!FromValue<M>(v, m)) return false;
        d.Set(rec, std::move(m));
        return true;
    }
}

template <class T, std::size_t... I>
constexpr auto MakeGetters(std::index_sequence<I...>) {
    using Fn = Value (*)(const T&);
    return std::array<Fn, sizeof...(I)>{+[](const T& r) { return GetOne(r, FieldAt<T, I>()); }...};
}
template <class T, std::size_t... I>
constexpr auto MakeSetters(std::index_sequence<I...>) {
    using Fn = bool (*)(T&, const Value&);
    return std::array<Fn, sizeof...(I)>{+[](T& r, const Value& v) { return SetOne(r, FieldAt<T, I>(), v); }...};
}

} // namespace detail

// The value of the scalar property `name` (a member or a cell), or std::monostate when the record
// has no such property or it is a list, map or nested record.
template <Reflected T>
Value GetValue(const T& rec, std::string_view name) {
    static constexpr auto getters = detail::MakeGetters<T>(std::make_index_sequence<FieldCount<T>()>{});
    int i = FindField<T>(name);
    return i < 0 ? Value{} : getters[static_cast<std::size_t>(i)](rec);
}

// Sets the scalar property `name`. Numbers convert between number types (and to enumerations);
// strings and bools must match. Returns false, changing nothing, otherwise.
template <Reflected T>
bool SetValue(T& rec, std::string_view name, const Value& v) {
    static constexpr auto setters = detail::MakeSetters<T>(std::make_index_sequence<FieldCount<T>()>{});
    int i = FindField<T>(name);
    return i >= 0 && setters[static_cast<std::size_t>(i)](rec, v);
}

// A numeric (or enumeration) property converted to N; empty for a missing or non-numeric one.
template <class N, Reflected T>
std::optional<N> GetAs(const T& rec, std::string_view name) {
    Value v = GetValue(rec, name);
    N out{};
    if (std::holds_alternative<bool>(v) || !detail::FromValue<N>(v, out)) return std::nullopt;
    return out;
}

// ---- type traits shared by the readers and writers ------------------------------------------

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using element = E;
};

template <class T>
struct IsOrderedMap : std::false_type {};
template <class K, class V>
struct IsOrderedMap<OrderedMap<K, V>> : std::true_type {
    using key = K;
    using mapped = V;
};

template <class T>
struct IsNullable : std::false_type {};
template <class V>
struct IsNullable<std::optional<V>> : std::true_type {
    using element = V;
};
template <class V>
struct IsNullable<std::unique_ptr<V>> : std::true_type {
    using element = V;
};

// Gives a nullable (optional or unique_ptr) a fresh default value and returns it, for a reader
// that is about to fill it.
template <class T>
typename IsNullable<T>::element& EmplaceNullable(T& out) {
    using E = typename IsNullable<T>::element;
    if constexpr (std::is_same_v<T, std::optional<E>>) {
        return out.emplace();
    } else {
        out = std::make_unique<E>();
        return *out;
    }
}

} // namespace eng::serial
