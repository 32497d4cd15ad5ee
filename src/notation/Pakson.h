#pragma once
// The binary object notation of the table maintenance tools: the writer (PaksonSerializer), the
// parser (PaksonParser, PaksonParser.h) and the binding of parsed values onto our records
// (deserializer). Records are written and bound through their WG_RECORD table (Reflect.h): the
// member names, the "$type" name (the record's registered name) and the member types all come
// from there.
//
//   Pakson::ToPakson(obj[, param])       bytes of a value (record, table, list, scalar)
//   Pakson::Parse(bytes)                 the plain value tree
//   Pakson::ToObject<T>(bytes[, param])  parse and bind onto a new T
//   Pakson::FillObject(input, bytes)     parse an object document and bind it onto `input`
//
// Binding: member names match case-insensitively; pairs without a member, with null values and
// the annotations "$type", "$types", "$i" are skipped; a "$type" must name the record bound to;
// maps keyed by int32 read from an object of decimal keys or from a list of {"k", "v"} objects;
// numbers convert between number types when the value fits, strings convert to numbers. A value
// that does not fit its member throws eng::serial::DecodeError naming the member path; the parser
// throws PaksonError naming the byte position.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/serial/Errors.h"
#include "engine/serial/Reflect.h"
#include "notation/PaksonParser.h"
#include "notation/PaksonValue.h"

namespace wg::notation {

// ---- writer ---------------------------------------------------------------------------------

class PaksonSerializer {
public:
    explicit PaksonSerializer(const PaksonParameters& param) : _params(param), _MAX_DEPTH(param.SerializerMaxDepth) {}

    template <class T>
    std::vector<std::uint8_t> ConvertToPakson(const T& obj) {
        WriteValue(obj);
        std::vector<std::uint8_t> out = std::move(_before);
        if (_params.UsingGlobalTypes && !typeOrder_.empty()) {
            // The type table goes right after the root object's DOC_START, which is all the first
            // buffer holds.
            WriteNameTo(out, "$types");
            out.push_back(static_cast<std::uint8_t>(TOKENS::COLON));
            out.push_back(static_cast<std::uint8_t>(TOKENS::DOC_START));
            for (std::size_t i = 0; i < typeOrder_.size(); ++i) {
                if (i) out.push_back(static_cast<std::uint8_t>(TOKENS::COMMA));
                WriteNameTo(out, std::to_string(i + 1));
                out.push_back(static_cast<std::uint8_t>(TOKENS::COLON));
                WriteStringTo(out, typeOrder_[i]);
            }
            out.push_back(static_cast<std::uint8_t>(TOKENS::DOC_END));
            out.push_back(static_cast<std::uint8_t>(TOKENS::COMMA));
        }
        out.insert(out.end(), _output.begin(), _output.end());
        return out;
    }

private:
    std::vector<std::uint8_t>& Out() { return _TypesWritten ? _output : _before; }
    void Put(TOKENS t) { Out().push_back(static_cast<std::uint8_t>(t)); }
    template <class N>
    void PutNumber(TOKENS t, N n) {
        Put(t);
        std::uint8_t b[sizeof(N)];
        std::memcpy(b, &n, sizeof(N));
        if constexpr (std::endian::native == std::endian::big)
            for (std::size_t i = 0; i < sizeof(N) / 2; ++i) std::swap(b[i], b[sizeof(N) - 1 - i]);
        Out().insert(Out().end(), b, b + sizeof(N));
    }
    static void PutInt32(std::vector<std::uint8_t>& out, std::int32_t n) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i)));
    }
    // A name longer than its one length byte can say would garble the document: refused.
    static void WriteNameTo(std::vector<std::uint8_t>& out, std::string_view name) {
        if (name.size() > 255)
            throw PaksonError("name of " + std::to_string(name.size()) + " bytes is longer than 255: " + std::string(name.substr(0, 32)) + "...");
        out.push_back(static_cast<std::uint8_t>(TOKENS::NAME));
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    void WriteStringTo(std::vector<std::uint8_t>& out, std::string_view s) const;
    void WriteString(std::string_view s) { WriteStringTo(Out(), s); }

    template <class T>
    static bool IsNull(const T& v) {
        if constexpr (eng::serial::IsNullable<T>::value) return !v;
        else return false;
    }

    template <class T>
    void WritePair(std::string_view name, const T& value) {
        WriteNameTo(Out(), name);
        Put(TOKENS::COLON);
        WriteValue(value);
    }

    template <class T>
    void WriteValue(const T& v) {
        using namespace eng::serial;
        if constexpr (std::is_same_v<T, std::string>) {
            WriteString(v);
        } else if constexpr (std::is_same_v<T, bool>) {
            Put(v ? TOKENS::TRUE_ : TOKENS::FALSE_);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            PutNumber(TOKENS::INT, v);
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            PutNumber(TOKENS::UINT, v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            PutNumber(TOKENS::LONG, v);
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            PutNumber(TOKENS::ULONG, v);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
            PutNumber(TOKENS::SHORT, v);
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            PutNumber(TOKENS::USHORT, v);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            PutNumber(TOKENS::BYTE, v);
        } else if constexpr (std::is_same_v<T, double>) {
            PutNumber(TOKENS::DOUBLE, v);
        } else if constexpr (std::is_same_v<T, float>) {
            PutNumber(TOKENS::FLOAT, v);
        } else if constexpr (std::is_enum_v<T>) {
            // Our enumerations carry no member names; they travel as their int32 values, as in
            // the BSON tables.
            PutNumber(TOKENS::INT, static_cast<std::int32_t>(v));
        } else if constexpr (IsNullable<T>::value) {
            if (!v) Put(TOKENS::NULL_);
            else WriteValue(*v);
        } else if constexpr (IsOrderedMap<T>::value) {
            if constexpr (std::is_same_v<typename IsOrderedMap<T>::key, std::string>) {
                Put(TOKENS::DOC_START);
                bool first = true;
                for (const auto& [k, value] : v) {
                    if (IsNull(value) && !_params.SerializeNulls) continue;
                    if (!first) Put(TOKENS::COMMA);
                    first = false;
                    WritePair(k, value);
                }
                Put(TOKENS::DOC_END);
            } else {
                Put(TOKENS::ARRAY_START);
                bool first = true;
                for (const auto& [k, value] : v) {
                    if (!first) Put(TOKENS::COMMA);
                    first = false;
                    Put(TOKENS::DOC_START);
                    WritePair("k", k);
                    if (!IsNull(value) || _params.SerializeNulls) {
                        Put(TOKENS::COMMA);
                        WritePair("v", value);
                    }
                    Put(TOKENS::DOC_END);
                }
                Put(TOKENS::ARRAY_END);
            }
        } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
            Put(TOKENS::BYTEARRAY);
            PutInt32(Out(), static_cast<std::int32_t>(v.size()));
            Out().insert(Out().end(), v.begin(), v.end());
        } else if constexpr (IsVector<T>::value) {
            Put(TOKENS::ARRAY_START);
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i) Put(TOKENS::COMMA);
                WriteValue(static_cast<const typename T::value_type&>(v[i]));
            }
            Put(TOKENS::ARRAY_END);
        } else if constexpr (Reflected<T>) {
            WriteObject(v);
        } else {
            static_assert(sizeof(T) == 0, "type not supported by the notation writer");
        }
    }

    template <class T>
    void WriteObject(const T& rec) {
        using namespace eng::serial;
        Put(TOKENS::DOC_START);
        // The first object moves the rest of the document to the second buffer, so that the type
        // table can be put in after this DOC_START at the end.
        if (_params.UsingGlobalTypes && !_TypesWritten) _TypesWritten = true;
        if (++_current_depth > _MAX_DEPTH) throw PaksonError("Serializer encountered maximum depth of " + std::to_string(_MAX_DEPTH));
        bool wrote = false;
        if (_params.UseExtensions) {
            const std::string name(RecordName<T>());
            if (_params.UsingGlobalTypes) {
                auto [it, added] = _globalTypes.try_emplace(name, static_cast<int>(typeOrder_.size()) + 1);
                if (added) typeOrder_.push_back(name);
                WriteNameTo(Out(), "$type");
                Put(TOKENS::COLON);
                WriteString(std::to_string(it->second));
            } else {
                WritePair("$type", name);
            }
            wrote = true;
        }
        ForEachField<T>([&](const auto& d) {
            const auto& value = d.Get(rec);
            if (IsNull(value) && !_params.SerializeNulls) return;
            if (wrote) Put(TOKENS::COMMA);
            wrote = true;
            WritePair(d.name, value);
        });
        Put(TOKENS::DOC_END);
        --_current_depth;
    }

    std::vector<std::uint8_t> _before, _output;
    int _current_depth = 0;
    std::unordered_map<std::string, int> _globalTypes;
    std::vector<std::string> typeOrder_;
    PaksonParameters _params;
    int _MAX_DEPTH;
    bool _TypesWritten = false;
};

// ---- binding --------------------------------------------------------------------------------

class deserializer {
public:
    explicit deserializer(const PaksonParameters& param) : _params(param) {}

    // Parses `bytes` and binds the value onto a new T. The bytes are checked first, with the
    // parser's own reading and messages (PaksonParser::Check), then bound as they are read: no
    // value tree is built, and every binding error is the one binding the tree would give.
    template <class T>
    T ToObject(std::span<const std::uint8_t> bytes) {
        _params.FixValues();
        if constexpr (eng::serial::IsOrderedMap<T>::value || eng::serial::IsVector<T>::value) _params.UsingGlobalTypes = false;
        _globalTypes = _params.UsingGlobalTypes;
        Start(bytes);
        T out{};
        BindAt(out);
        return out;
    }

    // Parses an object document and binds it onto `input`.
    template <class T>
    void FillObject(T& input, std::span<const std::uint8_t> bytes) {
        _params.FixValues();
        _globalTypes = _params.UsingGlobalTypes;
        Start(bytes);
        if (Peek() != static_cast<std::uint8_t>(TOKENS::DOC_START))
            throw eng::serial::DecodeError("", "", "has type " + std::string(Scalar().KindName()) + ", expected object");
        ParseDictionaryAt(input);
    }

    // Binds a parsed value tree onto `out` (the conversions of the member types).
    template <class T>
    void Bind(const PValue& v, T& out);

private:
    template <class T>
    void ParseDictionary(const PObject& d, T& rec);
    template <class T, class D>
    void BindField(const PValue& v, T& rec, const D& d);
    template <class T, std::size_t... I>
    static constexpr auto MakeBinders(std::index_sequence<I...>) {
        using Fn = void (*)(deserializer&, const PValue&, T&);
        return std::array<Fn, sizeof...(I)>{
            +[](deserializer& self, const PValue& v, T& r) { self.BindField(v, r, eng::serial::FieldAt<T, I>()); }...};
    }
    template <class T>
    static int FindMember(std::string_view name);
    void EnterObject();

    // ---- binding straight from checked bytes: the read position is pos_, at a value's token.
    void Start(std::span<const std::uint8_t> bytes);
    std::uint8_t Peek() const {
        if (pos_ >= doc_.size()) Overrun();
        return doc_[pos_];
    }
    std::uint8_t Next() {
        const std::uint8_t t = Peek();
        ++pos_;
        return t;
    }
    std::int32_t Int32At(std::size_t at) const {
        if (at + 4 > doc_.size()) Overrun();
        std::int32_t n;
        std::memcpy(&n, doc_.data() + at, 4);
        if constexpr (std::endian::native == std::endian::big) {
            auto* p = reinterpret_cast<std::uint8_t*>(&n);
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
        return n;
    }
    [[noreturn]] void Overrun() const;
    // The value at pos_ as a value without children (an object or array stands as an empty one
    // of its kind, for messages), moving past it.
    PValue Scalar();
    // Moves past the value at pos_.
    void Skip();
    // At a NAME token: the name, with pos_ moved past it and its colon.
    std::string_view Name();
    // The elements of the array at pos_ (an ARRAY_START), counted; pos_ is left where it was.
    std::size_t CountElements();
    const PaksonIndex::Object* Looked(std::size_t start);
    template <class T>
    void BindAt(T& out);
    template <class T>
    void ParseDictionaryAt(T& rec);
    template <class T, class D>
    void BindFieldAt(T& rec, const D& d);
    template <class T, std::size_t... I>
    static constexpr auto MakeReaders(std::index_sequence<I...>) {
        using Fn = void (*)(deserializer&, T&);
        return std::array<Fn, sizeof...(I)>{
            +[](deserializer& self, T& r) { self.BindFieldAt(r, eng::serial::FieldAt<T, I>()); }...};
    }

    std::span<const std::uint8_t> doc_;
    std::size_t pos_ = 0;
    PaksonIndex index_;
    std::size_t hint_ = 0;              // where the last index look-up ended
    std::vector<std::size_t> records_;  // the streaming form of _cirrev: objects by id - 1, by offset

    PaksonParameters _params;
    bool _globalTypes = false;
    std::unordered_map<std::string, std::string> globaltypes_;  // "$types": number -> type name
    std::vector<const PObject*> _cirrev;                         // objects by id - 1
    int depth_ = 0;
};

namespace pdetail {

[[noreturn]] inline void ThrowType(const PValue& v, std::string_view expected) {
    throw eng::serial::DecodeError("", "", "has type " + std::string(v.KindName()) + ", expected " + std::string(expected));
}

template <class I>
I ToInteger(const PValue& v, std::string_view name) {
    auto range = [&](auto x) -> I {
        using X = decltype(x);
        if constexpr (std::is_floating_point_v<X>) {
            const double r = std::nearbyint(static_cast<double>(x));
            if (!(r >= static_cast<double>(std::numeric_limits<I>::min()) && r <= static_cast<double>(std::numeric_limits<I>::max())))
                throw eng::serial::DecodeError("", "", "has value " + std::to_string(x) + ", expected " + std::string(name));
            return static_cast<I>(r);
        } else {
            if (!std::in_range<I>(x))
                throw eng::serial::DecodeError("", "", "has value " + std::to_string(x) + ", expected " + std::string(name));
            return static_cast<I>(x);
        }
    };
    return std::visit(
        [&](const auto& x) -> I {
            using X = std::remove_cvref_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::string>) {
                I out{};
                auto [end, ec] = std::from_chars(x.data(), x.data() + x.size(), out);
                if (ec != std::errc() || end != x.data() + x.size() || x.empty())
                    throw eng::serial::DecodeError("", "", "has text \"" + x.substr(0, 40) + "\", expected " + std::string(name));
                return out;
            } else if constexpr (std::is_arithmetic_v<X> && !std::is_same_v<X, bool>) {
                return range(x);
            } else {
                ThrowType(v, name);
            }
        },
        v.v);
}

template <class F>
F ToFloat(const PValue& v, std::string_view name) {
    double d = std::visit(
        [&](const auto& x) -> double {
            using X = std::remove_cvref_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::string>) {
                double out = 0;
                auto [end, ec] = std::from_chars(x.data(), x.data() + x.size(), out);
                if (ec != std::errc() || end != x.data() + x.size() || x.empty())
                    throw eng::serial::DecodeError("", "", "has text \"" + x.substr(0, 40) + "\", expected " + std::string(name));
                return out;
            } else if constexpr (std::is_arithmetic_v<X> && !std::is_same_v<X, bool>) {
                return static_cast<double>(x);
            } else {
                ThrowType(v, name);
            }
        },
        v.v);
    if (!std::isfinite(d)) throw eng::serial::DecodeError("", "", "has a non-finite value, expected " + std::string(name));
    if constexpr (std::is_same_v<F, float>) {
        if (std::fabs(d) > std::numeric_limits<float>::max())
            throw eng::serial::DecodeError("", "", "has value " + std::to_string(d) + ", expected float");
    }
    return static_cast<F>(d);
}

std::string TextOf(const PValue& v);
std::string Lower(std::string_view s);

template <class K>
K KeyOf(const std::string& key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return key;
    } else {
        K out{};
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), out);
        if (ec != std::errc() || end != key.data() + key.size() || key.empty())
            throw eng::serial::DecodeError("", key, "is not a decimal key of the table");
        return out;
    }
}

template <class K>
K KeyOf(std::string_view key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return std::string(key);
    } else {
        K out{};
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), out);
        if (ec != std::errc() || end != key.data() + key.size() || key.empty())
            throw eng::serial::DecodeError("", std::string(key), "is not a decimal key of the table");
        return out;
    }
}

template <class K>
K KeyOf(const PValue& v) {
    if constexpr (std::is_same_v<K, std::string>) {
        if (!v.String()) ThrowType(v, "string");
        return *v.String();
    } else {
        return ToInteger<K>(v, "int32");
    }
}

} // namespace pdetail

inline void deserializer::EnterObject() {
    if (++depth_ > _params.SerializerMaxDepth)
        throw PaksonError("Serializer encountered maximum depth of " + std::to_string(_params.SerializerMaxDepth));
}

template <class T>
int deserializer::FindMember(std::string_view name) {
    // The exact name first (the writer's own case), through the record's name index; then the
    // name in any case, through a lower-case index built once per record type (thread-safe static
    // initialisation, read-only afterwards).
    if (const int exact = eng::serial::FindField<T>(name); exact >= 0) return exact;
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> m;
        int i = 0;
        eng::serial::ForEachField<T>([&](const auto& d) { m.emplace(pdetail::Lower(d.name), i++); });
        return m;
    }();
    auto it = index.find(pdetail::Lower(name));
    return it == index.end() ? -1 : it->second;
}

template <class T>
void deserializer::ParseDictionary(const PObject& d, T& rec) {
    using namespace eng::serial;
    EnterObject();
    // The annotations come first in a written document; one look over the names finds them.
    const PValue* refValue = nullptr;
    const PValue* typesValue = nullptr;
    const PValue* typeValue = nullptr;
    for (const auto& [name, value] : d.pairs) {
        if (name.empty() || name[0] != '$') continue;
        if (name == "$i") refValue = &value;
        else if (name == "$types") typesValue = &value;
        else if (name == "$type") typeValue = &value;
    }
    if (const PValue* ref = refValue) {
        const auto id = pdetail::ToInteger<std::int32_t>(*ref, "int32");
        // A reference to an object read earlier binds that object's pairs again: records are
        // values, so the reference becomes an equal copy.
        if (id >= 1 && static_cast<std::size_t>(id) <= _cirrev.size()) ParseDictionary(*_cirrev[static_cast<std::size_t>(id - 1)], rec);
        --depth_;
        return;
    }
    if (const PValue* types = typesValue) {
        _globalTypes = true;
        const PObject* t = types->Object();
        if (!t) throw DecodeError("", "$types", "has type " + std::string(types->KindName()) + ", expected object");
        for (const auto& [k, v] : t->pairs) globaltypes_[k] = pdetail::TextOf(v);
    }
    if (const PValue* type = typeValue) {
        std::string name = pdetail::TextOf(*type);
        if (_globalTypes)
            if (auto it = globaltypes_.find(name); it != globaltypes_.end()) name = it->second;
        if (name != RecordName<T>())
            throw DecodeError("", "$type", "Cannot determine type \"" + name + "\" (expected " + std::string(RecordName<T>()) + ")");
    }
    _cirrev.push_back(&d);
    static constexpr auto binders = MakeBinders<T>(std::make_index_sequence<FieldCount<T>()>{});
    for (const auto& [name, value] : d.pairs) {
        if (value.IsNull() || name.starts_with('$')) continue;
        const int i = FindMember<T>(name);
        if (i < 0) continue;
        try {
            binders[static_cast<std::size_t>(i)](*this, value, rec);
        } catch (DecodeError& e) {
            e.PrependPath(name);
            throw;
        }
    }
    --depth_;
}

template <class T, class D>
void deserializer::BindField(const PValue& v, T& rec, const D& d) {
    using namespace eng::serial;
    if constexpr (D::kind == FieldKind::Member) {
        Bind(v, d.Ref(rec));
    } else if constexpr (D::kind == FieldKind::Cell) {
        typename D::value_type n{};
        Bind(v, n);
        d.Set(rec, n);
    } else {
        auto& cells = d.Ref(rec);
        const PArray* a = v.Array();
        if (!a) pdetail::ThrowType(v, "array");
        if (a->size() > cells.size())
            throw DecodeError("", "", "has more than " + std::to_string(cells.size()) + " elements, the record's cell count");
        for (std::size_t i = 0; i < a->size(); ++i) {
            try {
                if (!(*a)[i].IsNull()) Bind((*a)[i], cells[i]);
            } catch (DecodeError& e) {
                e.PrependPath(std::to_string(i));
                throw;
            }
        }
    }
}

template <class T>
void deserializer::Bind(const PValue& v, T& out) {
    using namespace eng::serial;
    if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(&v.v)) out = *b;
        else pdetail::ThrowType(v, "bool");
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(pdetail::ToInteger<std::int32_t>(v, "int32"));
    } else if constexpr (std::is_integral_v<T>) {
        out = pdetail::ToInteger<T>(v, sizeof(T) == 8 ? "int64" : "int32");
    } else if constexpr (std::is_floating_point_v<T>) {
        out = pdetail::ToFloat<T>(v, std::is_same_v<T, float> ? "float" : "double");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.IsNull()) out.clear();
        else out = pdetail::TextOf(v);
    } else if constexpr (IsNullable<T>::value) {
        if (v.IsNull()) out.reset();
        else Bind(v, EmplaceNullable(out));
    } else if constexpr (IsVector<T>::value) {
        out.clear();
        if (v.IsNull()) return;
        const PArray* a = v.Array();
        if (!a) pdetail::ThrowType(v, "array");
        out.reserve(a->size());
        for (std::size_t i = 0; i < a->size(); ++i) {
            try {
                typename T::value_type e{};
                if (!(*a)[i].IsNull()) Bind((*a)[i], e);
                out.push_back(std::move(e));
            } catch (DecodeError& e) {
                e.PrependPath(std::to_string(i));
                throw;
            }
        }
    } else if constexpr (IsOrderedMap<T>::value) {
        using K = typename IsOrderedMap<T>::key;
        using V = typename IsOrderedMap<T>::mapped;
        out.clear();
        if (v.IsNull()) return;
        if (const PObject* o = v.Object()) {
            // Every pair of the object is an entry: a "$types" pair here is a key that does not
            // convert, not a type table.
            for (const auto& [k, value] : o->pairs) {
                try {
                    K key = pdetail::KeyOf<K>(k);
                    V item{};
                    if (!value.IsNull()) Bind(value, item);
                    out.insert_or_assign(std::move(key), std::move(item));
                } catch (DecodeError& e) {
                    if (e.Path() != k) e.PrependPath(k);
                    throw;
                }
            }
        } else if (const PArray* a = v.Array()) {
            // {"k": key, "v": value} entries.
            for (std::size_t i = 0; i < a->size(); ++i) {
                try {
                    const PObject* entry = (*a)[i].Object();
                    if (!entry) pdetail::ThrowType((*a)[i], "object with \"k\" and \"v\"");
                    const PValue* k = entry->Find("k");
                    if (!k) throw DecodeError("", "", "has no key \"k\"");
                    K key = pdetail::KeyOf<K>(*k);
                    V item{};
                    if (const PValue* value = entry->Find("v"); value && !value->IsNull()) Bind(*value, item);
                    out.insert_or_assign(std::move(key), std::move(item));
                } catch (DecodeError& e) {
                    e.PrependPath(std::to_string(i));
                    throw;
                }
            }
        } else {
            pdetail::ThrowType(v, "object");
        }
    } else if constexpr (Reflected<T>) {
        const PObject* o = v.Object();
        if (!o) pdetail::ThrowType(v, "object");
        ParseDictionary(*o, out);
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the notation binding");
    }
}


// ---- binding from the bytes ----------------------------------------------------------------
// The same binding as the tree's above, step for step: what the tree finds by looking at an
// object's pairs out of order ("$i", "$types", "$type"; an entry's "k" and "v") comes from the
// index the check made; everything else is bound in document order as it is read.

template <class T>
void deserializer::BindAt(T& out) {
    using namespace eng::serial;
    constexpr auto tok = [](TOKENS t) { return static_cast<std::uint8_t>(t); };
    if constexpr (std::is_same_v<T, std::string>) {
        const std::uint8_t t = Peek();
        if (t == tok(TOKENS::UNICODE_STRING) || t == tok(TOKENS::STRING)) {
            const std::int32_t n = Int32At(pos_ + 1);
            const std::size_t at = pos_ + 5;
            if (at + static_cast<std::size_t>(n) > doc_.size()) Overrun();
            out.clear();
            if (t == tok(TOKENS::STRING)) out.assign(reinterpret_cast<const char*>(doc_.data() + at), static_cast<std::size_t>(n));
            else AppendUtf16AsUtf8(out, doc_.subspan(at, static_cast<std::size_t>(n)));
            pos_ = at + static_cast<std::size_t>(n);
        } else {
            Bind(Scalar(), out);
        }
    } else if constexpr (std::is_same_v<T, float>) {
        if (Peek() == tok(TOKENS::FLOAT)) {
            const std::int32_t bits = Int32At(pos_ + 1);
            float f;
            std::memcpy(&f, &bits, 4);
            pos_ += 5;
            if (!std::isfinite(f)) throw DecodeError("", "", "has a non-finite value, expected float");
            out = f;
        } else {
            Bind(Scalar(), out);
        }
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        if (Peek() == tok(TOKENS::INT)) {
            out = Int32At(pos_ + 1);
            pos_ += 5;
        } else {
            Bind(Scalar(), out);
        }
    } else if constexpr (std::is_same_v<T, bool> || std::is_enum_v<T> || std::is_arithmetic_v<T>) {
        Bind(Scalar(), out);
    } else if constexpr (IsNullable<T>::value) {
        if (Peek() == tok(TOKENS::NULL_)) {
            ++pos_;
            out.reset();
        } else {
            BindAt(EmplaceNullable(out));
        }
    } else if constexpr (IsVector<T>::value) {
        out.clear();
        const std::uint8_t t = Peek();
        if (t == tok(TOKENS::NULL_)) {
            ++pos_;
            return;
        }
        if (t != tok(TOKENS::ARRAY_START)) pdetail::ThrowType(Scalar(), "array");
        ++pos_;
        for (std::size_t i = 0;;) {
            const std::uint8_t e = Peek();
            if (e == tok(TOKENS::ARRAY_END)) {
                ++pos_;
                break;
            }
            if (e == tok(TOKENS::COMMA)) {
                ++pos_;
                continue;
            }
            try {
                typename T::value_type item{};
                if (e == tok(TOKENS::NULL_)) ++pos_;
                else BindAt(item);
                out.push_back(std::move(item));
            } catch (DecodeError& err) {
                err.PrependPath(std::to_string(i));
                throw;
            }
            ++i;
        }
    } else if constexpr (IsOrderedMap<T>::value) {
        using K = typename IsOrderedMap<T>::key;
        using V = typename IsOrderedMap<T>::mapped;
        out.clear();
        const std::uint8_t t = Peek();
        if (t == tok(TOKENS::NULL_)) {
            ++pos_;
        } else if (t == tok(TOKENS::DOC_START)) {
            // Every pair of the object is an entry: a "$types" pair here is a key that does not
            // convert, not a type table.
            ++pos_;
            for (;;) {
                const std::uint8_t p = Next();
                if (p == tok(TOKENS::DOC_END)) break;
                if (p == tok(TOKENS::COMMA)) continue;
                const std::string_view k = Name();
                if (Peek() == tok(TOKENS::DOC_END)) {
                    ++pos_;
                    break;
                }
                try {
                    K key = pdetail::KeyOf<K>(k);
                    V item{};
                    if (Peek() == tok(TOKENS::NULL_)) ++pos_;
                    else BindAt(item);
                    out.insert_or_assign(std::move(key), std::move(item));
                } catch (DecodeError& e) {
                    if (e.Path() != k) e.PrependPath(std::string(k));
                    throw;
                }
            }
        } else if (t == tok(TOKENS::ARRAY_START)) {
            // {"k": key, "v": value} entries.
            ++pos_;
            for (std::size_t i = 0;;) {
                const std::uint8_t e = Peek();
                if (e == tok(TOKENS::ARRAY_END)) {
                    ++pos_;
                    break;
                }
                if (e == tok(TOKENS::COMMA)) {
                    ++pos_;
                    continue;
                }
                try {
                    if (e != tok(TOKENS::DOC_START)) pdetail::ThrowType(Scalar(), "object with \"k\" and \"v\"");
                    const PaksonIndex::Object* entry = Looked(pos_);
                    if (!entry || entry->k == PaksonIndex::npos) throw DecodeError("", "", "has no key \"k\"");
                    pos_ = entry->k;
                    K key = pdetail::KeyOf<K>(Scalar());
                    V item{};
                    if (entry->v != PaksonIndex::npos) {
                        pos_ = entry->v;
                        if (Peek() != tok(TOKENS::NULL_)) BindAt(item);
                    }
                    out.insert_or_assign(std::move(key), std::move(item));
                    pos_ = entry->end;
                } catch (DecodeError& err) {
                    err.PrependPath(std::to_string(i));
                    throw;
                }
                ++i;
            }
        } else {
            pdetail::ThrowType(Scalar(), "object");
        }
    } else if constexpr (Reflected<T>) {
        if (Peek() != tok(TOKENS::DOC_START)) pdetail::ThrowType(Scalar(), "object");
        ParseDictionaryAt(out);
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the notation binding");
    }
}

template <class T>
void deserializer::ParseDictionaryAt(T& rec) {
    using namespace eng::serial;
    constexpr auto tok = [](TOKENS t) { return static_cast<std::uint8_t>(t); };
    EnterObject();
    const std::size_t start = pos_;
    if (const PaksonIndex::Object* a = Looked(start)) {
        if (a->i != PaksonIndex::npos) {
            pos_ = a->i;
            const auto id = pdetail::ToInteger<std::int32_t>(Scalar(), "int32");
            // A reference to an object read earlier binds that object's pairs again: records are
            // values, so the reference becomes an equal copy.
            if (id >= 1 && static_cast<std::size_t>(id) <= records_.size()) {
                pos_ = records_[static_cast<std::size_t>(id - 1)];
                ParseDictionaryAt(rec);
            }
            pos_ = a->end;
            --depth_;
            return;
        }
        if (a->types != PaksonIndex::npos) {
            _globalTypes = true;
            pos_ = a->types;
            if (Peek() != tok(TOKENS::DOC_START))
                throw DecodeError("", "$types", "has type " + std::string(Scalar().KindName()) + ", expected object");
            ++pos_;
            for (;;) {
                const std::uint8_t p = Next();
                if (p == tok(TOKENS::DOC_END)) break;
                if (p == tok(TOKENS::COMMA)) continue;
                const std::string_view k = Name();
                if (Peek() == tok(TOKENS::DOC_END)) break;
                globaltypes_[std::string(k)] = pdetail::TextOf(Scalar());
            }
        }
        if (a->type != PaksonIndex::npos) {
            pos_ = a->type;
            std::string name = pdetail::TextOf(Scalar());
            if (_globalTypes)
                if (auto it = globaltypes_.find(name); it != globaltypes_.end()) name = it->second;
            if (name != RecordName<T>())
                throw DecodeError("", "$type", "Cannot determine type \"" + name + "\" (expected " + std::string(RecordName<T>()) + ")");
        }
    }
    records_.push_back(start);
    static constexpr auto readers = MakeReaders<T>(std::make_index_sequence<FieldCount<T>()>{});
    const auto& names = eng::serial::detail::kIndex<T>.names;
    std::size_t guess = 0;
    pos_ = start + 1;
    for (;;) {
        const std::uint8_t p = Next();
        if (p == tok(TOKENS::DOC_END)) break;
        if (p == tok(TOKENS::COMMA)) continue;
        const std::string_view name = Name();
        const std::uint8_t t = Peek();
        if (t == tok(TOKENS::DOC_END)) {
            ++pos_;
            break;
        }
        if (t == tok(TOKENS::NULL_) || name.starts_with('$')) {
            Skip();
            continue;
        }
        // A written document has the members in declaration order: the one after the last found
        // is tried first.
        const int i = guess < names.size() && names[guess] == name ? static_cast<int>(guess) : FindMember<T>(name);
        if (i < 0) {
            Skip();
            continue;
        }
        guess = static_cast<std::size_t>(i) + 1;
        try {
            readers[static_cast<std::size_t>(i)](*this, rec);
        } catch (DecodeError& e) {
            e.PrependPath(std::string(name));
            throw;
        }
    }
    --depth_;
}

template <class T, class D>
void deserializer::BindFieldAt(T& rec, const D& d) {
    using namespace eng::serial;
    if constexpr (D::kind == FieldKind::Member) {
        BindAt(d.Ref(rec));
    } else if constexpr (D::kind == FieldKind::Cell) {
        typename D::value_type n{};
        BindAt(n);
        d.Set(rec, n);
    } else {
        auto& cells = d.Ref(rec);
        if (Peek() != static_cast<std::uint8_t>(TOKENS::ARRAY_START)) pdetail::ThrowType(Scalar(), "array");
        // Too many elements is the error whatever the elements hold, as when the whole list is in
        // hand: counted when an element is one too many or fails.
        const std::size_t start = pos_;
        auto tooMany = [&] {
            pos_ = start;
            if (CountElements() > cells.size())
                throw DecodeError("", "", "has more than " + std::to_string(cells.size()) + " elements, the record's cell count");
        };
        ++pos_;
        for (std::size_t i = 0;;) {
            const std::uint8_t e = Peek();
            if (e == static_cast<std::uint8_t>(TOKENS::ARRAY_END)) {
                ++pos_;
                break;
            }
            if (e == static_cast<std::uint8_t>(TOKENS::COMMA)) {
                ++pos_;
                continue;
            }
            if (i == cells.size()) tooMany();
            try {
                if (e == static_cast<std::uint8_t>(TOKENS::NULL_)) ++pos_;
                else BindAt(cells[i]);
            } catch (DecodeError& err) {
                tooMany();
                err.PrependPath(std::to_string(i));
                throw;
            }
            ++i;
        }
    }
}

// ---- entry points ---------------------------------------------------------------------------

struct Pakson {
    // The shared parameters of the forms without one. The entry points work on copies, so a
    // call never changes them for later calls.
    static inline PaksonParameters Parameters{};

    template <class T>
    static std::vector<std::uint8_t> ToPakson(const T& obj) {
        return ToPakson(obj, Parameters);
    }
    template <class T>
    static std::vector<std::uint8_t> ToPakson(const T& obj, PaksonParameters param) {
        param.FixValues();
        if constexpr (eng::serial::IsOrderedMap<T>::value || eng::serial::IsVector<T>::value) param.UsingGlobalTypes = false;
        if (param.EnableAnonymousTypes) {
            param.UseExtensions = false;
            param.UsingGlobalTypes = false;
        }
        return PaksonSerializer(param).ConvertToPakson(obj);
    }

    // The value tree of a document (the binding itself reads the bytes without one).
    static PValue Parse(std::span<const std::uint8_t> bytes) {
        return PaksonParser(bytes, Parameters.UseUTCDateTime, Parameters.SerializerMaxDepth).Decode();
    }

    template <class T>
    static T ToObject(std::span<const std::uint8_t> bytes) {
        return deserializer(Parameters).ToObject<T>(bytes);
    }
    template <class T>
    static T ToObject(std::span<const std::uint8_t> bytes, const PaksonParameters& param) {
        return deserializer(param).ToObject<T>(bytes);
    }

    template <class T>
    static void FillObject(T& input, std::span<const std::uint8_t> bytes) {
        deserializer(Parameters).FillObject(input, bytes);
    }

    // Parse and bind onto a T, naming `source` in errors of either kind.
    template <class T>
    static T ToObject(std::span<const std::uint8_t> bytes, std::string_view source) {
        try {
            return ToObject<T>(bytes);
        } catch (eng::serial::DecodeError& e) {
            e.SetSource(source);
            throw;
        } catch (const PaksonError& e) {
            throw eng::serial::DecodeError(std::string(source), "", e.what());
        }
    }
};

} // namespace wg::notation
