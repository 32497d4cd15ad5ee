#pragma once
// JSON text for templates, scenes, preferences and tool output: nlohmann-json's ordered form, so
// documents keep the order of their keys.
#include <nlohmann/json.hpp>

namespace eng {
using Json = nlohmann::ordered_json;
} // namespace eng
