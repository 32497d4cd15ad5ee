#pragma once
// JSON text for templates, scenes, preferences and tool output: nlohmann-json's ordered form, so
// documents keep the order of their keys.
//
// Text from outside the build (the user folder, resource packs, tables) is parsed with ParseJson,
// which refuses nesting deeper than kMaxJsonDepth: the parser itself copes with any depth, but
// copying or comparing a value walks it recursively, and a document nested many thousand levels
// deep would overflow the stack there.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {
using Json = nlohmann::ordered_json;

// Deepest nesting of objects and arrays accepted from outside text. The game's own files stay far
// below it (a template nests a few dozen levels at most).
inline constexpr int kMaxJsonDepth = 200;

// Parses `text`. On malformed text or nesting deeper than `maxDepth` the result is discarded
// (is_discarded()) and `error`, when given, says why: the parser's message, or
// "nests deeper than 200 levels".
Json ParseJson(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxJsonDepth);
} // namespace eng
