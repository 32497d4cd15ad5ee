// Table resources: the scrambled root document, map order, typed errors naming the table and the
// element, and bytes that are cut short or damaged.
#include <gtest/gtest.h>

#include <functional>

#include "data/Tables.h"
#include "engine/serial/Bson.h"
#include "engine/serial/Errors.h"

namespace {

using namespace wg;

// Builds the test bytes through the codec registered for the table, so `name` must be one that
// FindTableCodec knows: the result is dereferenced at once. What comes back is already scrambled,
// the form DecodeTable takes.
std::vector<std::uint8_t> TableBytes(std::string_view name, std::string_view json) {
    return FindTableCodec(name)->fromJson(eng::Json::parse(json), name);
}

TEST(TableDecode, NestedMapsKeepFileOrder) {
    // The keys run against numeric order on both levels. A map sorted by key would give {4, -3, 5,
    // 9} and then {30, 1, 2}, so only a map that keeps insertion order passes.
    auto bytes = TableBytes("CombatConfig", R"({"data": {"30": {"2": {}, "1": {}}, "4": {"9": {}, "-3": {}, "5": {}}}})");
    auto table = DecodeTable<CombatConfigTable>(bytes, "Data/CombatConfig");
    std::vector<std::vector<int>> order;
    for (const auto& [level, rounds] : table) {
        // A row starts with the outer key and continues with its inner keys, so one comparison
        // checks both levels.
        order.push_back({level});
        for (const auto& [round, r] : rounds) order.back().push_back(round);
    }
    EXPECT_EQ(order, (std::vector<std::vector<int>>{{30, 2, 1}, {4, 9, -3, 5}}));
}

TEST(TableDecode, RootNameIgnoredAndUnknownElementsSkipped) {
    // A root written by the maintenance form carries "name" before "data".
    eng::serial::BsonWriter w;
    w.Utf8("name", "Levels");
    w.BeginDocument("data");
    w.BeginDocument("1004");
    w.Int32("ExpReward", 6);
    w.Utf8("SomethingNew", "x");
    // An unknown array holds an element of its own; the reader has to step over the whole of it to
    // find the end of entry 1004.
    w.BeginArray("AlsoNew");
    w.Int32("0", 1);
    w.EndArray();
    w.EndDocument();
    w.EndDocument();
    auto bytes = w.Finish();
    // Finish returns the plain document, while DecodeTable undoes a scramble first, so this step
    // has to come between them.
    eng::serial::Scramble(bytes);
    auto levels = DecodeTable<LevelTable>(bytes, "Data/Levels");
    ASSERT_TRUE(levels.contains(1004));
    EXPECT_EQ(levels.at(1004).ExpReward, 6);
    // Fields that the document leaves out keep their defaults.
    EXPECT_EQ(levels.at(1004).LevelName, "");
    EXPECT_FALSE(levels.at(1004).KeyLevel);
}

TEST(TableDecode, TypedErrorsNameTableAndElement) {
    // `data` writes just what goes inside the "data" document; the loop below opens and closes
    // that document around it.
    struct Case {
        const char* table;
        std::function<void(eng::serial::BsonWriter&)> data;
        const char* message;
    };
    // The expected paths start at "data" and go down to the failing element, array index included.
    // Text "6" is not converted to a number, and 1e12 is refused because int32 ends at 2147483647.
    const Case cases[] = {
        {"Data/Levels",
         [](auto& w) {
             w.BeginDocument("1004");
             w.Utf8("ExpReward", "6");
             w.EndDocument();
         },
         "Data/Levels: element 'data.1004.ExpReward' has type string, expected int32"},
        {"Data/Role",
         [](auto& w) {
             w.BeginDocument("46");
             w.BeginArray("Values");
             w.Int32("0", 1);
             w.Utf8("1", "two");
             w.EndArray();
             w.EndDocument();
         },
         "Data/Role: element 'data.46.Values.1' has type string, expected double"},
        {"Data/RoleQuality",
         [](auto& w) {
             w.BeginDocument("46");
             // The outer key 46 parses and the inner key does not, so the path in the message has
             // to hold both.
             w.BeginDocument("x");
             w.EndDocument();
             w.EndDocument();
         },
         "Data/RoleQuality: element 'data.46.x' is not a decimal int32 key"},
        {"Data/GlobalConfig", [](auto& w) { w.Double("hero_color_limit", 1e12); },
         "Data/GlobalConfig: element 'data.hero_color_limit' has value 1000000000000, expected int32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        eng::serial::BsonWriter w;
        w.BeginDocument("data");
        c.data(w);
        w.EndDocument();
        auto bytes = w.Finish();
        eng::serial::Scramble(bytes);
        try {
            // The table type is a template argument and must be picked by name here. A case for a
            // further table needs its own line, or it falls through to the failure below.
            std::string_view t = c.table;
            if (t == "Data/Levels") DecodeTable<LevelTable>(bytes, t);
            if (t == "Data/Role") DecodeTable<RoleTable>(bytes, t);
            if (t == "Data/RoleQuality") DecodeTable<RoleQualityTable>(bytes, t);
            if (t == "Data/GlobalConfig") DecodeTable<GlobalConfigData>(bytes, t);
            ADD_FAILURE() << "no error";
        } catch (const eng::serial::DecodeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TableDecode, CutOrDamagedBytesThrowDecodeError) {
    auto bytes = TableBytes("Levels", R"({"data": {"1": {"LevelName": "KEY.920001", "ExpReward": 6, "LevelScript": ["a"]},
        "10001": {"KeyLevel": true, "Npc": [1, 2]}}})");
    // The loop tries each proper prefix, from no bytes at all to one byte short, and leaves out
    // the full length, which is valid.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(DecodeTable<LevelTable>(cut, "Data/Levels"), eng::serial::DecodeError) << n;
    }
    // Not scrambled at all: the header no longer reads as a length.
    auto plain = bytes;
    // `bytes` is scrambled already, so scrambling it again gives the plain form.
    eng::serial::Scramble(plain);
    EXPECT_THROW(DecodeTable<LevelTable>(plain, "Data/Levels"), eng::serial::DecodeError);
    // Every damaged byte either decodes or throws the typed error.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A fresh copy per round keeps the damage to a single byte. XOR with a nonzero value
        // changes any byte, so no round tests the intact data by accident. An exception of another
        // type would escape the catch and fail the test.
        auto bad = bytes;
        bad[i] ^= 0x5C;
        try {
            DecodeTable<LevelTable>(bad, "Data/Levels");
        } catch (const eng::serial::DecodeError& e) {
            EXPECT_EQ(e.Source(), "Data/Levels");
        }
    }
}

TEST(TableDecode, NumericsNeedRows10And64) {
    struct Case {
        const char* json;
        const char* message; // empty: valid
    };
    // The first case omits Arg in entry 64 and is still valid: an absent number is not an error,
    // an absent entry is. The last case has both entries, so it gets as far as the sign check.
    const Case cases[] = {
        {R"({"data": {"10": {"Param": 1, "Arg": 1}, "64": {"Param": 1}}})", ""},
        {R"({"data": {"10": {"Param": 1}}})", "Data/Numbric: element 'data.64' is missing (damage resolution needs entries 10 and 64)"},
        {R"({"data": {"10": {"Param": 1, "Arg": -1}, "64": {}}})", "Data/Numbric: element 'data.10' has a negative Param or Arg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Decoding stays outside the try block because all three documents have to decode; the
        // rules on their content belong to ValidateNumerics alone.
        auto table = DecodeJsonTable<NumericTable>(c.json, "Data/Numbric");
        if (!*c.message) {
            EXPECT_NO_THROW(ValidateNumerics(table, "Data/Numbric"));
            continue;
        }
        try {
            ValidateNumerics(table, "Data/Numbric");
            ADD_FAILURE() << "no error";
        } catch (const eng::serial::DecodeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(TableDecode, EncodeScramblesAndTwiceScrambledIsPlain) {
    NumericTable t;
    t.insert_or_assign(10, NumericData{1, 2, 0.5f, 0});
    auto scrambled = EncodeTable(t);
    // The same table written without the scramble is the reference for both comparisons.
    auto plain = eng::serial::WriteBsonData(t);
    ASSERT_EQ(scrambled.size(), plain.size());
    // The same byte is applied at every position and the length does not change. The size
    // assertion before this keeps the index within both buffers.
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(scrambled[i], plain[i] ^ eng::kScrambleByte);
    // XOR with the same byte twice cancels out, which is why one function serves both directions.
    eng::serial::Scramble(scrambled);
    EXPECT_EQ(scrambled, plain);
}

} // namespace
