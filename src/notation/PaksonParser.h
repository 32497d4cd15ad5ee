#pragma once
// PaksonParser: the bytes of a document to the plain value tree. Safe on any bytes: every payload
// length is checked against what is left, nesting deeper than SerializerMaxDepth fails, and every
// error names the read position ("index = N").
#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <vector>

#include "notation/PaksonValue.h"

namespace wg::notation {

// Where the names the binding looks up out of order sit in a checked document: for every object
// holding "$i", "$types", "$type", "k" or "v", the offsets of those values (npos when absent) and
// of the object's DOC_START and its end. Sorted by start.
struct PaksonIndex {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    struct Object {
        std::size_t start = npos, end = npos;
        std::size_t i = npos, types = npos, type = npos, k = npos, v = npos;
    };
    std::vector<Object> objects;
};

class PaksonParser {
public:
    PaksonParser(std::span<const std::uint8_t> bytes, bool useUTC, int maxDepth = 20)
        : json(bytes), _useUTC(useUTC), maxDepth_(maxDepth) {}

    // The value at the start of the bytes. Bytes left over after it are an error as well: a
    // document is exactly one value.
    PValue Decode();
    // The same reading as Decode, failing on the same bytes with the same messages, without
    // building the value tree: it fills `index` for a binding that reads the bytes themselves.
    void Check(PaksonIndex& index);

private:
    enum class Break { None, DocEnd, ArrayEnd, Comma };
    PValue ParseValue(Break& brk);
    PValue ParseObject();
    PValue ParseArray();
    std::uint8_t Token();
    std::span<const std::uint8_t> Take(std::size_t n, const char* what);
    template <class N>
    N Read(const char* what);
    std::string Utf16ToUtf8(std::span<const std::uint8_t> b, std::size_t at);
    void Enter();
    void CheckUnique(const PObject& obj, const std::vector<std::size_t>& starts);
    void CheckNames(const std::vector<std::string_view>& names, const std::vector<std::size_t>& starts);
    bool HasDuplicate(const std::vector<std::string_view>& names);
    [[noreturn]] void FailShort(std::size_t n, const char* what) const;
    void CheckValue(Break& brk);
    bool StepOverFixed();
    void CheckObject();
    void CheckArray();
    void CheckUtf16(std::span<const std::uint8_t> b, std::size_t at);
    [[noreturn]] void Fail(const std::string& message) const;

    std::span<const std::uint8_t> json;
    std::size_t index = 0;
    bool _useUTC;
    int maxDepth_;
    int depth_ = 0;
    // Check: the names of the objects open at each depth (reused from one object to the next).
    struct OpenNames {
        std::vector<std::string_view> names;
        std::vector<std::size_t> starts;
    };
    std::deque<OpenNames> open_;
    PaksonIndex* index_ = nullptr;
    // HasDuplicate's hash set of name indexes, emptied by moving to the next generation.
    struct Seen {
        std::uint32_t generation = 0, name = 0;
    };
    std::vector<Seen> seen_;
    std::uint32_t generation_ = 0;
};

// UTF-16LE code units of a checked string (even length, surrogates paired) appended as UTF-8.
void AppendUtf16AsUtf8(std::string& out, std::span<const std::uint8_t> b);

} // namespace wg::notation
