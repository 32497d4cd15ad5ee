/*
 * Writes strings in the binary notation and reads values back out of a byte document. Start must
 * come first: it has the parser check and index the whole document, and the readers then move pos_
 * forward through it token by token. Skip and Scalar rely on PayloadSize to know how far each
 * token reaches. Looked keeps a second cursor, hint_, into the index of objects, and the helpers
 * in pdetail turn values into text.
 */
#include "notation/Pakson.h"

#include <algorithm>

namespace wg::notation {

// Both forms are a token byte, a 32-bit length and the payload. Without Unicode strings the bytes
// are copied as they are, with no check that they are valid UTF-8.
void PaksonSerializer::WriteStringTo(std::vector<std::uint8_t>& out, std::string_view s) const {
    if (!_params.UseUnicodeStrings) {
        out.push_back(static_cast<std::uint8_t>(TOKENS::STRING));
        PutInt32(out, static_cast<std::int32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return;
    }
    // UTF-8 to UTF-16LE; a malformed sequence becomes U+FFFD.
    std::vector<std::uint8_t> units;
    // Two bytes for each input byte are always enough: one byte gives at most one unit, and a
    // four-byte sequence gives two units, which are four bytes.
    units.reserve(s.size() * 2);
    auto unit = [&](std::uint32_t u) {
        units.push_back(static_cast<std::uint8_t>(u & 0xFF));
        units.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // These defaults stand unless a full sequence is accepted below, so a bad byte gives one
        // U+FFFD and reading goes on at the very next byte.
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else {
            // Bytes 0x80 to 0xC1 cannot start a sequence and give 0. Bytes from 0xF5 up come out
            // as 3 here and are turned away by the test on the next line.
            std::size_t need = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
            if (need && c < 0xF5 && i + need <= s.size()) {
                // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths
                // 2, 3 and 4. E2 82 AC starts with 0x02, becomes 0x82 and then 0x20AC.
                std::uint32_t v = c & (0xFF >> (need + 1));
                bool ok = true;
                for (std::size_t k = 1; k < need; ++k) {
                    const auto cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc & 0xC0) != 0x80) ok = false;
                    v = (v << 6) | (cc & 0x3F);
                }
                // The smallest value that needs this length; anything below it is an overlong
                // form. E0 80 80 decodes to 0, which is under 0x800, and is refused, as are
                // surrogates and values above 0x10FFFF.
                const std::uint32_t min = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
                if (ok && v >= min && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give 0xD83D and lower bits 0x200 give 0xDE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += len;
    }
    out.push_back(static_cast<std::uint8_t>(TOKENS::UNICODE_STRING));
    // The length counts bytes, not UTF-16 units, and stands before the text, which is why the
    // units are gathered in a buffer first.
    PutInt32(out, static_cast<std::int32_t>(units.size()));
    out.insert(out.end(), units.begin(), units.end());
}

// ---- the binding's reading of checked bytes -----------------------------------------------------

void deserializer::Start(std::span<const std::uint8_t> bytes) {
    // The check fills index_ and runs before the other state is reset, so the readers can count on
    // a document that passed it. doc_ is only a view: the caller's bytes must stay alive as long
    // as values are read.
    PaksonParser(bytes, _params.UseUTCDateTime, _params.SerializerMaxDepth).Check(index_);
    doc_ = bytes;
    pos_ = 0;
    hint_ = 0;
    records_.clear();
    depth_ = 0;
}

void deserializer::Overrun() const {
    // The check has read the whole document, so the binding never runs past it; kept as a guard.
    throw PaksonError("document is cut short at index = " + std::to_string(pos_));
}

namespace {

template <class N>
N NumberAt(std::span<const std::uint8_t> doc, std::size_t at) {
    if (at + sizeof(N) > doc.size()) throw PaksonError("document is cut short at index = " + std::to_string(at));
    N out{};
    // The number may lie at any offset, so it is copied rather than read through a cast pointer.
    // The document is little-endian; a big-endian machine reverses the bytes.
    std::memcpy(&out, doc.data() + at, sizeof(N));
    if constexpr (std::endian::native == std::endian::big) {
        auto* p = reinterpret_cast<std::uint8_t*>(&out);
        for (std::size_t i = 0; i < sizeof(N) / 2; ++i) std::swap(p[i], p[sizeof(N) - 1 - i]);
    }
    return out;
}

// The payload size of a scalar token at `at` (its token byte not counted).
std::size_t PayloadSize(std::span<const std::uint8_t> doc, std::size_t at, std::uint8_t t) {
    switch (static_cast<TOKENS>(t)) {
    case TOKENS::STRING:
    case TOKENS::UNICODE_STRING:
    case TOKENS::BYTEARRAY: return 4 + static_cast<std::size_t>(NumberAt<std::int32_t>(doc, at));
    case TOKENS::NAME: return 1 + static_cast<std::size_t>(NumberAt<std::uint8_t>(doc, at));
    case TOKENS::BYTE: return 1;
    case TOKENS::SHORT:
    case TOKENS::USHORT:
    case TOKENS::CHAR: return 2;
    case TOKENS::INT:
    case TOKENS::UINT:
    case TOKENS::FLOAT: return 4;
    case TOKENS::LONG:
    case TOKENS::ULONG:
    case TOKENS::DOUBLE:
    case TOKENS::DATETIME: return 8;
    case TOKENS::DECIMAL:
    case TOKENS::GUID: return 16;
    default: return 0;
    }
}

} // namespace

// Reads one value and leaves pos_ behind it. An object or array found here is passed over whole
// and returned as an empty one, so the reader stays in step with the document.
PValue deserializer::Scalar() {
    const std::size_t at = pos_;
    const std::uint8_t t = Next();
    switch (static_cast<TOKENS>(t)) {
    case TOKENS::DOC_START:
        pos_ = at;
        Skip();
        return PValue(std::unique_ptr<PObject>{});
    case TOKENS::ARRAY_START:
        pos_ = at;
        Skip();
        return PValue(PArray{});
    case TOKENS::STRING:
    case TOKENS::UNICODE_STRING:
    case TOKENS::BYTEARRAY: {
        const auto n = static_cast<std::size_t>(NumberAt<std::int32_t>(doc_, pos_));
        if (pos_ + 4 + n > doc_.size()) Overrun();
        const auto b = doc_.subspan(pos_ + 4, n);
        pos_ += 4 + n;
        if (t == static_cast<std::uint8_t>(TOKENS::BYTEARRAY)) return PBytes(b.begin(), b.end());
        if (t == static_cast<std::uint8_t>(TOKENS::STRING)) return std::string(reinterpret_cast<const char*>(b.data()), b.size());
        std::string s;
        // Half the byte count is exact for ASCII text; other characters may make the string grow.
        s.reserve(n / 2);
        AppendUtf16AsUtf8(s, b);
        return s;
    }
    case TOKENS::NULL_: return PValue{};
    case TOKENS::TRUE_: return true;
    case TOKENS::FALSE_: return false;
    default: break;
    }
    // pos_ moves past the payload first, so the reads below use `at + 1`, the byte after the
    // token. An INT at 10 leaves pos_ at 15 and is read from 11.
    pos_ += PayloadSize(doc_, pos_, t);
    switch (static_cast<TOKENS>(t)) {
    case TOKENS::BYTE: return NumberAt<std::uint8_t>(doc_, at + 1);
    case TOKENS::INT: return NumberAt<std::int32_t>(doc_, at + 1);
    case TOKENS::UINT: return NumberAt<std::uint32_t>(doc_, at + 1);
    case TOKENS::LONG: return NumberAt<std::int64_t>(doc_, at + 1);
    case TOKENS::ULONG: return NumberAt<std::uint64_t>(doc_, at + 1);
    case TOKENS::SHORT:
    // A CHAR comes back as a 16-bit number, not as text.
    case TOKENS::CHAR: return NumberAt<std::int16_t>(doc_, at + 1);
    case TOKENS::USHORT: return NumberAt<std::uint16_t>(doc_, at + 1);
    case TOKENS::DOUBLE: return NumberAt<double>(doc_, at + 1);
    case TOKENS::FLOAT: return NumberAt<float>(doc_, at + 1);
    case TOKENS::DATETIME: return PDateTime{NumberAt<std::int64_t>(doc_, at + 1)};
    case TOKENS::DECIMAL: {
        PDecimal d;
        // Four 32-bit parts follow the token in the order lo, mid, hi, flags.
        d.lo = NumberAt<std::int32_t>(doc_, at + 1);
        d.mid = NumberAt<std::int32_t>(doc_, at + 5);
        d.hi = NumberAt<std::int32_t>(doc_, at + 9);
        d.flags = NumberAt<std::int32_t>(doc_, at + 13);
        return d;
    }
    case TOKENS::GUID: {
        PGuid g;
        if (at + 17 > doc_.size()) Overrun();
        std::memcpy(g.bytes, doc_.data() + at + 1, 16);
        return g;
    }
    default: break;
    }
    // The check lets no other token stand where a value is read.
    throw PaksonError("Unrecognized token at index = " + std::to_string(at + 1));
}

// Passes one whole value. A scalar leaves depth at 0 and ends after one turn; for [1,[2]] depth
// goes 1, 2, 1, 0 and the loop stops at the outer end. Names and commas inside are passed as
// tokens of their own. It uses a counter instead of recursion, so nesting costs no stack.
void deserializer::Skip() {
    int depth = 0;
    do {
        const std::uint8_t t = Next();
        switch (static_cast<TOKENS>(t)) {
        case TOKENS::DOC_START:
        case TOKENS::ARRAY_START: ++depth; break;
        case TOKENS::DOC_END:
        case TOKENS::ARRAY_END: --depth; break;
        default: pos_ += PayloadSize(doc_, pos_, t); break;
        }
    } while (depth > 0);
}

// Expects the NAME token itself to have been read, with pos_ on the length byte. For a 3-letter
// name pos_ moves by 5. The result points into the document and is valid only as long as its bytes
// are.
std::string_view deserializer::Name() {
    const std::size_t n = NumberAt<std::uint8_t>(doc_, pos_);
    if (pos_ + 2 + n > doc_.size()) Overrun();
    const std::string_view name(reinterpret_cast<const char*>(doc_.data() + pos_ + 1), n);
    pos_ += 2 + n;  // the length, the name and its colon
    return name;
}

// Looks ahead from the array's start token and puts pos_ back, so the elements can be read
// afterwards. Nested values count once: [1,[2,3]] gives 2. It walks the whole array each time it
// is called.
std::size_t deserializer::CountElements() {
    const std::size_t at = pos_;
    std::size_t count = 0;
    ++pos_;
    for (;;) {
        const std::uint8_t t = Peek();
        if (t == static_cast<std::uint8_t>(TOKENS::ARRAY_END)) break;
        if (t == static_cast<std::uint8_t>(TOKENS::COMMA)) {
            ++pos_;
            continue;
        }
        ++count;
        Skip();
    }
    pos_ = at;
    return count;
}

// Finds the index entry of the object starting exactly at `start`, or nullptr. The entries must be
// sorted by start. Objects asked for in document order only move hint_ forward, which avoids a
// search for each one.
const PaksonIndex::Object* deserializer::Looked(std::size_t start) {
    const auto& objects = index_.objects;
    // With starts 0, 12, 40 and hint_ at 2, asking for 40 answers at once, while asking for 12
    // finds the entry before the hint already at 12 and searches again.
    if (hint_ > objects.size() || (hint_ > 0 && objects[hint_ - 1].start >= start)) {
        // Back to an earlier object (a reference): search from the beginning.
        hint_ = static_cast<std::size_t>(
            std::lower_bound(objects.begin(), objects.end(), start, [](const PaksonIndex::Object& o, std::size_t s) { return o.start < s; }) -
            objects.begin());
    }
    while (hint_ < objects.size() && objects[hint_].start < start) ++hint_;
    return hint_ < objects.size() && objects[hint_].start == start ? &objects[hint_] : nullptr;
}

namespace pdetail {

// Changes only A to Z, whatever the locale; the bytes of multi-byte UTF-8 characters stay as they
// are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string TextOf(const PValue& v) {
    return std::visit(
        [&](const auto& x) -> std::string {
            using X = std::remove_cvref_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::string>) {
                return x;
            } else if constexpr (std::is_same_v<X, bool>) {
                // Must be tested before the arithmetic case, because bool is an arithmetic type
                // too.
                return x ? "True" : "False";
            } else if constexpr (std::is_arithmetic_v<X>) {
                char buf[40];
                // The shortest form of a double takes at most 24 characters and a 64-bit integer
                // at most 20, so 40 is enough and the error code can be ignored.
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
                (void)ec;
                return std::string(buf, end);
            } else {
                // Null, bytes, dates, arrays, objects and the other remaining kinds have no text
                // form here and are reported as a type mismatch.
                ThrowType(v, "string");
            }
        },
        v.v);
}

} // namespace pdetail

} // namespace wg::notation
