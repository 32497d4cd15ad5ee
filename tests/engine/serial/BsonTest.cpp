// BSON reading and writing of reflected records: element types chosen by member type, numeric
// conversion, unknown elements, defaults, nulls, ordered maps, typed errors and corrupt bytes.
#include <gtest/gtest.h>

#include <bson/bson.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/serial/Bson.h"
#include "engine/serial/TestRecords.h"


namespace {

using namespace eng::serial;
using wgtest::Cells;
using wgtest::Everything;
using wgtest::Inner;

// Builds a document from libbson calls so that the tests control every element type.
struct Doc {
    // Appending can move the document's data to the heap, so the struct owns it and the destructor
    // frees it.
    bson_t b = BSON_INITIALIZER;
    ~Doc() { bson_destroy(&b); }
    // Copies the bytes out, so the result outlives the Doc. The length b.len counts the whole
    // document, its length prefix and closing zero included.
    std::vector<std::uint8_t> Bytes() const {
        const std::uint8_t* p = bson_get_data(&b);
        return {p, p + b.len};
    }
};

using Fill = void (*)(bson_t*);

// Wraps what fill appends as {"data": {...}}, the shape ReadBsonData looks for. Between begin and
// end only the child may be appended to; the end call completes it inside the root. A key length
// of -1 lets libbson measure the string itself.
std::vector<std::uint8_t> DataDoc(Fill fill) {
    Doc root;
    bson_t data;
    bson_append_document_begin(&root.b, "data", -1, &data);
    fill(&data);
    bson_append_document_end(&root.b, &data);
    return root.Bytes();
}

// The element types of a written document, read back with libbson itself.
std::vector<std::pair<std::string, bson_type_t>> ElementTypes(const std::vector<std::uint8_t>& bytes) {
    // The static document only borrows the caller's bytes, so nothing is destroyed here and the
    // bytes must stay alive while the iterator runs.
    bson_t b;
    EXPECT_TRUE(bson_init_static(&b, bytes.data(), bytes.size()));
    bson_iter_t it;
    // The iterator stays on the top level: a nested document or array gives one entry, and its own
    // elements are not listed.
    bson_iter_init(&it, &b);
    std::vector<std::pair<std::string, bson_type_t>> out;
    while (bson_iter_next(&it)) out.emplace_back(bson_iter_key(&it), bson_iter_type(&it));
    return out;
}

TEST(BsonWrite, ElementTypeFollowsMemberType) {
    Everything e;
    e.i64 = 3; // small, but an int64 member stays int64
    // An empty optional is expected as an explicit null element, not as a missing one.
    e.maybe.reset();
    auto types = ElementTypes(WriteBson(e));
    std::vector<std::pair<std::string, bson_type_t>> expected = {
        {"flag", BSON_TYPE_BOOL},     {"i32", BSON_TYPE_INT32},      {"i64", BSON_TYPE_INT64},
        {"f", BSON_TYPE_DOUBLE},      {"d", BSON_TYPE_DOUBLE},       {"text", BSON_TYPE_UTF8},
        {"colour", BSON_TYPE_INT32},  {"inner", BSON_TYPE_DOCUMENT}, {"ints", BSON_TYPE_ARRAY},
        {"inners", BSON_TYPE_ARRAY},  {"byId", BSON_TYPE_DOCUMENT},  {"byName", BSON_TYPE_DOCUMENT},
        {"maybe", BSON_TYPE_NULL},    {"owned", BSON_TYPE_NULL},
    };
    // Comparing whole vectors checks names, order and count as well as types. BSON has no 32-bit
    // float, so the float member appears as a double, and the enum as an int32.
    EXPECT_EQ(types, expected);
}

TEST(BsonWrite, CellRecordsCarryNamedCellsAndValues) {
    Cells c;
    c.ID = 3;
    c.Values = {0, 12, 0, 4};
    auto types = ElementTypes(WriteBson(c));
    // "Far" names a cell outside the array, yet it is still written as a double, before the array
    // itself.
    std::vector<std::pair<std::string, bson_type_t>> expected = {
        {"ID", BSON_TYPE_INT32}, {"Strength", BSON_TYPE_DOUBLE}, {"Far", BSON_TYPE_DOUBLE}, {"Values", BSON_TYPE_ARRAY}};
    EXPECT_EQ(types, expected);
}

TEST(BsonRoundTrip, EveryMemberKindSurvives) {
    Everything e;
    e.flag = true;
    e.i32 = -42;
    // Needs 41 bits, so a path that narrowed it to int32 on the way would show.
    e.i64 = 1LL << 40;
    // Not exact in binary, but widening a float to double and narrowing it again loses nothing, so
    // the exact comparison below holds.
    e.f = 0.15f;
    e.d = 2.5;
    e.text = "héllo";
    e.colour = wgtest::Colour::Blue;
    e.inner = {9, "x"};
    e.ints = {3, 1, 2};
    e.inners = {{1, "a"}, {2, "b"}};
    // The keys go in unsorted and one is negative: BSON keys are strings, so each must be turned
    // into text and back without changing its sign or place.
    e.byId.insert_or_assign(30, Inner{30, "thirty"});
    e.byId.insert_or_assign(-2, Inner{-2, "minus"});
    e.byId.insert_or_assign(7, Inner{7, "seven"});
    e.byName.insert_or_assign("zeta", 1);
    e.byName.insert_or_assign("alpha", 2);
    e.maybe = Inner{4, "m"};
    e.owned = std::make_unique<Inner>(Inner{6, "o"});

    auto bytes = WriteBson(e);
    Everything r;
    ReadBson(bytes, r, "test");
    EXPECT_EQ(r.flag, true);
    EXPECT_EQ(r.i32, -42);
    EXPECT_EQ(r.i64, 1LL << 40);
    EXPECT_EQ(r.f, 0.15f);
    EXPECT_EQ(r.d, 2.5);
    EXPECT_EQ(r.text, "héllo");
    EXPECT_EQ(r.colour, wgtest::Colour::Blue);
    EXPECT_EQ(r.inner.a, 9);
    EXPECT_EQ(r.ints, (std::vector<std::int32_t>{3, 1, 2}));
    ASSERT_EQ(r.inners.size(), 2u);
    EXPECT_EQ(r.inners[1].s, "b");
    std::vector<std::int32_t> order;
    for (const auto& [k, v] : r.byId) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::int32_t>{30, -2, 7})); // file order, not sorted
    EXPECT_EQ(r.byId.at(-2).s, "minus");
    EXPECT_EQ(r.byName.begin()->first, "zeta");
    ASSERT_TRUE(r.maybe.has_value());
    EXPECT_EQ(r.maybe->s, "m");
    ASSERT_TRUE(r.owned);
    EXPECT_EQ(r.owned->a, 6);
    // Writing the decoded record again gives the same bytes.
    EXPECT_EQ(WriteBson(r), bytes);
}

TEST(BsonRead, UnknownElementsSkippedAndMissingKeepDefaults) {
    Doc d;
    bson_append_utf8(&d.b, "nonsense", -1, "x", -1);
    // An unknown element with content of its own must be skipped whole, so that reading carries on
    // correctly at "i64" after it.
    bson_t sub;
    bson_append_document_begin(&d.b, "alsoUnknown", -1, &sub);
    bson_append_int32(&sub, "deep", -1, 1);
    bson_append_document_end(&d.b, &sub);
    bson_append_int32(&d.b, "i64", -1, 77);
    Everything r;
    ReadBson(d.Bytes(), r, "test");
    EXPECT_EQ(r.i64, 77);
    EXPECT_EQ(r.i32, -1);        // constructor default kept
    EXPECT_EQ(r.inner.s, "init"); // nested default kept
}

TEST(BsonRead, NullsReadAsEmpty) {
    Everything r;
    // These members start out filled, so a null that was merely ignored would leave the old values
    // and fail the checks.
    r.text = "old";
    r.ints = {1};
    r.maybe = Inner{};
    Doc d;
    for (const char* k : {"text", "ints", "maybe", "inner", "byId"}) bson_append_null(&d.b, k, -1);
    ReadBson(d.Bytes(), r, "test");
    EXPECT_EQ(r.text, "");
    EXPECT_TRUE(r.ints.empty());
    EXPECT_FALSE(r.maybe.has_value());
    // A plain nested record has no empty state; after a null it holds its default, 5.
    EXPECT_EQ(r.inner.a, 5);
}

TEST(BsonRead, NumericConversions) {
    // Fill is a plain function pointer, so the put lambdas can't capture anything.
    struct Case {
        const char* name;
        Fill put;
        std::function<void(const Everything&)> check;
    };
    std::vector<Case> cases = {
        {"int64 into int32", [](bson_t* b) { bson_append_int64(b, "i32", -1, 12); },
         [](const Everything& e) { EXPECT_EQ(e.i32, 12); }},
        {"integral double into int32", [](bson_t* b) { bson_append_double(b, "i32", -1, 8.0); },
         [](const Everything& e) { EXPECT_EQ(e.i32, 8); }},
        {"int32 into int64", [](bson_t* b) { bson_append_int32(b, "i64", -1, -3); },
         [](const Everything& e) { EXPECT_EQ(e.i64, -3); }},
        {"int32 into float", [](bson_t* b) { bson_append_int32(b, "f", -1, 7); },
         [](const Everything& e) { EXPECT_EQ(e.f, 7.0f); }},
        {"int64 into double", [](bson_t* b) { bson_append_int64(b, "d", -1, 1LL << 33); },
         [](const Everything& e) { EXPECT_EQ(e.d, 8589934592.0); }},
        {"int32 into bool", [](bson_t* b) { bson_append_int32(b, "flag", -1, 1); },
         [](const Everything& e) { EXPECT_TRUE(e.flag); }},
        {"enum value outside the members", [](bson_t* b) { bson_append_int32(b, "colour", -1, 99); },
         [](const Everything& e) { EXPECT_EQ(static_cast<int>(e.colour), 99); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document and record for each case, so no value carries over from the one before.
        Doc d;
        c.put(&d.b);
        Everything e;
        ReadBson(d.Bytes(), e, "test");
        c.check(e);
    }
}

TEST(BsonRead, TypedErrorsNameSourceAndElement) {
    struct Case {
        const char* name;
        Fill put;
        const char* message;
    };
    // The expected text is the source name, then the dotted path from the root, then the problem.
    // The first case puts the string where a whole record belongs, so a document is expected; the
    // second puts it one level deeper, in an int32 member.
    std::vector<Case> cases = {
        {"string for int32", [](bson_t* b) { bson_append_utf8(b, "1004", -1, "x", -1); },
         "T: element 'data.1004' has type string, expected document"},
        {"nested string for int32",
         [](bson_t* b) {
             bson_t r;
             bson_append_document_begin(b, "1004", -1, &r);
             bson_append_utf8(&r, "a", -1, "x", -1);
             bson_append_document_end(b, &r);
         },
         "T: element 'data.1004.a' has type string, expected int32"},
        {"fractional double",
         [](bson_t* b) {
             bson_t r;
             bson_append_document_begin(b, "5", -1, &r);
             // 8.0 is accepted for an int32 member in the test above; 1.5 would lose its fraction,
             // so it is refused.
             bson_append_double(&r, "a", -1, 1.5);
             bson_append_document_end(b, &r);
         },
         "T: element 'data.5.a' has value 1.5, expected int32"},
        {"int64 out of range",
         [](bson_t* b) {
             bson_t r;
             bson_append_document_begin(b, "5", -1, &r);
             // 2^40 is 1099511627776, far above the int32 maximum of 2147483647, and must be
             // refused rather than cut down.
             bson_append_int64(&r, "a", -1, 1LL << 40);
             bson_append_document_end(b, &r);
         },
         "T: element 'data.5.a' has value 1099511627776, expected int32"},
        {"key not a number", [](bson_t* b) {
             bson_t r;
             // The record is left empty, so the key is the one thing that can fail.
             bson_append_document_begin(b, "x1", -1, &r);
             bson_append_document_end(b, &r);
         },
         "T: element 'data.x1' is not a decimal int32 key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = DataDoc(c.put);
        eng::OrderedMap<std::int32_t, Inner> table;
        try {
            ReadBsonData(bytes, table, "T");
            ADD_FAILURE() << "no error";
        } catch (const DecodeError& e) {
            // what() returns a C string, so the characters are compared and not the pointers.
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.Source(), "T");
        }
    }
}

TEST(BsonRead, CellsAndValues) {
    // A named cell sets one cell; "Values" fills cells in order; too many values is an error.
    Doc d;
    // "Strength" is the cell at index 1, as the expected values show.
    bson_append_double(&d.b, "Strength", -1, 12);
    Cells c;
    ReadBson(d.Bytes(), c, "t");
    EXPECT_EQ(c.Values, (std::vector<float>{0, 12, 0, 0}));

    Doc v;
    bson_t arr;
    bson_append_array_begin(&v.b, "Values", -1, &arr);
    // BSON arrays are keyed by decimal index. The second element is an int32 on purpose: it too
    // must convert to float.
    bson_append_double(&arr, "0", -1, 1);
    bson_append_int32(&arr, "1", -1, 2);
    bson_append_array_end(&v.b, &arr);
    Cells c2;
    // Lies beyond the two values in the document, so it shows whether the tail is kept.
    c2.Values[3] = 9;
    ReadBson(v.Bytes(), c2, "t");
    EXPECT_EQ(c2.Values, (std::vector<float>{1, 2, 0, 9})); // length kept, the rest untouched

    Doc big;
    bson_append_array_begin(&big.b, "Values", -1, &arr);
    // Five values for four cells.
    for (int i = 0; i < 5; ++i) bson_append_double(&arr, std::to_string(i).c_str(), -1, i);
    bson_append_array_end(&big.b, &arr);
    Cells c3;
    EXPECT_THROW(ReadBson(big.Bytes(), c3, "t"), DecodeError);

    // A cell outside the array reads 0 through reflection.
    EXPECT_EQ(GetAs<float>(c2, "Far"), 0.0f);
}

TEST(BsonRead, MissingDataElementIsAnError) {
    Doc d;
    // The document is well formed, so the error comes from the missing name and not from damage.
    bson_append_int32(&d.b, "name", -1, 1);
    eng::OrderedMap<std::int32_t, Inner> t;
    try {
        ReadBsonData(d.Bytes(), t, "Data/X");
        ADD_FAILURE();
    } catch (const DecodeError& e) {
        EXPECT_STREQ(e.what(), "Data/X: document has no element 'data'");
    }
}

TEST(BsonRead, TruncatedAndCorruptBytesThrowNeverCrash) {
    eng::OrderedMap<std::int32_t, Inner> table;
    table.insert_or_assign(1, Inner{1, "one"});
    table.insert_or_assign(2, Inner{2, "two"});
    auto good = WriteBsonData(table);
    // Every prefix, and every single-byte corruption, either decodes or throws DecodeError.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // A document begins with its total length, so a shorter prefix contradicts it and must
        // throw, the empty one at n = 0 included.
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        eng::OrderedMap<std::int32_t, Inner> t;
        EXPECT_THROW(ReadBsonData(cut, t, "T"), DecodeError) << n;
    }
    int decoded = 0;
    for (std::size_t i = 0; i < good.size(); ++i) {
        for (std::uint8_t v : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
            auto bad = good;
            bad[i] = v;
            eng::OrderedMap<std::int32_t, Inner> t;
            // Only DecodeError is caught; another exception type would escape and fail the test.
            try {
                ReadBsonData(bad, t, "T");
                ++decoded;
            } catch (const DecodeError&) {
            }
        }
    }
    // Some changes still decode, for instance when the byte already had that value, so the count
    // need not be zero. With three tries per byte, at least one must be refused.
    EXPECT_LT(decoded, static_cast<int>(good.size() * 3));
}

TEST(Scramble, TwiceRestoresAndOnceChangesEveryByte) {
    std::vector<std::uint8_t> bytes = {0, 1, 2, 0xA7, 0xFF};
    // Scramble works in place, so the original is kept for comparison.
    auto copy = bytes;
    Scramble(copy);
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_NE(copy[i], bytes[i]);
    Scramble(copy);
    EXPECT_EQ(copy, bytes);
}

} // namespace
