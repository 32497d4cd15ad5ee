// JSON reading and writing of reflected records, and agreement with the BSON form.
#include <gtest/gtest.h>

#include "engine/serial/Bson.h"
#include "engine/serial/JsonRecord.h"
#include "engine/serial/TestRecords.h"

namespace {

using namespace eng::serial;
using wgtest::Cells;
using wgtest::Everything;
using wgtest::Inner;

TEST(JsonRecord, WritesDeclarationOrderAndShortFloats) {
    Cells c;
    c.ID = 2;
    c.Values = {0, 0.15f, 0, 1};
    EXPECT_EQ(ToJson(c).dump(), R"({"ID":2,"Strength":0.15,"Far":0.0,"Values":[0.0,0.15,0.0,1.0]})");
}

// Covers the lenient side of reading: an unknown member is skipped, 4.0 is taken for an integer,
// and an integer is taken for a float.
TEST(JsonRecord, ReadsWithTheBsonRules) {
    auto j = eng::Json::parse(R"({"zzz": 1, "i32": 4.0, "f": 3, "ints": null, "colour": 7,
        "byId": {"9": {"a": 9}, "1": {"s": "one"}}, "maybe": {"a": 2}})");
    Everything e;
    // Filled beforehand so that the null in the text has something to clear.
    e.ints = {1, 2};
    FromJson(j, e, "t");
    EXPECT_EQ(e.i32, 4);
    EXPECT_EQ(e.f, 3.0f);
    EXPECT_TRUE(e.ints.empty());
    EXPECT_EQ(e.colour, wgtest::Colour::Blue);
    // The map keeps the order of the document: 9 comes first although 1 is smaller.
    EXPECT_EQ(e.byId.begin()->first, 9);
    EXPECT_EQ(e.byId.at(1).a, 5); // missing member keeps its default
    EXPECT_EQ(e.byId.at(1).s, "one");
    ASSERT_TRUE(e.maybe);
    EXPECT_EQ(e.maybe->a, 2);
    // Absent from the text, so it keeps its default.
    EXPECT_EQ(e.i64, 0);
}

TEST(JsonRecord, ErrorsNameSourceAndPath) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"data": {"1004": {"a": "x"}}})", "Data/T: element 'data.1004.a' has type string, expected int32"},
        {R"({"data": {"7": {"a": 2.5}}})", "Data/T: element 'data.7.a' has value 2.5, expected int32"},
        {R"({"data": {"k": {}}})", "Data/T: element 'data.k' is not a decimal int32 key"},
        {R"({"data": []})", "Data/T: element 'data' has type array, expected object"},
        {R"({"name": "T"})", "Data/T: document has no element 'data'"},
        {R"([1])", "Data/T: document has a root of type array, expected object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh map for each case, so nothing read by an earlier one carries over.
        eng::OrderedMap<std::int32_t, Inner> t;
        try {
            ReadJsonData(c.text, t, "Data/T");
            ADD_FAILURE() << "no error";
        } catch (const DecodeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    eng::OrderedMap<std::int32_t, Inner> t;
    try {
        ReadJsonData(R"({"data": {"1": )", t, "Data/T");
        ADD_FAILURE() << "no error";
    } catch (const DecodeError& e) {
        // rfind with position 0 is a prefix test; the parser's own words follow and are left open.
        EXPECT_EQ(std::string(e.what()).rfind("Data/T: document is not valid JSON", 0), 0u) << e.what();
    }
}

// The keys 3 before -1 and "b" before "a" are deliberately unsorted, so a later step that
// reordered a map would change the bytes.
TEST(JsonRecord, JsonAndBsonAgreeByteForByte) {
    // JSON -> record -> BSON -> record -> JSON -> record -> BSON gives the same bytes both times.
    auto src = eng::Json::parse(R"({"flag": true, "i32": 3, "i64": 5, "f": 0.1, "d": 0.1, "text": "t",
        "inner": {"a": 1, "s": "q"}, "ints": [5, 4], "inners": [{"a": 2}], "byId": {"3": {}, "-1": {}},
        "byName": {"b": 1, "a": 2}, "maybe": null, "owned": {"a": 8}})");
    Everything a;
    FromJson(src, a, "t");
    auto bytes = WriteBson(a);
    Everything b;
    ReadBson(bytes, b, "t");
    Everything c;
    FromJson(ToJson(b), c, "t");
    // Comparing bytes also covers what the text leaves out: colour keeps its default and must
    // survive both forms.
    EXPECT_EQ(WriteBson(c), bytes);
    EXPECT_EQ(ToJson(c), ToJson(a));
}

} // namespace
