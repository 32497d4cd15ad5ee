#include "notation/PaksonParser.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wg::notation {

const PValue* PObject::Find(std::string_view name) const {
    for (const auto& [k, v] : pairs)
        if (k == name) return &v;
    return nullptr;
}

std::string_view PValue::KindName() const {
    static constexpr std::string_view kNames[] = {"null",    "bool",   "byte",    "int16",    "uint16", "int32",
                                                  "uint32",  "int64",  "uint64",  "float",    "double", "decimal",
                                                  "guid",    "date-time", "string", "byte array", "array", "object"};
    return kNames[v.index()];
}

void PaksonParser::Fail(const std::string& message) const { throw PaksonError(message); }

std::span<const std::uint8_t> PaksonParser::Take(std::size_t n, const char* what) {
    if (n > json.size() - index)
        Fail(std::string("document is cut short at index = ") + std::to_string(index) + ": " + what + " needs " +
             std::to_string(n) + " bytes, " + std::to_string(json.size() - index) + " left");
    auto out = json.subspan(index, n);
    index += n;
    return out;
}

template <class N>
N PaksonParser::Read(const char* what) {
    auto b = Take(sizeof(N), what);
    N out{};
    std::memcpy(&out, b.data(), sizeof(N));
    if constexpr (std::endian::native == std::endian::big) {
        auto* p = reinterpret_cast<std::uint8_t*>(&out);
        for (std::size_t i = 0; i < sizeof(N) / 2; ++i) std::swap(p[i], p[sizeof(N) - 1 - i]);
    }
    return out;
}

std::uint8_t PaksonParser::Token() {
    if (index >= json.size()) Fail("document is cut short at index = " + std::to_string(index) + ": a token is missing");
    return json[index++];
}

void PaksonParser::Enter() {
    if (++depth_ > maxDepth_)
        Fail("Serializer encountered maximum depth of " + std::to_string(maxDepth_) + " at index = " + std::to_string(index));
}

std::string PaksonParser::Utf16ToUtf8(std::span<const std::uint8_t> b, std::size_t at) {
    if (b.size() % 2) Fail("odd byte count " + std::to_string(b.size()) + " of a UTF-16 string at index = " + std::to_string(at));
    std::string out;
    out.reserve(b.size() / 2);
    auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(b[2 * i] | (b[2 * i + 1] << 8)); };
    const std::size_t n = b.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            Fail("unpaired UTF-16 surrogate in the string at index = " + std::to_string(at));
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

PValue PaksonParser::Decode() {
    index = 0;
    depth_ = 0;
    Break brk = Break::None;
    PValue v = ParseValue(brk);
    if (brk != Break::None) Fail("Unrecognized token at index = " + std::to_string(index));
    if (index != json.size())
        Fail("document has " + std::to_string(json.size() - index) + " bytes after its value at index = " + std::to_string(index));
    return v;
}

PValue PaksonParser::ParseValue(Break& brk) {
    brk = Break::None;
    const std::uint8_t t = Token();
    switch (static_cast<TOKENS>(t)) {
    case TOKENS::DOC_START: return ParseObject();
    case TOKENS::ARRAY_START: return ParseArray();
    case TOKENS::STRING: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a string length");
        if (n < 0) Fail("negative string length " + std::to_string(n) + " at index = " + std::to_string(at));
        auto b = Take(static_cast<std::size_t>(n), "a string");
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case TOKENS::UNICODE_STRING: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a string length");
        if (n < 0) Fail("negative string length " + std::to_string(n) + " at index = " + std::to_string(at));
        return Utf16ToUtf8(Take(static_cast<std::size_t>(n), "a string"), at);
    }
    case TOKENS::BYTEARRAY: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a byte array length");
        if (n < 0) Fail("negative byte array length " + std::to_string(n) + " at index = " + std::to_string(at));
        auto b = Take(static_cast<std::size_t>(n), "a byte array");
        return PBytes(b.begin(), b.end());
    }
    case TOKENS::NULL_: return PValue{};
    case TOKENS::TRUE_: return true;
    case TOKENS::FALSE_: return false;
    case TOKENS::BYTE: return Read<std::uint8_t>("a byte");
    case TOKENS::INT: return Read<std::int32_t>("an int32");
    case TOKENS::UINT: return Read<std::uint32_t>("a uint32");
    case TOKENS::LONG: return Read<std::int64_t>("an int64");
    case TOKENS::ULONG: return Read<std::uint64_t>("a uint64");
    case TOKENS::SHORT: return Read<std::int16_t>("an int16");
    case TOKENS::USHORT: return Read<std::uint16_t>("a uint16");
    case TOKENS::DOUBLE: return Read<double>("a double");
    case TOKENS::FLOAT: return Read<float>("a float");
    case TOKENS::CHAR: return Read<std::int16_t>("a char");
    case TOKENS::DATETIME: return PDateTime{Read<std::int64_t>("a date-time")};
    case TOKENS::DECIMAL: {
        PDecimal d;
        d.lo = Read<std::int32_t>("a decimal");
        d.mid = Read<std::int32_t>("a decimal");
        d.hi = Read<std::int32_t>("a decimal");
        d.flags = Read<std::int32_t>("a decimal");
        return d;
    }
    case TOKENS::GUID: {
        PGuid g;
        auto b = Take(16, "a guid");
        std::memcpy(g.bytes, b.data(), 16);
        return g;
    }
    case TOKENS::DOC_END: brk = Break::DocEnd; return PValue{};
    case TOKENS::ARRAY_END: brk = Break::ArrayEnd; return PValue{};
    case TOKENS::COMMA: brk = Break::Comma; return PValue{};
    default: break;
    }
    Fail("Unrecognized token at index = " + std::to_string(index));
}

void PaksonParser::CheckUnique(const PObject& obj, const std::vector<std::size_t>& starts) const {
    const auto& pairs = obj.pairs;
    auto fail = [&](std::size_t later) {
        Fail("duplicate name '" + pairs[later].first + "' at index = " + std::to_string(starts[later]));
    };
    if (pairs.size() <= 8) {
        for (std::size_t i = 1; i < pairs.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (pairs[i].first == pairs[j].first) fail(i);
        return;
    }
    // Sorted hashes of the names; only equal hashes compare the names themselves.
    std::vector<std::pair<std::uint64_t, std::size_t>> hashes;
    hashes.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::uint64_t h = 1469598103934665603ull;
        for (char c : pairs[i].first) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        hashes.emplace_back(h, i);
    }
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].first != hashes[i - 1].first) continue;
        // Names of one hash: report the later of any equal pair.
        std::size_t end = i;
        while (end < hashes.size() && hashes[end].first == hashes[i].first) ++end;
        for (std::size_t a = i - 1; a < end; ++a)
            for (std::size_t b = a + 1; b < end; ++b)
                if (pairs[hashes[a].second].first == pairs[hashes[b].second].first)
                    fail(std::max(hashes[a].second, hashes[b].second));
        i = end - 1;
    }
}

PValue PaksonParser::ParseObject() {
    Enter();
    auto obj = std::make_unique<PObject>();
    std::vector<std::size_t> starts;  // where each name was read, for the duplicate message
    for (;;) {
        const std::uint8_t t = Token();
        if (t == static_cast<std::uint8_t>(TOKENS::DOC_END)) break;
        if (t == static_cast<std::uint8_t>(TOKENS::COMMA)) continue;
        if (t != static_cast<std::uint8_t>(TOKENS::NAME)) Fail("excpecting a name field at index = " + std::to_string(index - 1));
        const std::size_t at = index;
        const std::uint8_t n = Read<std::uint8_t>("a name length");
        auto b = Take(n, "a name");
        std::string name(reinterpret_cast<const char*>(b.data()), b.size());
        if (Token() != static_cast<std::uint8_t>(TOKENS::COLON)) Fail("expecting a colon at index = " + std::to_string(index - 1));
        Break brk = Break::None;
        PValue v = ParseValue(brk);
        if (brk == Break::DocEnd) break;
        // A break other than the object's own end inside a pair is a garbled document.
        if (brk != Break::None) Fail("Unrecognized token at index = " + std::to_string(index));
        obj->pairs.emplace_back(std::move(name), std::move(v));
        starts.push_back(at);
    }
    CheckUnique(*obj, starts);
    --depth_;
    return PValue(std::move(obj));
}

PValue PaksonParser::ParseArray() {
    Enter();
    PArray out;
    for (;;) {
        Break brk = Break::None;
        PValue v = ParseValue(brk);
        if (brk == Break::ArrayEnd) break;
        if (brk == Break::Comma) continue;
        if (brk == Break::DocEnd) Fail("Unrecognized token at index = " + std::to_string(index));
        out.push_back(std::move(v));
    }
    --depth_;
    return PValue(std::move(out));
}

} // namespace wg::notation
