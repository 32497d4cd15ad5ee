#pragma once
// PaksonParser: the bytes of a document to the plain value tree. Safe on any bytes: every payload
// length is checked against what is left, nesting deeper than SerializerMaxDepth fails, and every
// error names the read position ("index = N").
#include <cstdint>
#include <span>
#include <vector>

#include "notation/PaksonValue.h"

namespace wg::notation {

class PaksonParser {
public:
    PaksonParser(std::span<const std::uint8_t> bytes, bool useUTC, int maxDepth = 20)
        : json(bytes), _useUTC(useUTC), maxDepth_(maxDepth) {}

    // The value at the start of the bytes. Bytes left over after it are an error as well: a
    // document is exactly one value.
    PValue Decode();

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
    void CheckUnique(const PObject& obj, const std::vector<std::size_t>& starts) const;
    [[noreturn]] void Fail(const std::string& message) const;

    std::span<const std::uint8_t> json;
    std::size_t index = 0;
    bool _useUTC;
    int maxDepth_;
    int depth_ = 0;
};

} // namespace wg::notation
