#pragma once
// The binary object notation: its tokens, its options and the plain value tree its parser makes.
//
// A document is one value: a one-byte token followed by a fixed-size or length-prefixed payload.
// Objects are DOC_START, NAME COLON value pairs separated by COMMA, DOC_END; arrays are
// ARRAY_START, values separated by COMMA, ARRAY_END. Every number is little-endian.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wg::notation {

enum class TOKENS : std::uint8_t {
    DOC_START = 1,
    DOC_END = 2,
    ARRAY_START = 3,
    ARRAY_END = 4,
    COLON = 5,
    COMMA = 6,
    NAME = 7,
    STRING = 8,
    BYTE = 9,
    INT = 10,
    UINT = 11,
    LONG = 12,
    ULONG = 13,
    SHORT = 14,
    USHORT = 15,
    DATETIME = 16,
    GUID = 17,
    DOUBLE = 18,
    FLOAT = 19,
    DECIMAL = 20,
    CHAR = 21,
    BYTEARRAY = 22,
    NULL_ = 23,
    TRUE_ = 24,
    FALSE_ = 25,
    UNICODE_STRING = 26,
};

// Options of the writer and the reader.
struct PaksonParameters {
    // Objects without a resolvable type: forces ShowReadOnlyProperties and switches off
    // UseExtensions and UsingGlobalTypes.
    bool EnableAnonymousTypes = false;
    // Reader: create objects without running their constructor. Records are always made by their
    // default constructor here (their cells must be allocated), so this has no effect.
    bool ParametricConstructorOverride = false;
    // Write members whose value is null (an empty optional or pointer).
    bool SerializeNulls = false;
    // Deepest allowed nesting of objects (writing) and of objects and arrays (reading).
    std::int16_t SerializerMaxDepth = 20;
    // Every record member is a readable and writable property; kept for the option set.
    bool ShowReadOnlyProperties = false;
    // Write "$type" annotations.
    bool UseExtensions = true;
    bool UseOptimizedDatasetSchema = true;
    // Strings as UNICODE_STRING (UTF-16) instead of STRING (UTF-8).
    bool UseUnicodeStrings = true;
    bool UseUTCDateTime = false;
    // Write the type names once in "$types" and refer to them by number.
    bool UsingGlobalTypes = true;

    // UseExtensions false forces UsingGlobalTypes false; EnableAnonymousTypes forces
    // ShowReadOnlyProperties true.
    void FixValues() {
        if (!UseExtensions) UsingGlobalTypes = false;
        if (EnableAnonymousTypes) ShowReadOnlyProperties = true;
    }
};

// Every failure of the writer, the parser and the binding. The message is the whole text.
class PaksonError : public std::runtime_error {
public:
    explicit PaksonError(const std::string& message) : std::runtime_error(message) {}
};

struct PValue;

// An object: its pairs in document order (names are unique).
struct PObject {
    std::vector<std::pair<std::string, PValue>> pairs;
    const PValue* Find(std::string_view name) const;
};
using PArray = std::vector<PValue>;

// The 96-bit decimal as written: low, middle, high, flags.
struct PDecimal {
    std::int32_t lo = 0, mid = 0, hi = 0, flags = 0;
    bool operator==(const PDecimal&) const = default;
};
struct PGuid {
    std::uint8_t bytes[16]{};
    bool operator==(const PGuid&) const = default;
};
struct PDateTime {
    std::int64_t ticks = 0;
    bool operator==(const PDateTime&) const = default;
};
using PBytes = std::vector<std::uint8_t>;

// One parsed value. A CHAR reads as its int16 code unit.
struct PValue {
    using Variant = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                                 std::uint32_t, std::int64_t, std::uint64_t, float, double, PDecimal, PGuid, PDateTime,
                                 std::string, PBytes, PArray, std::unique_ptr<PObject>>;
    Variant v;

    PValue() = default;
    template <class X>
        requires(!std::is_same_v<std::remove_cvref_t<X>, PValue>)
    PValue(X&& x) : v(std::forward<X>(x)) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(v); }
    const PObject* Object() const {
        auto* p = std::get_if<std::unique_ptr<PObject>>(&v);
        return p ? p->get() : nullptr;
    }
    const PArray* Array() const { return std::get_if<PArray>(&v); }
    const std::string* String() const { return std::get_if<std::string>(&v); }
    // The value's kind for messages ("int32", "object", ...).
    std::string_view KindName() const;
};

} // namespace wg::notation
