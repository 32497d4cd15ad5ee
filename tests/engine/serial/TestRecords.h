/*
 * Gives the serialization tests plain structs whose WG_RECORD lines make them readable and
 * writable as JSON and BSON. The order in those lines is the order in which members are written,
 * so changing it changes the expected output.
 */
#pragma once
// Small reflected records for the serialization tests: one of every member kind, and a cell record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serial/Reflect.h"

namespace wgtest {

enum class Colour : std::int32_t { Red = 1, Blue = 7 };

// The defaults are not zero, so a test can tell a missing member from a zeroed one.
struct Inner {
    std::int32_t a = 5;
    std::string s = "init";
};
WG_RECORD(Inner, WG_FIELD(a), WG_FIELD(s))

struct Cells {
    std::int32_t ID = 0;
    std::vector<float> Values = std::vector<float>(4, 0.0f);
};
WG_RECORD(Cells, WG_FIELD(ID), WG_CELL(Strength, 1), WG_CELL(Far, 9), WG_VALUES())

struct Everything {
    bool flag = false;
    std::int32_t i32 = -1;
    std::int64_t i64 = 0;
    float f = 0;
    double d = 0;
    std::string text;
    Colour colour = Colour::Red;
    Inner inner;
    std::vector<std::int32_t> ints;
    std::vector<Inner> inners;
    eng::OrderedMap<std::int32_t, Inner> byId;
    eng::OrderedMap<std::string, std::int32_t> byName;
    std::optional<Inner> maybe;
    // Makes the whole record move-only.
    std::unique_ptr<Inner> owned;
};
WG_RECORD(Everything, WG_FIELD(flag), WG_FIELD(i32), WG_FIELD(i64), WG_FIELD(f), WG_FIELD(d), WG_FIELD(text),
          WG_FIELD(colour), WG_FIELD(inner), WG_FIELD(ints), WG_FIELD(inners), WG_FIELD(byId), WG_FIELD(byName),
          WG_FIELD(maybe), WG_FIELD(owned))

} // namespace wgtest
