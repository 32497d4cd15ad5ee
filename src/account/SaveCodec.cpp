/*
 * Turns the account structures into checked BSON containers or JSON and back, driven by reflected
 * field lists. For reading, BsonSrc, JsonSrc and RootSrc offer both formats through the same
 * calls, so one set of Read templates serves them; Ctx carries the current path and collects
 * issues, and an unfit value leaves a default instead of ending the load. For writing, BsonOut
 * fills a BSON document and ToJson builds a tree. Containers end with a hash element, which
 * DecodeSave verifies before it reads a field. CloneUser and SameUser reuse the encoding to copy
 * and compare.
 */
#include "account/SaveCodec.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <type_traits>

#include "account/FileStore.h"
#include "engine/serial/Bson.h"

#include <bson/bson.h>

namespace wg {

namespace {

using eng::Json;
using eng::serial::BsonCursor;
using eng::serial::BsonType;
using eng::serial::BsonWriter;
using eng::serial::DecodeError;
using eng::serial::IsNullable;
using eng::serial::IsVector;
using eng::serial::Reflected;

// ---- value sources: one BSON element or one JSON value, read the same way --------------------

enum class Kind { Null, Bool, Number, String, Document, Array, Other };

// A number as the source holds it: an integer, or a floating value.
struct Num {
    // Selects the member that counts: `i` when true, `d` when false. Integers stay out of `d`
    // because a double cannot hold every int64: 9007199254740993 would become 9007199254740992.
    bool isInt = true;
    std::int64_t i = 0;
    double d = 0;
};

// Refers to the cursor instead of copying it, so it describes whatever element the cursor stands
// on and must not be kept past the next Next(). `num` and `str` do not test the type; ask `kind`
// first.
struct BsonSrc {
    const BsonCursor& c;
    Kind kind() const {
        switch (c.Type()) {
        case BsonType::Null: return Kind::Null;
        case BsonType::Bool: return Kind::Bool;
        case BsonType::Int32:
        case BsonType::Int64:
        case BsonType::Double: return Kind::Number;
        case BsonType::String: return Kind::String;
        case BsonType::Document: return Kind::Document;
        case BsonType::Array: return Kind::Array;
        default: return Kind::Other;
        }
    }
    std::string typeName() const { return std::string(eng::serial::BsonTypeName(c.Type())); }
    Num num() const {
        switch (c.Type()) {
        case BsonType::Int32: return {true, c.Int32(), 0};
        case BsonType::Int64: return {true, c.Int64(), 0};
        default: return {false, 0, c.Double()};
        }
    }
    std::string str() const { return std::string(c.Utf8()); }
    bool validUtf8() const {
        std::string_view v = c.Utf8();
        return bson_utf8_validate(v.data(), v.size(), false);
    }
    template <class F>
    void children(F&& f) const {
        // A separate cursor walks the nested elements, so `c` stays on this element for the loop
        // that is using it.
        BsonCursor it = c.Child();
        while (it.Next()) f(it.Key(), BsonSrc{it});
    }
};

struct JsonSrc {
    const Json& j;
    Kind kind() const {
        if (j.is_null()) return Kind::Null;
        if (j.is_boolean()) return Kind::Bool;
        if (j.is_number()) return Kind::Number;
        if (j.is_string()) return Kind::String;
        if (j.is_object()) return Kind::Document;
        if (j.is_array()) return Kind::Array;
        return Kind::Other;
    }
    std::string typeName() const { return j.type_name(); }
    Num num() const {
        // Unsigned is asked first because is_number_integer is also true for unsigned values.
        // 9223372036854775808 is passed on as a double, which ToInteger refuses; a cast to int64
        // would have made it negative.
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return {true, static_cast<std::int64_t>(u), 0};
            return {false, 0, static_cast<double>(u)};
        }
        if (j.is_number_integer()) return {true, j.get<std::int64_t>(), 0};
        return {false, 0, j.get<double>()};
    }
    std::string str() const { return j.get<std::string>(); }
    bool validUtf8() const { return true; }  // the JSON parser accepts only valid UTF-8
    template <class F>
    void children(F&& f) const {
        if (j.is_array()) {
            // Items get their index as key, as in a BSON array, so issue paths read the same from
            // both formats.
            std::size_t i = 0;
            for (const auto& v : j) f(std::to_string(i++), JsonSrc{v});
        } else {
            for (const auto& [k, v] : j.items()) f(k, JsonSrc{v});
        }
    }
};

// The root of a document: its cursor walks the top-level elements.
struct RootSrc {
    // The walk uses up the caller's cursor, so `children` can run once per opened cursor.
    // ReadRecord asks its source for nothing else, which is why there is no `kind` or `num` here.
    BsonCursor& c;
    template <class F>
    void children(F&& f) const {
        while (c.Next()) f(c.Key(), BsonSrc{c});
    }
};

// ---- reading ----------------------------------------------------------------------------------

struct Ctx {
    std::vector<std::string> path;
    // Not owned. Null drops the messages and changes nothing else about the reading.
    std::vector<std::string>* issues = nullptr;

    void Issue(const std::string& what) {
        if (!issues) return;
        std::string p;
        for (auto& k : path) p += (p.empty() ? "" : ".") + k;
        issues->push_back("save element '" + p + "' " + what);
    }
};

// Keeps `path` in step with the recursion: the key is popped on every way out of the block, early
// returns and exceptions included.
struct PathScope {
    Ctx& ctx;
    PathScope(Ctx& c, std::string_view key) : ctx(c) { ctx.path.emplace_back(key); }
    ~PathScope() { ctx.path.pop_back(); }
};

template <class I>
const char* IntName() {
    if constexpr (std::is_same_v<I, std::int32_t>) return "int32";
    else if constexpr (std::is_same_v<I, std::uint32_t>) return "uint32";
    else return "int64";
}

std::string NumText(const Num& n) {
    if (n.isInt) return std::to_string(n.i);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", n.d);
    return buf;
}

// Converts a number to the integer type I. Out of range (or not a number): false.
template <class I>
bool ToInteger(const Num& n, I& out, bool& fractional) {
    constexpr auto lo = std::numeric_limits<I>::min();
    constexpr auto hi = std::numeric_limits<I>::max();
    fractional = false;
    if (n.isInt) {
        if constexpr (std::is_same_v<I, std::int64_t>) {
            out = n.i;
            return true;
        } else {
            // Compared as int64, before the cast: afterwards 4294967296 would already have wrapped
            // to 0 and looked valid.
            if (n.i < static_cast<std::int64_t>(lo) || n.i > static_cast<std::int64_t>(hi)) return false;
            out = static_cast<I>(n.i);
            return true;
        }
    }
    const double t = std::trunc(n.d);  // NaN stays NaN and fails both tests below
    double lower, upper;                // accepted: lower <= t < upper
    // The int64 maximum has no exact double and would round up to 2^63, so that limit is written
    // out and excluded. For int32 the upper limit is 2147483648.0: 2147483647.9 truncates to
    // 2147483647 and passes, 2147483648.0 does not.
    if constexpr (std::is_same_v<I, std::int64_t>) {
        lower = -9223372036854775808.0;
        upper = 9223372036854775808.0;
    } else {
        lower = static_cast<double>(lo);
        upper = static_cast<double>(hi) + 1.0;
    }
    // Has to precede the cast, since converting a double outside the target's range is undefined
    // behaviour. -0.5 passes for uint32: it truncates to zero, and `fractional` is set.
    if (!(t >= lower && t < upper)) return false;
    fractional = t != n.d;
    out = static_cast<I>(t);
    return true;
}

template <class T, class Src>
void Read(const Src& s, T& out, Ctx& ctx);

// `text` with every byte that does not begin a valid UTF-8 sequence replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = 1;
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the expected length. 80 to C1 and F5 to FF cannot begin a sequence
        // and end up with n = 0; plain ASCII keeps n = 1.
        if (b >= 0xC2 && b <= 0xDF) n = 2;
        else if (b >= 0xE0 && b <= 0xEF) n = 3;
        else if (b >= 0xF0 && b <= 0xF4) n = 4;
        else if (b >= 0x80) n = 0;
        // The length test comes first so that the validator never reads past the end of a cut-off
        // sequence.
        if (n > 1 && (i + n > text.size() || !bson_utf8_validate(text.data() + i, n, false))) n = 0;
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Steps one byte only, so good text after a bad lead byte survives: E2 41 becomes
            // U+FFFD and "A", while a cut-off E2 82 becomes two U+FFFD.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Whether an element of kind `k` can hold a value of type E at all.
template <class E>
bool Fits(Kind k) {
    if constexpr (std::is_arithmetic_v<E>) return k == Kind::Number;
    else if constexpr (std::is_same_v<E, std::string>) return k == Kind::String;
    else if constexpr (IsVector<E>::value) return k == Kind::Array;
    else return k == Kind::Document;
}

// Declared ahead because Read calls it for nested records, and it comes back to Read for each
// field.
template <Reflected T, class Src>
void ReadRecord(const Src& s, T& rec, Ctx& ctx);

// Chooses its branch from T at compile time. A wrong type or range is reported and leaves `out` as
// it was. Null depends on the type: it empties strings, vectors and nullables, leaves a nested
// record alone, and counts as a wrong type for a plain number.
template <class T, class Src>
void Read(const Src& s, T& out, Ctx& ctx) {
    const Kind k = s.kind();
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint32_t>) {
        if (k != Kind::Number) {
            ctx.Issue("has type " + s.typeName() + ", expected " + IntName<T>() + "; the default is kept");
            return;
        }
        Num n = s.num();
        bool fractional = false;
        T v{};
        if (!ToInteger<T>(n, v, fractional)) {
            ctx.Issue("has value " + NumText(n) + ", out of range for " + IntName<T>() + "; the default is kept");
            return;
        }
        if (fractional) ctx.Issue("has value " + NumText(n) + ", not a whole number; read as " + std::to_string(v));
        out = v;
    } else if constexpr (std::is_same_v<T, float>) {
        if (k != Kind::Number) {
            ctx.Issue("has type " + s.typeName() + ", expected double; the default is kept");
            return;
        }
        Num n = s.num();
        double d = n.isInt ? static_cast<double>(n.i) : n.d;
        // A finite double beyond float's range must not reach the cast, which would be undefined.
        // Precision lost within the range is accepted without an issue.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            ctx.Issue("has value " + NumText(n) + ", out of range for float; the default is kept");
            return;
        }
        out = static_cast<float>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (k == Kind::String) {
            out = s.str();
            if (!s.validUtf8()) {
                // Text that is not UTF-8 could not be shown or written as JSON; the bad bytes are
                // replaced, the same way for the game and the save tool.
                out = ReplaceInvalidUtf8(out);
                ctx.Issue("is not valid UTF-8; the invalid bytes are replaced by U+FFFD");
            }
        } else if (k == Kind::Null) out.clear();
        else ctx.Issue("has type " + s.typeName() + ", expected string; the default is kept");
    } else if constexpr (IsVector<T>::value) {
        if (k == Kind::Null) {
            out.clear();
            return;
        }
        if (k != Kind::Array) {
            ctx.Issue("has type " + s.typeName() + ", expected array; the default is kept");
            return;
        }
        // Cleared only once the kind is known to be right: a wrong type keeps the default items,
        // while an array, even an empty one, replaces them all.
        out.clear();
        s.children([&](std::string_view key, const auto& child) {
            PathScope scope(ctx, key);
            // The slot is added before its value is read, so an unreadable item stays as a default
            // and later ones keep their positions: [1, "x", 3] read as int32 gives 1, 0, 3 and one
            // issue.
            Read(child, out.emplace_back(), ctx);
        });
    } else if constexpr (IsNullable<T>::value) {
        using E = typename IsNullable<T>::element;
        if (k == Kind::Null) {
            out.reset();
            return;
        }
        // Tested before a value is built; otherwise a wrong type would turn an empty nullable into
        // one holding a default object.
        if (!Fits<E>(k)) {
            ctx.Issue("has type " + s.typeName() + "; the default is kept");
            return;
        }
        // Starts from a fresh E, so elements missing in the source get E's own defaults and
        // nothing left over from `out`.
        E value{};
        Read(s, value, ctx);
        if constexpr (std::is_same_v<T, std::optional<E>>) out = std::move(value);
        else out = std::make_unique<E>(std::move(value));
    } else if constexpr (Reflected<T>) {
        if (k == Kind::Null) return;
        if (k != Kind::Document) {
            ctx.Issue("has type " + s.typeName() + ", expected document; the defaults are kept");
            return;
        }
        ReadRecord(s, out, ctx);
    } else {
        static_assert(sizeof(T) == 0, "type not used by the save");
    }
}

template <class T, class Src, std::size_t... I>
void ReadFieldAt(std::size_t index, const Src& s, T& rec, Ctx& ctx, std::index_sequence<I...>) {
    ((index == I ? (Read(s, eng::serial::FieldAt<T, I>().Ref(rec), ctx), 0) : 0), ...);
}

// Follows the keys the source has, not the record's field list, so element order does not matter
// and a field without an element keeps its value. A repeated key is read again over the earlier
// result.
template <Reflected T, class Src>
void ReadRecord(const Src& s, T& rec, Ctx& ctx) {
    s.children([&](std::string_view key, const auto& child) {
        int i = eng::serial::FindField<T>(key);
        if (i < 0) return;  // an element the record does not have
        PathScope scope(ctx, key);
        ReadFieldAt(static_cast<std::size_t>(i), child, rec, ctx,
                    std::make_index_sequence<eng::serial::FieldCount<T>()>{});
    });
}

// ---- writing ----------------------------------------------------------------------------------

struct BsonOut {
    BsonWriter w;
    // Serves only the error message below. It needs no scope guard like PathScope, because a throw
    // abandons the whole BsonOut.
    std::vector<std::string> path;

    template <class T>
    void Value(std::string_view key, const T& v) {
        if constexpr (std::is_same_v<T, std::int32_t>) {
            w.Int32(key, v);
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            // The value is stored as a signed int32. 2147483648 would be written as a negative
            // number and refused on reading, so encoding stops here instead of losing it.
            if (v > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
                std::string p;
                for (auto& k : path) p += k + ".";
                throw SaveError("save element '" + p + std::string(key) + "' has value " + std::to_string(v) +
                                ", which an int32 element cannot hold");
            }
            w.Int32(key, static_cast<std::int32_t>(v));
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            w.Int64(key, v);
        } else if constexpr (std::is_same_v<T, float>) {
            w.Double(key, static_cast<double>(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
            w.Utf8(key, v);
        } else if constexpr (IsVector<T>::value) {
            w.BeginArray(key);
            path.emplace_back(key);
            for (std::size_t i = 0; i < v.size(); ++i) Value(eng::serial::detail::IndexKey(i), v[i]);
            path.pop_back();
            w.EndArray();
        } else if constexpr (IsNullable<T>::value) {
            // An empty nullable is written as null, not left out: null clears the field on
            // reading, while a missing element would leave the default in place.
            if (v) Value(key, *v);
            else w.Null(key);
        } else if constexpr (Reflected<T>) {
            w.BeginDocument(key);
            path.emplace_back(key);
            Fields(v);
            path.pop_back();
            w.EndDocument();
        } else {
            static_assert(sizeof(T) == 0, "type not used by the save");
        }
    }
    template <Reflected T>
    void Fields(const T& rec) {
        eng::serial::ForEachField<T>([&](const auto& d) { Value(d.name, d.Get(rec)); });
    }
};

template <class T>
Json ToJson(const T& v) {
    if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int64_t>) {
        return Json(v);
    } else if constexpr (std::is_same_v<T, float>) {
        // Widening is exact, so the float reads back unchanged, though the text looks longer: 0.1f
        // appears as 0.10000000149011612.
        return Json(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Json(v);
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(ToJson(e));
        return a;
    } else if constexpr (IsNullable<T>::value) {
        return v ? ToJson(*v) : Json(nullptr);
    } else if constexpr (Reflected<T>) {
        Json o = Json::object();
        eng::serial::ForEachField<T>([&](const auto& d) { o[std::string(d.name)] = ToJson(d.Get(v)); });
        return o;
    } else {
        static_assert(sizeof(T) == 0, "type not used by the save");
    }
}

} // namespace

namespace {

// The integrity check of a container: the MD5 of the bytes of every element before it, as a
// string element that ends the document. It makes one flipped bit anywhere in the account, keys
// included, a damaged file instead of a smaller account.
constexpr std::string_view kCheckKey = "dataCheck";

// `end` is the offset where the check element starts. The first 4 bytes, the document length, stay
// out of the hash because AppendCheck rewrites them afterwards.
std::string CheckOf(std::span<const std::uint8_t> doc, std::size_t end) {
    return FileStore::CalculateMD5Hash(std::string_view(reinterpret_cast<const char*>(doc.data()) + 4, end - 4));
}

// Stores the lowest byte first, as BSON requires, whatever the machine's byte order: 258 becomes
// 02 01 00 00.
void PutInt32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Appends the check element to a finished document.
void AppendCheck(std::vector<std::uint8_t>& doc) {
    // Must run before the closing 0 is removed. Size - 1 is the offset of that 0, which is where
    // the check's type byte will stand, so writer and verifier hash the same range.
    const std::string check = CheckOf(doc, doc.size() - 1);
    doc.pop_back();  // the document's closing 0
    doc.push_back(static_cast<std::uint8_t>(BsonType::String));
    doc.insert(doc.end(), kCheckKey.begin(), kCheckKey.end());
    doc.push_back(0);
    const std::size_t len = doc.size();
    doc.resize(len + 4);
    // A BSON string length counts the text's closing 0, hence the + 1, but not its own 4 bytes.
    PutInt32(doc.data() + len, static_cast<std::uint32_t>(check.size() + 1));
    doc.insert(doc.end(), check.begin(), check.end());
    doc.push_back(0);
    // This 0 closes the document; the one before it closed the string.
    doc.push_back(0);
    // Comes last because the stored length covers the whole document, the new element included.
    PutInt32(doc.data(), static_cast<std::uint32_t>(doc.size()));
}

// Verifies the root of a container before anything in it is trusted. A container with a check
// must match it; one without (written before saves had it) may hold only the two elements of the
// container, so a damaged key is never skipped in silence.
void VerifyContainer(std::span<const std::uint8_t> bytes) {
    BsonCursor c = BsonCursor::Open(bytes);
    bool checked = false;
    while (c.Next()) {
        const std::string_view key = c.Key();
        // The hash does not cover what comes after it, so any later element is refused, a second
        // check included.
        if (checked) throw DecodeError("", std::string(key), "follows the integrity check");
        if (key == kCheckKey) {
            // The type is tested first, so Utf8 is called only on a string element.
            if (c.Type() != BsonType::String || c.Utf8() != CheckOf(bytes, c.Offset()))
                throw DecodeError("", "", "fails its integrity check (the bytes changed after they were written)");
            checked = true;
        } else if (key != "dataName" && key != "data") {
            throw DecodeError("", std::string(key), "is not an element of the save container");
        }
    }
}

} // namespace

std::vector<std::uint8_t> EncodeSave(const SaveData& save) {
    BsonOut out;
    out.Fields(save);
    std::vector<std::uint8_t> bytes = out.w.Finish();
    AppendCheck(bytes);
    return bytes;
}

// Writes the container directly from a user, without building a SaveData around it. The two keys
// must stay the ones VerifyContainer accepts. A null user gives a container whose `data` is null.
std::vector<std::uint8_t> EncodeContainer(const Server::User* user) {
    BsonOut out;
    out.Value("dataName", std::string(kSaveName));
    if (user) out.Value("data", *user);
    else out.w.Null("data");
    std::vector<std::uint8_t> bytes = out.w.Finish();
    AppendCheck(bytes);
    return bytes;
}

// Verifies with one cursor and reads with a second, since the first is used up. A damaged
// container throws; an intact one with unfit values still returns, with defaults in their place
// and the reasons in `issues`.
SaveData DecodeSave(std::span<const std::uint8_t> bytes, std::vector<std::string>* issues) {
    VerifyContainer(bytes);
    SaveData save;
    save.dataName.reset();  // a container without a name is not a save
    Ctx ctx;
    ctx.issues = issues;
    BsonCursor c = BsonCursor::Open(bytes);
    ReadRecord(RootSrc{c}, save, ctx);
    return save;
}

Json SaveToJson(const SaveData& save) { return ToJson(save); }

SaveData SaveFromJson(const Json& json, std::vector<std::string>* issues) {
    // A JSON null or array has no named fields and would otherwise pass as a save made of
    // defaults.
    if (!json.is_object()) throw DecodeError("", "", "is not a JSON object");
    SaveData save;
    save.dataName.reset();
    Ctx ctx;
    ctx.issues = issues;
    ReadRecord(JsonSrc{json}, save, ctx);
    return save;
}

namespace {

std::vector<std::uint8_t> UserBytes(const Server::User& u) {
    BsonOut out;
    out.Fields(u);
    return out.w.Finish();
}

} // namespace

// Copies by encoding and reading back, so only reflected fields are carried over. Encoding can
// throw SaveError, as for a save.
std::unique_ptr<Server::User> CloneUser(const Server::User& user) {
    auto copy = std::make_unique<Server::User>();
    std::vector<std::uint8_t> bytes = UserBytes(user);
    BsonCursor c = BsonCursor::Open(bytes);
    Ctx ctx;
    ReadRecord(RootSrc{c}, *copy, ctx);
    return copy;
}

// Equality is that of the encoded bytes: item order counts, an empty nullable differs from one
// holding a default, and 0.0 differs from -0.0.
bool SameUser(const Server::User& a, const Server::User& b) { return UserBytes(a) == UserBytes(b); }

} // namespace wg
