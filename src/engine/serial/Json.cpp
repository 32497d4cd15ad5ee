#include "engine/serial/Json.h"

#include <exception>

namespace eng {

namespace {
struct TooDeep {};
} // namespace

Json ParseJson(std::string_view text, std::string* error, int maxDepth) {
    // The callback sees the depth of every object or array as it opens; past the limit the parse
    // stops at once, before anything deeper is built.
    auto limit = [maxDepth](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) && depth >= maxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limit, true);
    } catch (const TooDeep&) {
        if (error) *error = "nests deeper than " + std::to_string(maxDepth) + " levels";
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return Json(Json::value_t::discarded);
}

} // namespace eng
