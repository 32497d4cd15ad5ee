/*
 * Reads a binary document in which a one-byte token announces each value, and does so in two ways.
 * Decode builds a tree of PValue through ParseValue, ParseObject and ParseArray; Check walks the
 * same grammar through CheckValue, CheckObject and CheckArray, builds no tree and notes in a
 * PaksonIndex where certain named values start. Both share the cursor index and the nesting count
 * depth_ and reset them on entry, so one parser can run them one after the other but not at once.
 * End and comma tokens travel back to the caller through a Break argument, and a malformed
 * document ends in a PaksonError thrown by Fail. A change to the grammar or to a message has to be
 * made in both walks to keep them alike.
 */
#include "notation/PaksonParser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace wg::notation {

// Scans the pairs in document order and returns the first match, or nullptr when the name is
// absent. The pointer leads into pairs, so adding or removing pairs can invalidate it.
const PValue* PObject::Find(std::string_view name) const {
    for (const auto& [k, v] : pairs)
        if (k == name) return &v;
    return nullptr;
}

std::string_view PValue::KindName() const {
    // The position in this list is the variant's index, so the names must stand in the same order
    // as the alternatives of v. A new or moved alternative needs the same change here.
    static constexpr std::string_view kNames[] = {"null",    "bool",   "byte",    "int16",    "uint16", "int32",
                                                  "uint32",  "int64",  "uint64",  "float",    "double", "decimal",
                                                  "guid",    "date-time", "string", "byte array", "array", "object"};
    return kNames[v.index()];
}

// Throws unconditionally, so the code after a guarded call to it can rely on the condition that
// was tested.
void PaksonParser::Fail(const std::string& message) const { throw PaksonError(message); }

void PaksonParser::FailShort(std::size_t n, const char* what) const {
    Fail(std::string("document is cut short at index = ") + std::to_string(index) + ": " + what + " needs " +
         std::to_string(n) + " bytes, " + std::to_string(json.size() - index) + " left");
}

// Returns a view into the document, not a copy, and moves the cursor past it. Nothing moves when
// too few bytes are left.
inline std::span<const std::uint8_t> PaksonParser::Take(std::size_t n, const char* what) {
    // The subtraction cannot wrap as long as index never passes json.size(), which every advance
    // of the cursor must keep true. Comparing with what is left also avoids index + n, which could
    // overflow for a huge n.
    if (n > json.size() - index) [[unlikely]]
        FailShort(n, what);
    auto out = json.subspan(index, n);
    index += n;
    return out;
}

// Numbers are stored with the low byte first: 2C 01 00 00 reads as the int32 300. The bytes are
// copied with memcpy because a value can start at an unaligned offset.
template <class N>
inline N PaksonParser::Read(const char* what) {
    auto b = Take(sizeof(N), what);
    N out{};
    std::memcpy(&out, b.data(), sizeof(N));
    // On a big-endian machine the copied bytes are in the wrong order and are mirrored in place; a
    // one-byte type does no swaps.
    if constexpr (std::endian::native == std::endian::big) {
        auto* p = reinterpret_cast<std::uint8_t*>(&out);
        for (std::size_t i = 0; i < sizeof(N) / 2; ++i) std::swap(p[i], p[sizeof(N) - 1 - i]);
    }
    return out;
}

// The cursor ends up behind the token, so a caller that wants to report the token's own position
// uses index - 1.
inline std::uint8_t PaksonParser::Token() {
    if (index >= json.size()) [[unlikely]]
        Fail("document is cut short at index = " + std::to_string(index) + ": a token is missing");
    return json[index++];
}

// Counts objects and arrays alike: with maxDepth_ 2, a third container inside two others fails.
// This bounds the recursion. Each successful Enter is paired with a --depth_ at the container's
// end; a throw skips that, which is why Decode and Check start again from 0.
void PaksonParser::Enter() {
    if (++depth_ > maxDepth_)
        Fail("Serializer encountered maximum depth of " + std::to_string(maxDepth_) + " at index = " + std::to_string(index));
}

// Converts little-endian UTF-16 and rejects what is not well formed. The argument at is the offset
// of the string's length field and serves only the messages.
std::string PaksonParser::Utf16ToUtf8(std::span<const std::uint8_t> b, std::size_t at) {
    if (b.size() % 2) Fail("odd byte count " + std::to_string(b.size()) + " of a UTF-16 string at index = " + std::to_string(at));
    std::string out;
    // One byte for each unit is exact for ASCII text; other text makes the string grow.
    out.reserve(b.size() / 2);
    auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(b[2 * i] | (b[2 * i + 1] << 8)); };
    const std::size_t n = b.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t c = unit(i);
        // A high surrogate counts only with a low one right after it; the test i + 1 < n comes
        // first so that unit does not read past the end.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Each half carries ten bits above 0x10000. D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600, which is written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Reached by a low surrogate on its own and by a high one that ends the text or is
            // followed by anything but a low one.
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

// Reads exactly one value. A lone end or comma token at the top level is an error, and so are
// bytes left over after the value.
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

// Returns the next value, or sets brk when the token was an end or a comma. The PValue is then an
// empty one that looks just like a real null, so callers must look at brk before they use it.
PValue PaksonParser::ParseValue(Break& brk) {
    brk = Break::None;
    const std::uint8_t t = Token();
    switch (static_cast<TOKENS>(t)) {
    case TOKENS::DOC_START: return ParseObject();
    case TOKENS::ARRAY_START: return ParseArray();
    case TOKENS::STRING: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a string length");
        // Must come before the cast to size_t, which would turn -1 into an enormous count and lead
        // to a misleading message about missing bytes.
        if (n < 0) Fail("negative string length " + std::to_string(n) + " at index = " + std::to_string(at));
        auto b = Take(static_cast<std::size_t>(n), "a string");
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case TOKENS::UNICODE_STRING: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a string length");
        if (n < 0) Fail("negative string length " + std::to_string(n) + " at index = " + std::to_string(at));
        // The length counts bytes, not UTF-16 units, so a text of three units has length 6.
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
    // A char arrives as an int16, the same type as SHORT gives, so the tree does not tell the two
    // apart.
    case TOKENS::CHAR: return Read<std::int16_t>("a char");
    case TOKENS::DATETIME: return PDateTime{Read<std::int64_t>("a date-time")};
    case TOKENS::DECIMAL: {
        // Four separate reads in the order lo, mid, hi, flags, so that each part gets its own byte
        // order handling.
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
        // The sixteen bytes keep their document order; unlike the numbers, they are not swapped on
        // any machine.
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

// starts runs parallel to obj.pairs. The views point at the strings inside the pairs, so the pairs
// must stay untouched until CheckNames is done.
void PaksonParser::CheckUnique(const PObject& obj, const std::vector<std::size_t>& starts) {
    std::vector<std::string_view> names;
    names.reserve(obj.pairs.size());
    for (const auto& [name, value] : obj.pairs) names.emplace_back(name);
    CheckNames(names, starts);
}

// Puts the names into an open-addressing table kept in seen_ between calls, and answers only
// whether some name occurs twice, not which one.
bool PaksonParser::HasDuplicate(const std::vector<std::string_view>& names) {
    // A power of two, so that a mask can replace the modulo, and at least twice the number of
    // names: 9 names get 32 slots. The table is thus at most half full and the probing below
    // always meets an empty slot.
    std::size_t slots = 16;
    while (slots < 2 * names.size()) slots *= 2;
    // Slots of an earlier call count as empty: they carry an older generation.
    if (seen_.size() < slots || ++generation_ == 0) {
        // Also runs when the generation counter wraps to 0, since marks from long ago could
        // otherwise pass for current ones. An already larger table keeps its size.
        seen_.assign(std::max(slots, seen_.size()), Seen{});
        generation_ = 1;
    }
    // Taken from slots, not from seen_.size(): a small object uses only the front of a table that
    // a larger one made grow.
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The name's length and its first and last eight bytes: names are short, and two names
        // that share all of that only cost a comparison.
        const std::string_view name = names[i];
        std::uint64_t head = 0, tail = 0;
        // Shorter names leave the rest of head zero. The length is mixed in below, so that a name
        // and the same name with trailing zero bytes hash differently.
        std::memcpy(&head, name.data(), std::min<std::size_t>(name.size(), 8));
        if (name.size() > 8) std::memcpy(&tail, name.data() + name.size() - 8, 8);
        std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ name.size();
        // The shifts bring the high bits down, because the mask keeps only the low ones.
        h ^= h >> 31;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
        std::size_t at = static_cast<std::size_t>(h) & mask;
        // Linear probing: a slot of this generation holds the position of an earlier name, which
        // is compared in full, so a hash collision only costs a further step.
        for (; seen_[at].generation == generation_; at = (at + 1) & mask)
            if (names[seen_[at].name] == names[i]) return true;
        seen_[at] = {generation_, static_cast<std::uint32_t>(i)};
    }
    return false;
}

// Throws for a repeated name and points at the later occurrence: for a, b, a the message carries
// starts[2].
void PaksonParser::CheckNames(const std::vector<std::string_view>& names, const std::vector<std::size_t>& starts) {
    // Most objects have no duplicate, which a hash set shows at once; the search below finds which
    // name to report.
    if (names.size() > 8 && !HasDuplicate(names)) return;
    auto fail = [&](std::size_t later) {
        Fail("duplicate name '" + std::string(names[later]) + "' at index = " + std::to_string(starts[later]));
    };
    // Up to eight names take at most 28 comparisons, so they need no table, and the first name
    // that repeats an earlier one is reported.
    if (names.size() <= 8) {
        for (std::size_t i = 1; i < names.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (names[i] == names[j]) fail(i);
        return;
    }
    // Sorted hashes of the names; only equal hashes compare the names themselves.
    std::vector<std::pair<std::uint64_t, std::size_t>> hashes;
    hashes.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::uint64_t h = 1469598103934665603ull;
        for (char c : names[i]) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        hashes.emplace_back(h, i);
    }
    // Pairs sort by hash and then by position, so equal hashes end up side by side.
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].first != hashes[i - 1].first) continue;
        // Names of one hash: report the later of any equal pair.
        std::size_t end = i;
        while (end < hashes.size() && hashes[end].first == hashes[i].first) ++end;
        // The run of equal hashes begins at i - 1, the entry that i was compared with.
        for (std::size_t a = i - 1; a < end; ++a)
            for (std::size_t b = a + 1; b < end; ++b)
                if (names[hashes[a].second] == names[hashes[b].second])
                    fail(std::max(hashes[a].second, hashes[b].second));
        // Resumes after the run, in case its names merely shared a hash.
        i = end - 1;
    }
}

// Called with the start token already consumed. Commas between pairs are skipped wherever they
// stand, so they are neither required nor counted.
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
        // A single byte holds the length, so a name has at most 255 bytes; an empty name is
        // accepted.
        const std::uint8_t n = Read<std::uint8_t>("a name length");
        auto b = Take(n, "a name");
        std::string name(reinterpret_cast<const char*>(b.data()), b.size());
        if (Token() != static_cast<std::uint8_t>(TOKENS::COLON)) Fail("expecting a colon at index = " + std::to_string(index - 1));
        Break brk = Break::None;
        PValue v = ParseValue(brk);
        // An end token in the place of a value closes the object, and the name just read is
        // dropped. CheckObject does the same.
        if (brk == Break::DocEnd) break;
        // A break other than the object's own end inside a pair is a garbled document.
        if (brk != Break::None) Fail("Unrecognized token at index = " + std::to_string(index));
        obj->pairs.emplace_back(std::move(name), std::move(v));
        starts.push_back(at);
    }
    // Runs once the object is complete, so an error inside a later value is reported before a
    // duplicate name of this object.
    CheckUnique(*obj, starts);
    --depth_;
    return PValue(std::move(obj));
}

// Elements follow one another until the array's end token; commas are skipped, so an empty array
// and one with stray commas both end normally. An object's end token in here is an error.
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

// ---- the check: Decode's reading without the tree ---------------------------------------------

namespace {

// The payload size of the tokens whose values have a fixed size, kVaries for the others. The
// check steps over such a value at once when its bytes are all there; otherwise (and for every
// other token) it takes the general way, with its messages.
constexpr std::uint8_t kVaries = 0xFF;
// Built at compile time with one entry for each possible byte, so any token byte can index it
// unchecked. End tokens, commas, strings and containers stay at kVaries.
constexpr std::array<std::uint8_t, 256> kFixedPayload = [] {
    std::array<std::uint8_t, 256> a{};
    a.fill(kVaries);
    auto set = [&](TOKENS t, std::uint8_t n) { a[static_cast<std::uint8_t>(t)] = n; };
    set(TOKENS::NULL_, 0);
    set(TOKENS::TRUE_, 0);
    set(TOKENS::FALSE_, 0);
    set(TOKENS::BYTE, 1);
    set(TOKENS::SHORT, 2);
    set(TOKENS::USHORT, 2);
    set(TOKENS::CHAR, 2);
    set(TOKENS::INT, 4);
    set(TOKENS::UINT, 4);
    set(TOKENS::FLOAT, 4);
    set(TOKENS::LONG, 8);
    set(TOKENS::ULONG, 8);
    set(TOKENS::DOUBLE, 8);
    set(TOKENS::DATETIME, 8);
    set(TOKENS::DECIMAL, 16);
    set(TOKENS::GUID, 16);
    return a;
}();

} // namespace

// Moves over token and payload together, or returns false with the cursor unmoved so that
// CheckValue can deal with the same token.
inline bool PaksonParser::StepOverFixed() {
    if (index >= json.size()) return false;
    const std::uint8_t n = kFixedPayload[json[index]];
    // The token itself takes one byte, hence <= and not <: an INT needs five bytes, so with four
    // left this returns false.
    if (n == kVaries || json.size() - index <= n) return false;
    index += 1u + n;
    return true;
}

// Fills idx with the objects that hold a looked-up name, ordered by start. Earlier contents are
// dropped first, and after a throw the list is only partly filled.
void PaksonParser::Check(PaksonIndex& idx) {
    index = 0;
    depth_ = 0;
    index_ = &idx;
    idx.objects.clear();
    Break brk = Break::None;
    CheckValue(brk);
    if (brk != Break::None) Fail("Unrecognized token at index = " + std::to_string(index));
    if (index != json.size())
        Fail("document has " + std::to_string(json.size() - index) + " bytes after its value at index = " + std::to_string(index));
    // An object is listed when its first looked-up name is read, which can come after objects
    // nested in its earlier pairs.
    auto byStart = [](const PaksonIndex::Object& a, const PaksonIndex::Object& b) { return a.start < b.start; };
    if (!std::is_sorted(idx.objects.begin(), idx.objects.end(), byStart)) std::sort(idx.objects.begin(), idx.objects.end(), byStart);
}

// Applies the tests of Utf16ToUtf8, with the same messages, without producing text.
void PaksonParser::CheckUtf16(std::span<const std::uint8_t> b, std::size_t at) {
    if (b.size() % 2) Fail("odd byte count " + std::to_string(b.size()) + " of a UTF-16 string at index = " + std::to_string(at));
    auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(b[2 * i] | (b[2 * i + 1] << 8)); };
    const std::size_t n = b.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = unit(i);
        if (c < 0xD800 || c > 0xDFFF) continue;
        if (c <= 0xDBFF && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) ++i;
        else Fail("unpaired UTF-16 surrogate in the string at index = " + std::to_string(at));
    }
}

// Mirrors ParseValue case by case. The sizes and the names given to Take must match what Read uses
// there, so that a cut document gives the same message in both walks.
void PaksonParser::CheckValue(Break& brk) {
    brk = Break::None;
    const std::uint8_t t = Token();
    switch (static_cast<TOKENS>(t)) {
    case TOKENS::DOC_START: CheckObject(); return;
    case TOKENS::ARRAY_START: CheckArray(); return;
    case TOKENS::STRING: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a string length");
        if (n < 0) Fail("negative string length " + std::to_string(n) + " at index = " + std::to_string(at));
        Take(static_cast<std::size_t>(n), "a string");
        return;
    }
    case TOKENS::UNICODE_STRING: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a string length");
        if (n < 0) Fail("negative string length " + std::to_string(n) + " at index = " + std::to_string(at));
        CheckUtf16(Take(static_cast<std::size_t>(n), "a string"), at);
        return;
    }
    case TOKENS::BYTEARRAY: {
        const std::size_t at = index;
        auto n = Read<std::int32_t>("a byte array length");
        if (n < 0) Fail("negative byte array length " + std::to_string(n) + " at index = " + std::to_string(at));
        Take(static_cast<std::size_t>(n), "a byte array");
        return;
    }
    case TOKENS::NULL_:
    case TOKENS::TRUE_:
    case TOKENS::FALSE_: return;
    case TOKENS::BYTE: Take(1, "a byte"); return;
    case TOKENS::INT: Take(4, "an int32"); return;
    case TOKENS::UINT: Take(4, "a uint32"); return;
    case TOKENS::LONG: Take(8, "an int64"); return;
    case TOKENS::ULONG: Take(8, "a uint64"); return;
    case TOKENS::SHORT: Take(2, "an int16"); return;
    case TOKENS::USHORT: Take(2, "a uint16"); return;
    case TOKENS::DOUBLE: Take(8, "a double"); return;
    case TOKENS::FLOAT: Take(4, "a float"); return;
    case TOKENS::CHAR: Take(2, "a char"); return;
    case TOKENS::DATETIME: Take(8, "a date-time"); return;
    case TOKENS::DECIMAL:
        // Four steps of four bytes rather than one of sixteen, so that a shortage is reported at
        // the same part as in ParseValue.
        for (int i = 0; i < 4; ++i) Take(4, "a decimal");
        return;
    case TOKENS::GUID: Take(16, "a guid"); return;
    case TOKENS::DOC_END: brk = Break::DocEnd; return;
    case TOKENS::ARRAY_END: brk = Break::ArrayEnd; return;
    case TOKENS::COMMA: brk = Break::Comma; return;
    default: break;
    }
    Fail("Unrecognized token at index = " + std::to_string(index));
}

void PaksonParser::CheckObject() {
    // The start token was consumed by CheckValue, so the object begins one byte back.
    const std::size_t start = index - 1;
    Enter();
    // Each nesting depth has its own name list, and arrays count towards the depth too. An object
    // clears what an earlier one at its depth left behind.
    if (open_.size() < static_cast<std::size_t>(depth_)) open_.resize(static_cast<std::size_t>(depth_));
    OpenNames& open = open_[static_cast<std::size_t>(depth_ - 1)];
    open.names.clear();
    open.starts.clear();
    std::size_t listed = PaksonIndex::npos;  // this object's entry in the index, once it has one
    for (;;) {
        const std::uint8_t t = Token();
        if (t == static_cast<std::uint8_t>(TOKENS::DOC_END)) break;
        if (t == static_cast<std::uint8_t>(TOKENS::COMMA)) continue;
        if (t != static_cast<std::uint8_t>(TOKENS::NAME)) Fail("excpecting a name field at index = " + std::to_string(index - 1));
        const std::size_t at = index;
        const std::uint8_t n = Read<std::uint8_t>("a name length");
        auto b = Take(n, "a name");
        const std::string_view name(reinterpret_cast<const char*>(b.data()), b.size());
        if (Token() != static_cast<std::uint8_t>(TOKENS::COLON)) Fail("expecting a colon at index = " + std::to_string(index - 1));
        // Taken before the value is stepped over: the index stores the offset of the value's
        // token, not of its payload.
        const std::size_t valueAt = index;
        if (!StepOverFixed()) {
            Break brk = Break::None;
            CheckValue(brk);
            if (brk == Break::DocEnd) break;
            if (brk != Break::None) Fail("Unrecognized token at index = " + std::to_string(index));
        }
        open.names.push_back(name);
        open.starts.push_back(at);
        // Selects the field of the index entry that belongs to this name and stays null for other
        // names. Testing the length or the first character first spares most names a string
        // comparison.
        std::size_t PaksonIndex::Object::*field = nullptr;
        if (name.size() == 1) {
            if (name[0] == 'k') field = &PaksonIndex::Object::k;
            else if (name[0] == 'v') field = &PaksonIndex::Object::v;
        } else if (!name.empty() && name[0] == '$') {
            if (name == "$type") field = &PaksonIndex::Object::type;
            else if (name == "$types") field = &PaksonIndex::Object::types;
            else if (name == "$i") field = &PaksonIndex::Object::i;
        }
        if (field) {
            // The entry is created at the first looked-up name and remembered by number, because
            // nested objects append to the same list between two pairs of this one.
            if (listed == PaksonIndex::npos) {
                listed = index_->objects.size();
                index_->objects.push_back({});
                index_->objects.back().start = start;
            }
            index_->objects[listed].*field = valueAt;
        }
    }
    CheckNames(open.names, open.starts);
    // One past the end token, so start and end enclose the whole object. An object without a
    // looked-up name has no entry.
    if (listed != PaksonIndex::npos) index_->objects[listed].end = index;
    --depth_;
}

// Steps over commas and fixed-size elements right here; strings, containers and end tokens, as
// well as values cut short, go through CheckValue.
void PaksonParser::CheckArray() {
    Enter();
    for (;;) {
        if (index < json.size() && json[index] == static_cast<std::uint8_t>(TOKENS::COMMA)) {
            ++index;
            continue;
        }
        if (StepOverFixed()) continue;
        Break brk = Break::None;
        CheckValue(brk);
        if (brk == Break::ArrayEnd) break;
        if (brk == Break::Comma) continue;
        if (brk == Break::DocEnd) Fail("Unrecognized token at index = " + std::to_string(index));
    }
    --depth_;
}

// Appends to out without testing the text: b has to be well formed in the sense of CheckUtf16. It
// must not view out's own buffer, which the resize can move.
void AppendUtf16AsUtf8(std::string& out, std::span<const std::uint8_t> b) {
    const std::size_t n = b.size() / 2;
    auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(b[2 * i] | (b[2 * i + 1] << 8)); };
    // The UTF-8 length first, so that the text is written in place in one go. A surrogate pair
    // (two units) becomes four bytes, two of three each.
    std::size_t length = 0;
    // This count must agree with what the second loop writes. For units 0041, 20AC, D83D, DE00 it
    // is 1 + 3 + 2 + 2 = 8 bytes.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = unit(i);
        length += c < 0x80 ? 1 : c < 0x800 ? 2 : c >= 0xD800 && c <= 0xDFFF ? 2 : 3;
    }
    const std::size_t old = out.size();
    out.resize(old + length);
    // Fetched after the resize, since that may have moved the buffer.
    char* w = out.data() + old;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = unit(i);
        if (c < 0x80) {
            *w++ = static_cast<char>(c);
            continue;
        }
        std::uint32_t cp = c;
        // Takes the next unit as the low half without looking at it, which is where the
        // well-formed input is needed.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            cp = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        }
        if (cp < 0x800) {
            *w++ = static_cast<char>(0xC0 | (cp >> 6));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *w++ = static_cast<char>(0xE0 | (cp >> 12));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *w++ = static_cast<char>(0xF0 | (cp >> 18));
            *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

} // namespace wg::notation
