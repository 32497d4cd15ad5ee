#pragma once
// The tables of the content pipeline in the binary object notation: conversions between a table's
// notation bytes (the bare table, no root object, not scrambled), its resource bytes and its JSON
// document (root {"data": ...}, the form of TableCodec::toJson).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data/Tables.h"

namespace wg::notation {

struct NotationCodec {
    std::string_view name;  // "Role", as TableCodec
    // Resource bytes (scrambled BSON, or JSON text for the text tables) to notation bytes.
    std::vector<std::uint8_t> (*fromResource)(std::span<const std::uint8_t> bytes, std::string_view source);
    // Notation bytes to resource bytes.
    std::vector<std::uint8_t> (*toResource)(std::span<const std::uint8_t> bytes, std::string_view source);
    // Notation bytes to the JSON document.
    eng::Json (*toJson)(std::span<const std::uint8_t> bytes, std::string_view source);
    // JSON document to notation bytes.
    std::vector<std::uint8_t> (*fromJson)(const eng::Json& doc, std::string_view source);
};

// One per TableCodecs() entry, in the same order.
std::span<const NotationCodec> NotationCodecs();
const NotationCodec* FindNotationCodec(std::string_view name);

} // namespace wg::notation
