#pragma once
// BSON reading and writing of reflected records (Reflect.h), through libbson.
//
// Reading walks the document straight into the records, with no intermediate tree:
//   - elements a record does not have are skipped; properties missing from a document keep the
//     values the record's constructor gave them;
//   - numbers convert on read: an int32 property accepts int32, int64 and integral doubles in
//     range; float and double accept any number; bool accepts bool (and int32/int64 as 0 / not 0);
//   - null reads as "empty": an empty string, list or map, a reset optional or unique_ptr, and a
//     record keeps its defaults;
//   - OrderedMap<int32, V> is a document keyed by the decimal text of the key, kept in file order;
//     OrderedMap<std::string, V> a document keyed by the text itself;
//   - enumerations are int32;
//   - every other mismatch throws DecodeError naming the element path and the types, and a
//     truncated or corrupt document throws DecodeError; nothing is read past the given bytes.
//
// Writing picks each element's type from the member type, not from the value:
//   bool 0x08, int32 and enumerations 0x10, int64 0x12 (even when small), float and double as a
//   double 0x01, string 0x02, record 0x03, list 0x04, map 0x03; an empty optional or unique_ptr is
//   null 0x0A.
//
// API:
//   ReadBson(bytes, rec, source)        decode a whole document into rec
//   ReadBsonData(bytes, data, source)   decode the element "data" of a root document (a table
//                                       file); other root elements (such as "name") are skipped
//   WriteBson(rec)                      bytes of one document
//   WriteBsonData(data)                 bytes of a root document {"data": data}
//   Scramble(bytes)                     XOR every byte with kScrambleByte (Scramble.h)
// `source` is the name errors carry (a table resource path or a file name).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/serial/Errors.h"
#include "engine/serial/Reflect.h"
#include "engine/serial/Scramble.h"

namespace eng::serial {

enum class BsonType : std::uint8_t {
    Eod = 0x00,
    Double = 0x01,
    String = 0x02,
    Document = 0x03,
    Array = 0x04,
    Binary = 0x05,
    Undefined = 0x06,
    ObjectId = 0x07,
    Bool = 0x08,
    DateTime = 0x09,
    Null = 0x0A,
    Regex = 0x0B,
    DbPointer = 0x0C,
    Code = 0x0D,
    Symbol = 0x0E,
    CodeWithScope = 0x0F,
    Int32 = 0x10,
    Timestamp = 0x11,
    Int64 = 0x12,
    Decimal128 = 0x13,
    MaxKey = 0x7F,
    MinKey = 0xFF,
};

// "int32", "string", "document", ...
std::string_view BsonTypeName(BsonType t);

// A position inside one BSON document or array, over bytes owned by the caller.
class BsonCursor {
public:
    // A cursor before the first element of the document `bytes`; throws DecodeError (without
    // source) when the length header does not fit the bytes.
    static BsonCursor Open(std::span<const std::uint8_t> bytes);

    // Moves to the next element; false at the end. Throws DecodeError on corrupt bytes.
    bool Next();
    std::string_view Key() const;
    BsonType Type() const;

    // Raw accessors; each is valid only for its element type.
    double Double() const;
    std::int32_t Int32() const;
    std::int64_t Int64() const;
    bool Bool() const;
    std::string_view Utf8() const;
    // A cursor over the embedded document or array of the current element.
    BsonCursor Child() const;
    // Byte offset of the current element from the start of the document the cursor walks.
    std::size_t Offset() const;

private:
    // Storage for libbson's iterator, which asks for 128-byte alignment.
    alignas(128) unsigned char iter_[128];
};

// Throws DecodeError when documents and arrays in `bytes` nest deeper than `maxDepth` (the root
// is depth 1) or the bytes are not a whole document. Readers that build a tree recursively (the
// resource pack reader) check this first, so a hostile file cannot overflow the stack.
void CheckBsonDepth(std::span<const std::uint8_t> bytes, int maxDepth);

// Builds one document; begin/end pairs nest.
class BsonWriter {
public:
    BsonWriter();
    ~BsonWriter();
    BsonWriter(const BsonWriter&) = delete;
    BsonWriter& operator=(const BsonWriter&) = delete;

    void Int32(std::string_view key, std::int32_t v);
    void Int64(std::string_view key, std::int64_t v);
    void Double(std::string_view key, double v);
    void Bool(std::string_view key, bool v);
    void Utf8(std::string_view key, std::string_view v);
    void Null(std::string_view key);
    void BeginDocument(std::string_view key);
    void EndDocument();
    void BeginArray(std::string_view key);
    void EndArray();

    // The finished top-level document.
    std::vector<std::uint8_t> Finish();

private:
    struct Impl;
    Impl* impl_;
};

namespace detail {

[[noreturn]] void ThrowType(BsonType got, std::string_view expected);
[[noreturn]] void ThrowRange(double value, std::string_view expected);
[[noreturn]] void ThrowDetail(std::string detail);
// Array keys "0", "1", ...; the pointer stays valid until the next call on the same thread.
std::string_view IndexKey(std::size_t i);

template <class I>
I ReadInteger(const BsonCursor& c) {
    constexpr std::string_view name = sizeof(I) == 8 ? "int64" : "int32";
    switch (c.Type()) {
    case BsonType::Int32:
        return static_cast<I>(c.Int32());
    case BsonType::Int64: {
        std::int64_t v = c.Int64();
        if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) || v > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
            ThrowRange(static_cast<double>(v), name);
        return static_cast<I>(v);
    }
    case BsonType::Double: {
        double d = c.Double();
        // The range test is written so that NaN fails it too.
        if (!(d >= static_cast<double>(std::numeric_limits<I>::min()) && d <= static_cast<double>(std::numeric_limits<I>::max())) ||
            static_cast<double>(static_cast<std::int64_t>(d)) != d)
            ThrowRange(d, name);
        return static_cast<I>(d);
    }
    default:
        ThrowType(c.Type(), name);
    }
}

template <class T>
void ReadValue(const BsonCursor& c, T& out);

template <Reflected T>
void ReadRecord(BsonCursor c, T& rec);

template <class Owner, class N>
void ReadCells(const BsonCursor& c, std::vector<N>& cells) {
    if (c.Type() == BsonType::Null) return;
    if (c.Type() != BsonType::Array) ThrowType(c.Type(), "array");
    BsonCursor it = c.Child();
    std::size_t i = 0;
    while (it.Next()) {
        if (i >= cells.size())
            ThrowDetail("has more than " + std::to_string(cells.size()) + " elements, the record's cell count");
        try {
            ReadValue(it, cells[i]);
        } catch (DecodeError& e) {
            e.PrependPath(it.Key());
            throw;
        }
        ++i;
    }
}

template <class K>
K ParseKey(std::string_view key) {
    if constexpr (std::is_same_v<K, std::string>) {
        return std::string(key);
    } else {
        static_assert(std::is_same_v<K, std::int32_t>, "map keys are int32 or string");
        std::int64_t v = 0;
        bool neg = false;
        std::size_t i = 0;
        if (!key.empty() && key[0] == '-') {
            neg = true;
            i = 1;
        }
        if (i == key.size() || key.size() - i > 10) ThrowDetail("is not a decimal int32 key");
        for (; i < key.size(); ++i) {
            if (key[i] < '0' || key[i] > '9') ThrowDetail("is not a decimal int32 key");
            v = v * 10 + (key[i] - '0');
        }
        if (neg) v = -v;
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            ThrowDetail("is not a decimal int32 key");
        return static_cast<std::int32_t>(v);
    }
}

template <class T>
void ReadValue(const BsonCursor& c, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        switch (c.Type()) {
        case BsonType::Bool: out = c.Bool(); break;
        case BsonType::Int32: out = c.Int32() != 0; break;
        case BsonType::Int64: out = c.Int64() != 0; break;
        default: ThrowType(c.Type(), "bool");
        }
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(ReadInteger<std::int32_t>(c));
    } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
        out = ReadInteger<T>(c);
    } else if constexpr (std::is_floating_point_v<T>) {
        switch (c.Type()) {
        case BsonType::Double: {
            const double d = c.Double();
            // Infinity, NaN or a value beyond the property's range would make every sum it enters
            // infinite or NaN (an endless battle); it is refused like any other value out of range.
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
                ThrowRange(d, "a finite number");
            out = static_cast<T>(d);
            break;
        }
        case BsonType::Int32: out = static_cast<T>(c.Int32()); break;
        case BsonType::Int64: out = static_cast<T>(c.Int64()); break;
        default: ThrowType(c.Type(), "double");
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (c.Type() == BsonType::String) {
            std::string_view s = c.Utf8();
            out.assign(s.data(), s.size());
        } else if (c.Type() == BsonType::Null) {
            out.clear();
        } else {
            ThrowType(c.Type(), "string");
        }
    } else if constexpr (IsVector<T>::value) {
        out.clear();
        if (c.Type() == BsonType::Null) return;
        if (c.Type() != BsonType::Array) ThrowType(c.Type(), "array");
        BsonCursor it = c.Child();
        while (it.Next()) {
            try {
                ReadValue(it, out.emplace_back());
            } catch (DecodeError& e) {
                e.PrependPath(it.Key());
                throw;
            }
        }
    } else if constexpr (IsOrderedMap<T>::value) {
        out.clear();
        if (c.Type() == BsonType::Null) return;
        if (c.Type() != BsonType::Document) ThrowType(c.Type(), "document");
        BsonCursor it = c.Child();
        while (it.Next()) {
            try {
                auto key = ParseKey<typename IsOrderedMap<T>::key>(it.Key());
                typename IsOrderedMap<T>::mapped value{};
                ReadValue(it, value);
                out.insert_or_assign(key, std::move(value));
            } catch (DecodeError& e) {
                e.PrependPath(it.Key());
                throw;
            }
        }
    } else if constexpr (IsNullable<T>::value) {
        if (c.Type() == BsonType::Null) {
            out.reset();
            return;
        }
        ReadValue(c, EmplaceNullable(out));
    } else if constexpr (Reflected<T>) {
        if (c.Type() == BsonType::Null) return;
        if (c.Type() != BsonType::Document) ThrowType(c.Type(), "document");
        ReadRecord(c.Child(), out);
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the BSON reader");
    }
}

template <class T, class D>
void ReadField(const BsonCursor& c, T& rec, const D& d) {
    if constexpr (D::kind == FieldKind::Member) {
        ReadValue(c, d.Ref(rec));
    } else if constexpr (D::kind == FieldKind::Cell) {
        typename D::value_type v{};
        ReadValue(c, v);
        d.Set(rec, v);
    } else {
        ReadCells<T>(c, d.Ref(rec));
    }
}

template <class T>
using FieldReader = void (*)(const BsonCursor&, T&);

template <class T, std::size_t... I>
constexpr auto MakeReaders(std::index_sequence<I...>) {
    return std::array<FieldReader<T>, sizeof...(I)>{+[](const BsonCursor& c, T& r) { ReadField(c, r, FieldAt<T, I>()); }...};
}

template <Reflected T>
inline constexpr auto kReaders = MakeReaders<T>(std::make_index_sequence<FieldCount<T>()>{});

template <Reflected T>
void ReadRecord(BsonCursor c, T& rec) {
    constexpr std::size_t n = FieldCount<T>();
    const auto& names = kIndex<T>.names;
    std::size_t expect = 0; // documents usually list properties in declaration order
    while (c.Next()) {
        std::string_view key = c.Key();
        int i;
        if (expect < n && names[expect] == key) {
            i = static_cast<int>(expect);
        } else {
            i = kIndex<T>.Find(key);
            if (i < 0) continue; // an element the record does not have
        }
        expect = static_cast<std::size_t>(i) + 1;
        try {
            kReaders<T>[static_cast<std::size_t>(i)](c, rec);
        } catch (DecodeError& e) {
            e.PrependPath(key);
            throw;
        }
    }
}

template <class T>
void WriteValue(BsonWriter& w, std::string_view key, const T& v);

template <Reflected T>
void WriteFields(BsonWriter& w, const T& rec) {
    ForEachField<T>([&](const auto& d) {
        using D = std::remove_cvref_t<decltype(d)>;
        if constexpr (D::kind == FieldKind::Cell) {
            w.Double(d.name, static_cast<double>(d.Get(rec)));
        } else {
            WriteValue(w, d.name, d.Get(rec));
        }
    });
}

template <class T>
void WriteValue(BsonWriter& w, std::string_view key, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(key, v);
    } else if constexpr (std::is_enum_v<T>) {
        w.Int32(key, static_cast<std::int32_t>(v));
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        w.Int32(key, v);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        w.Int64(key, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        w.Double(key, static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.Utf8(key, v);
    } else if constexpr (IsVector<T>::value) {
        w.BeginArray(key);
        for (std::size_t i = 0; i < v.size(); ++i) WriteValue(w, IndexKey(i), v[i]);
        w.EndArray();
    } else if constexpr (IsOrderedMap<T>::value) {
        w.BeginDocument(key);
        for (const auto& [k, value] : v) {
            if constexpr (std::is_same_v<typename IsOrderedMap<T>::key, std::string>) {
                WriteValue(w, k, value);
            } else {
                WriteValue(w, std::to_string(k), value);
            }
        }
        w.EndDocument();
    } else if constexpr (IsNullable<T>::value) {
        if (v) {
            WriteValue(w, key, *v);
        } else {
            w.Null(key);
        }
    } else if constexpr (Reflected<T>) {
        w.BeginDocument(key);
        WriteFields(w, v);
        w.EndDocument();
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the BSON writer");
    }
}

template <Reflected T>
void ReadWhole(std::span<const std::uint8_t> bytes, T& out, std::string_view source) {
    try {
        ReadRecord(BsonCursor::Open(bytes), out);
    } catch (DecodeError& e) {
        e.SetSource(source);
        throw;
    }
}

template <class T>
void ReadData(std::span<const std::uint8_t> bytes, T& out, std::string_view source) {
    try {
        BsonCursor c = BsonCursor::Open(bytes);
        bool found = false;
        while (c.Next()) {
            if (c.Key() != "data") continue;
            found = true;
            try {
                ReadValue(c, out);
            } catch (DecodeError& e) {
                e.PrependPath("data");
                throw;
            }
        }
        if (!found) ThrowDetail("has no element 'data'");
    } catch (DecodeError& e) {
        e.SetSource(source);
        throw;
    }
}

} // namespace detail

template <Reflected T>
void ReadBson(std::span<const std::uint8_t> bytes, T& rec, std::string_view source) {
    detail::ReadWhole(bytes, rec, source);
}

template <class T>
void ReadBsonData(std::span<const std::uint8_t> bytes, T& data, std::string_view source) {
    detail::ReadData(bytes, data, source);
}

template <Reflected T>
std::vector<std::uint8_t> WriteBson(const T& rec) {
    BsonWriter w;
    detail::WriteFields(w, rec);
    return w.Finish();
}

template <class T>
std::vector<std::uint8_t> WriteBsonData(const T& data) {
    BsonWriter w;
    detail::WriteValue(w, "data", data);
    return w.Finish();
}

} // namespace eng::serial
