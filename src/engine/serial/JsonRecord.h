#pragma once
// JSON reading and writing of reflected records (Reflect.h), over eng::Json (ordered).
//
// The same rules as the BSON reader (Bson.h): unknown members skipped, missing members keep the
// constructor's values, numbers convert (an int32 property takes an integral number in range),
// null reads as empty, OrderedMap<int32, V> is an object keyed by decimal text in file order,
// enumerations are numbers; any other mismatch throws DecodeError with the member path.
//
// Writing emits every property in declaration order; float properties are written with the
// shortest text that reads back as the same float (0.15, not 0.15000000596046448), so
// JSON -> record -> JSON is stable.
//
// API:
//   FromJson(json, rec, source)         read a value (record, map, list, ...) from a JSON value
//   ReadJsonData(text, data, source)    parse JSON text and read its member "data"
//   ToJson(value)                       JSON of a value
//   ToJsonData(data)                    {"data": ToJson(data)}
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/serial/Errors.h"
#include "engine/serial/Json.h"
#include "engine/serial/Reflect.h"

namespace eng::serial {

namespace jdetail {

inline std::string_view JsonTypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "number";
    default: return "unknown type";
    }
}

[[noreturn]] inline void ThrowType(const Json& j, std::string_view expected) {
    throw DecodeError("", "", "has type " + std::string(JsonTypeName(j)) + ", expected " + std::string(expected));
}

[[noreturn]] inline void ThrowValue(const Json& j, std::string_view expected) {
    throw DecodeError("", "", "has value " + j.dump() + ", expected " + std::string(expected));
}

template <class I>
I ReadInteger(const Json& j) {
    constexpr std::string_view name = sizeof(I) == 8 ? "int64" : "int32";
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) ThrowValue(j, name);
        return static_cast<I>(v);
    }
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) ThrowValue(j, name);
        return static_cast<I>(v);
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!(d >= static_cast<double>(std::numeric_limits<I>::min()) && d <= static_cast<double>(std::numeric_limits<I>::max())) ||
            std::trunc(d) != d)
            ThrowValue(j, name);
        return static_cast<I>(d);
    }
    ThrowType(j, name);
}

template <class K>
K ParseKey(const std::string& key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return key;
    } else {
        std::int32_t v = 0;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
        if (ec != std::errc() || end != key.data() + key.size() || key.empty())
            throw DecodeError("", "", "is not a decimal int32 key");
        return v;
    }
}

} // namespace jdetail

template <class T>
void FromJson(const Json& j, T& out, std::string_view source = {});

namespace jdetail {

template <class T>
void ReadValue(const Json& j, T& out);

template <class T, class D>
void ReadField(const Json& j, T& rec, const D& d) {
    if constexpr (D::kind == FieldKind::Member) {
        ReadValue(j, d.Ref(rec));
    } else if constexpr (D::kind == FieldKind::Cell) {
        typename D::value_type v{};
        ReadValue(j, v);
        d.Set(rec, v);
    } else {
        auto& cells = d.Ref(rec);
        if (j.is_null()) return;
        if (!j.is_array()) ThrowType(j, "array");
        if (j.size() > cells.size())
            throw DecodeError("", "", "has more than " + std::to_string(cells.size()) + " elements, the record's cell count");
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                ReadValue(j[i], cells[i]);
            } catch (DecodeError& e) {
                e.PrependPath(std::to_string(i));
                throw;
            }
        }
    }
}

template <class T, std::size_t... I>
constexpr auto MakeReaders(std::index_sequence<I...>) {
    using Fn = void (*)(const Json&, T&);
    return std::array<Fn, sizeof...(I)>{+[](const Json& j, T& r) { ReadField(j, r, FieldAt<T, I>()); }...};
}

template <class T>
inline constexpr auto kReaders = MakeReaders<T>(std::make_index_sequence<FieldCount<T>()>{});

template <class T>
void ReadRecord(const Json& j, T& rec) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        int i = FindField<T>(it.key());
        if (i < 0) continue;
        try {
            kReaders<T>[static_cast<std::size_t>(i)](it.value(), rec);
        } catch (DecodeError& e) {
            e.PrependPath(it.key());
            throw;
        }
    }
}

template <class T>
void ReadValue(const Json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean()) {
            out = j.get<bool>();
        } else if (j.is_number_integer()) {
            out = j.get<std::int64_t>() != 0;
        } else {
            ThrowType(j, "bool");
        }
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(ReadInteger<std::int32_t>(j));
    } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
        out = ReadInteger<T>(j);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) ThrowType(j, "double");
        const double d = j.get<double>();
        // A number too large for the property (1e400 reads as infinity) would make every sum it
        // enters infinite or NaN; it is refused like any other value out of range.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            ThrowValue(j, "a finite number");
        out = static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string()) {
            out = j.get_ref<const std::string&>();
        } else if (j.is_null()) {
            out.clear();
        } else {
            ThrowType(j, "string");
        }
    } else if constexpr (IsVector<T>::value) {
        out.clear();
        if (j.is_null()) return;
        if (!j.is_array()) ThrowType(j, "array");
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                ReadValue(j[i], out.emplace_back());
            } catch (DecodeError& e) {
                e.PrependPath(std::to_string(i));
                throw;
            }
        }
    } else if constexpr (IsOrderedMap<T>::value) {
        out.clear();
        if (j.is_null()) return;
        if (!j.is_object()) ThrowType(j, "object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                auto key = ParseKey<typename IsOrderedMap<T>::key>(it.key());
                typename IsOrderedMap<T>::mapped value{};
                ReadValue(it.value(), value);
                out.insert_or_assign(key, std::move(value));
            } catch (DecodeError& e) {
                e.PrependPath(it.key());
                throw;
            }
        }
    } else if constexpr (IsNullable<T>::value) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        ReadValue(j, EmplaceNullable(out));
    } else if constexpr (Reflected<T>) {
        if (j.is_null()) return;
        if (!j.is_object()) ThrowType(j, "object");
        ReadRecord(j, out);
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the JSON reader");
    }
}

// The shortest decimal text that reads back as the same float, as a JSON number.
inline Json FloatJson(float f) {
    if (!std::isfinite(f)) return Json(nullptr);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    (void)ec;
    double d = 0;
    std::from_chars(buf, end, d);
    return Json(d);
}

} // namespace jdetail

template <class T>
Json ToJson(const T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
                  std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
        return Json(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return jdetail::FloatJson(v);
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::int32_t>(v));
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(ToJson(e));
        return a;
    } else if constexpr (IsOrderedMap<T>::value) {
        Json o = Json::object();
        for (const auto& [k, value] : v) {
            if constexpr (std::is_same_v<typename IsOrderedMap<T>::key, std::string>) {
                o[k] = ToJson(value);
            } else {
                o[std::to_string(k)] = ToJson(value);
            }
        }
        return o;
    } else if constexpr (IsNullable<T>::value) {
        return v ? ToJson(*v) : Json(nullptr);
    } else if constexpr (Reflected<T>) {
        Json o = Json::object();
        ForEachField<T>([&](const auto& d) { o[std::string(d.name)] = ToJson(d.Get(v)); });
        return o;
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the JSON writer");
    }
}

template <class T>
Json ToJsonData(const T& data) {
    Json root = Json::object();
    root["data"] = ToJson(data);
    return root;
}

template <class T>
void FromJson(const Json& j, T& out, std::string_view source) {
    try {
        jdetail::ReadValue(j, out);
    } catch (DecodeError& e) {
        e.SetSource(source);
        throw;
    }
}

// Parses JSON text and reads its member "data" into `data`. Malformed text, a root that is not an
// object, or a missing "data" throw DecodeError naming `source`.
template <class T>
void ReadJsonData(std::string_view text, T& data, std::string_view source) {
    std::string why;
    Json root = ParseJson(text, &why);
    if (root.is_discarded()) throw DecodeError(std::string(source), "", "is not valid JSON (" + why + ")");
    if (!root.is_object()) throw DecodeError(std::string(source), "", "has a root of type " + std::string(jdetail::JsonTypeName(root)) + ", expected object");
    auto it = root.find("data");
    if (it == root.end()) throw DecodeError(std::string(source), "", "has no element 'data'");
    try {
        jdetail::ReadValue(*it, data);
    } catch (DecodeError& e) {
        e.PrependPath("data");
        e.SetSource(source);
        throw;
    }
}

} // namespace eng::serial
