// The binary object notation: the exact bytes of the writer, the tokens of the parser, its errors
// on broken input, the binding onto records and a round trip of every shipped table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/Tables.h"
#include "engine/serial/JsonRecord.h"
#include "notation/Pakson.h"

namespace wg::notation::probe {

// The default of 5 is not zero, so the writer's bytes show a recognisable value without any setup.
struct Probe {
    std::int32_t A = 5;
};
WG_RECORD(Probe, WG_FIELD(A))

struct Leveled {
    // One member for each kind of conversion the binding tests use: integer, text, floating point
    // and list.
    std::int32_t Level = 0;
    std::string Name;
    float Rate = 0;
    std::vector<std::int32_t> Ids;
};
WG_RECORD(Leveled, WG_FIELD(Level), WG_FIELD(Name), WG_FIELD(Rate), WG_FIELD(Ids))

struct Nest {
    std::int32_t Id = 0;
    // A record that owns another of its own type, so nesting can go as deep as a test wants and a
    // reference can lead back to an enclosing record.
    std::unique_ptr<Nest> Child;
};
WG_RECORD(Nest, WG_FIELD(Id), WG_FIELD(Child))

} // namespace wg::notation::probe

namespace {

using namespace wg;
using namespace wg::notation;
using namespace wg::notation::probe;
using Bytes = std::vector<std::uint8_t>;

// Takes ints so that tokens, lengths and characters can be mixed in one list; only the low eight
// bits of each are kept.
void Append(Bytes& b, std::initializer_list<int> v) {
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
}
void AppendText(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
// Writes token 26, the length in bytes as four bytes with the lowest first, then each character
// followed by a zero byte. "Probe" has 5 characters, so its length is written as 10, 0, 0, 0. The
// zero high byte is right for ASCII only.
void AppendUtf16(Bytes& b, std::string_view ascii) {
    Append(b, {26});
    const auto n = static_cast<std::uint32_t>(ascii.size() * 2);
    Append(b, {int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF), int(n >> 24)});
    for (char c : ascii) Append(b, {c, 0});
}
// A name has a single length byte, so it can hold at most 255 bytes. The colon (5) is left to the
// caller, which lets a test build a document without one.
void AppendName(Bytes& b, std::string_view s) {
    Append(b, {7, int(s.size())});
    AppendText(b, s);
}

// Returns a fixed text when nothing is thrown, so a missing error fails the comparison instead of
// passing unnoticed.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// The expected bytes spell {"$types": {"1": "Probe"}, "$type": "1", "A": 5}. Tokens 1 and 2 open
// and close an object, 5 is the colon, 6 the comma and 10 an int32. The record names its type
// through the table's key "1", not by the type name itself.
TEST(PaksonWriter, AnObjectWithItsTypeTableByteForByte) {
    const std::string name = "Probe";  // the registered name of the record
    Bytes want;
    Append(want, {1});
    AppendName(want, "$types");
    Append(want, {5, 1});
    AppendName(want, "1");
    Append(want, {5});
    AppendUtf16(want, name);
    Append(want, {2, 6});
    AppendName(want, "$type");
    Append(want, {5});
    AppendUtf16(want, "1");
    Append(want, {6});
    AppendName(want, "A");
    Append(want, {5, 10, 5, 0, 0, 0, 2});
    EXPECT_EQ(Pakson::ToPakson(Probe{}), want);
    // And it reads back.
    EXPECT_EQ(Pakson::ToObject<Probe>(want).A, 5);
}

TEST(PaksonWriter, ScalarsMapsAndOptions) {
    // Null and the two booleans are complete in their token, with no bytes after it; an int32 is
    // followed by four bytes, lowest first.
    EXPECT_EQ(Pakson::ToPakson(std::unique_ptr<Probe>{}), Bytes{23});
    EXPECT_EQ(Pakson::ToPakson(true), Bytes{24});
    EXPECT_EQ(Pakson::ToPakson(false), Bytes{25});
    EXPECT_EQ(Pakson::ToPakson(std::int32_t{1}), (Bytes{10, 1, 0, 0, 0}));

    // Keyed by integers: an array of {"k", "v"} objects; keyed by strings: an object.
    eng::OrderedMap<std::int32_t, std::int32_t> byInt;
    byInt.insert_or_assign(3, 4);
    // Reads [{"k": 3, "v": 4}], with 3 and 4 as the array's brackets. The same two numbers also
    // appear as the key and the value, each after token 10. The root is no record, so no type
    // table comes first.
    Bytes want{3, 1};
    AppendName(want, "k");
    Append(want, {5, 10, 3, 0, 0, 0, 6});
    AppendName(want, "v");
    Append(want, {5, 10, 4, 0, 0, 0, 2, 4});
    EXPECT_EQ(Pakson::ToPakson(byInt), want);
    eng::OrderedMap<std::string, std::int32_t> byName;
    byName.insert_or_assign("x", 4);
    want = {1};
    AppendName(want, "x");
    Append(want, {5, 10, 4, 0, 0, 0, 2});
    EXPECT_EQ(Pakson::ToPakson(byName), want);

    // Without extensions there is no "$type" and no type table; UTF-8 strings on request.
    PaksonParameters p;
    // The search below for "$type" also rules out "$types", which starts with the same characters.
    p.UseExtensions = false;
    p.UseUnicodeStrings = false;
    Leveled l;
    l.Name = "ab";
    Bytes bytes = Pakson::ToPakson(l, p);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin("$type"), std::end("$type") - 1), bytes.end());
    // Token 8 with a length of 2 in four bytes, then the text itself, where the default would be
    // token 26 with two bytes per character.
    Bytes utf8{8, 2, 0, 0, 0, 'a', 'b'};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), utf8.begin(), utf8.end()), bytes.end());
    // FixValues
    p.UsingGlobalTypes = true;
    // Both options are switched on before FixValues, which must settle the combination: global
    // types end up off and read-only properties shown.
    p.EnableAnonymousTypes = true;
    p.FixValues();
    EXPECT_FALSE(p.UsingGlobalTypes);
    EXPECT_TRUE(p.ShowReadOnlyProperties);
}

TEST(PaksonWriter, NestingDeeperThanTheLimitFails) {
    Nest root;
    Nest* at = &root;
    // With the root this makes 26 nested records, over the default limit of 20 and under the 30
    // used below.
    for (int i = 0; i < 25; ++i) {
        at->Child = std::make_unique<Nest>();
        at = at->Child.get();
    }
    EXPECT_EQ(ErrorOf([&] { Pakson::ToPakson(root); }), "Serializer encountered maximum depth of 20");
    PaksonParameters deep;
    deep.SerializerMaxDepth = 30;
    Bytes b = Pakson::ToPakson(root, deep);
    // Reading has the same limit.
    EXPECT_NE(ErrorOf([&] { Pakson::ToObject<Nest>(b); }).find("maximum depth of 20"), std::string::npos);
    // The limit belongs to each call's parameters and is not stored in the document, so bytes
    // written with a higher limit need the same parameters to be read.
    EXPECT_NE(Pakson::ToObject<Nest>(b, deep).Child, nullptr);
}

// `std::get` throws when the variant holds another type, so each of these lines checks the C++
// type a token produces as well as its value.
TEST(PaksonParser, TokensGiveTheirValues) {
    EXPECT_EQ(std::get<std::int32_t>(Pakson::Parse(Bytes{10, 7, 0, 0, 0}).v), 7);
    // Token 21 gives an int16, just as token 14 does below.
    EXPECT_EQ(std::get<std::int16_t>(Pakson::Parse(Bytes{21, 65, 0}).v), 65);
    EXPECT_EQ(std::get<std::uint8_t>(Pakson::Parse(Bytes{9, 200}).v), 200);
    // The bytes FE FF make 0xFFFE, which is -2 as a signed short and 65534 under the unsigned
    // token on the next line.
    EXPECT_EQ(std::get<std::int16_t>(Pakson::Parse(Bytes{14, 0xFE, 0xFF}).v), -2);
    EXPECT_EQ(std::get<std::uint16_t>(Pakson::Parse(Bytes{15, 0xFE, 0xFF}).v), 0xFFFE);
    EXPECT_EQ(std::get<std::uint32_t>(Pakson::Parse(Bytes{11, 0xFF, 0xFF, 0xFF, 0xFF}).v), 0xFFFFFFFFu);
    EXPECT_EQ(std::get<std::int64_t>(Pakson::Parse(Bytes{12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).v), -1);
    // The last byte is the highest, so 0x80 sets the top bit; the value would not fit a signed
    // 64-bit integer.
    EXPECT_EQ(std::get<std::uint64_t>(Pakson::Parse(Bytes{13, 1, 0, 0, 0, 0, 0, 0, 0x80}).v), 0x8000000000000001ull);
    EXPECT_EQ(std::get<float>(Pakson::Parse(Bytes{19, 0, 0, 0xC0, 0x3F}).v), 1.5f);
    EXPECT_EQ(std::get<double>(Pakson::Parse(Bytes{18, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}).v), 1.5);
    EXPECT_EQ(std::get<PDateTime>(Pakson::Parse(Bytes{16, 1, 0, 0, 0, 0, 0, 0, 0}).v).ticks, 1);
    // Four 32-bit parts, lowest byte first: 1, 2, 3 and then 0, 0, 2, 0, which is 2 shifted left
    // by 16, or 0x20000.
    EXPECT_EQ(std::get<PDecimal>(Pakson::Parse(Bytes{20, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 2, 0}).v),
              (PDecimal{1, 2, 3, 0x20000}));
    EXPECT_EQ(std::get<PBytes>(Pakson::Parse(Bytes{22, 2, 0, 0, 0, 7, 8}).v), (PBytes{7, 8}));
    // The length counts bytes, not characters: the umlaut takes two and the x one, which makes 3.
    EXPECT_EQ(std::get<std::string>(Pakson::Parse(Bytes{8, 3, 0, 0, 0, 0xC3, 0xA4, 'x'}).v), "\xC3\xA4x");
    // UTF-16 with a surrogate pair (U+1F600) and an umlaut
    EXPECT_EQ(std::get<std::string>(Pakson::Parse(Bytes{26, 6, 0, 0, 0, 0xE4, 0, 0x3D, 0xD8, 0x00, 0xDE}).v),
              "\xC3\xA4\xF0\x9F\x98\x80");
    EXPECT_TRUE(Pakson::Parse(Bytes{23}).IsNull());
    EXPECT_EQ(std::get<bool>(Pakson::Parse(Bytes{24}).v), true);
    EXPECT_EQ(std::get<bool>(Pakson::Parse(Bytes{25}).v), false);
    // A GUID has a fixed size, so its 16 bytes follow the token with no length.
    Bytes g{17};
    for (int i = 0; i < 16; ++i) g.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(std::get<PGuid>(Pakson::Parse(g).v).bytes[15], 15);

    // An array with an object in it, in order.
    Bytes doc{3, 10, 1, 0, 0, 0, 6, 1};
    AppendName(doc, "a");
    Append(doc, {5, 24, 6});
    AppendName(doc, "b");
    Append(doc, {5, 23, 2, 4});
    // The bytes read [1, {"a": true, "b": null}]. The asserts stop the test before a null pointer
    // or a missing pair is used, and the pairs keep the document's order.
    PValue v = Pakson::Parse(doc);
    ASSERT_NE(v.Array(), nullptr);
    ASSERT_EQ(v.Array()->size(), 2u);
    const PObject* o = (*v.Array())[1].Object();
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->pairs.size(), 2u);
    EXPECT_EQ(o->pairs[0].first, "a");
    EXPECT_TRUE(o->pairs[1].second.IsNull());
}

TEST(PaksonParser, BrokenDocumentsFailNamingThePosition) {
    // The object token is at 0 and the name takes 1 to 3, so the int token stands at 4, where the
    // colon should be. That is the index reported.
    Bytes nameThenInt{1};
    AppendName(nameThenInt, "a");
    Append(nameThenInt, {10, 1, 0, 0, 0, 2});
    // The second name's token is at 7 and has already been consumed when the duplicate is found,
    // hence index 8 in the message.
    Bytes dup{1};
    AppendName(dup, "a");
    Append(dup, {5, 24, 6});
    AppendName(dup, "a");
    Append(dup, {5, 25, 2});
    // Forty array openings: the twenty-first, at index 20, exceeds the limit, and the position has
    // moved past it to 21.
    Bytes deep(40, 3);
    struct Case {
        const char* what;
        Bytes bytes;
        std::string message;
    };
    // Messages are compared whole, so any change of wording must be made here too. An unrecognized
    // token is reported one past itself, a missing colon or name at the token found instead. The
    // length 2147483647 is both too long and odd; its message shows that the remaining bytes are
    // checked before the UTF-16 rule.
    const Case cases[] = {
        {"zero token", {0}, "Unrecognized token at index = 1"},
        {"token past the table", {27}, "Unrecognized token at index = 1"},
        {"no colon", nameThenInt, "expecting a colon at index = 4"},
        {"value where a name goes", {1, 10, 1, 0, 0, 0, 2}, "excpecting a name field at index = 1"},
        {"empty", {}, "document is cut short at index = 0: a token is missing"},
        {"cut int", {10, 1, 0}, "document is cut short at index = 1: an int32 needs 4 bytes, 2 left"},
        {"string longer than the rest", {26, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, "document is cut short at index = 5: a string needs 2147483647 bytes, 2 left"},
        {"negative length", {8, 0xFF, 0xFF, 0xFF, 0xFF}, "negative string length -1 at index = 1"},
        {"odd UTF-16", {26, 1, 0, 0, 0, 'a'}, "odd byte count 1 of a UTF-16 string at index = 1"},
        {"lone surrogate", {26, 2, 0, 0, 0, 0x00, 0xD8}, "unpaired UTF-16 surrogate in the string at index = 1"},
        {"name cut", {1, 7, 9, 'a'}, "document is cut short at index = 3: a name needs 9 bytes, 1 left"},
        {"unclosed object", {1}, "document is cut short at index = 1: a token is missing"},
        {"unclosed array", {3, 24, 6}, "document is cut short at index = 3: a token is missing"},
        {"array end in an object", {1, 4}, "excpecting a name field at index = 1"},
        {"object end in an array", {3, 2}, "Unrecognized token at index = 2"},
        {"a lone end", {2}, "Unrecognized token at index = 1"},
        {"bytes after the value", {24, 24}, "document has 1 bytes after its value at index = 1"},
        {"duplicate name", dup, "duplicate name 'a' at index = 8"},
        {"too deep", deep, "Serializer encountered maximum depth of 20 at index = 21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf([&] { Pakson::Parse(c.bytes); }), c.message);
    }
}

TEST(PaksonBinding, NamesMatchInAnyCaseAndValuesConvert) {
    for (const char* name : {"level", "LEVEL", "lEvEl", "Level"}) {
        SCOPED_TRACE(name);
        Bytes doc{1};
        AppendName(doc, name);
        Append(doc, {5, 10, 9, 0, 0, 0, 6});
        AppendName(doc, "unknown");
        Append(doc, {5, 24, 6});
        AppendName(doc, "name");
        Append(doc, {5, 23, 2});  // null: the member keeps its value
        Leveled l;
        l.Name = "kept";
        // FillObject binds onto an existing record, which is what makes a kept value visible;
        // "unknown" matches no member and is skipped without an error.
        Pakson::FillObject(l, doc);
        EXPECT_EQ(l.Level, 9);
        EXPECT_EQ(l.Name, "kept");
    }
    // A string converts to a number, a double to a float, a short to an int.
    Bytes doc{1};
    AppendName(doc, "Level");
    Append(doc, {5, 8, 2, 0, 0, 0, '4', '2', 6});
    AppendName(doc, "Rate");
    Append(doc, {5, 18, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 6});
    AppendName(doc, "Ids");
    // The list is [3, 4] with mixed widths: an int16 after token 14 and a single byte after token
    // 9. Of the two 4s in a row, the first is that byte's value and the second closes the array.
    Append(doc, {5, 3, 14, 3, 0, 6, 9, 4, 4, 2});
    Leveled l = Pakson::ToObject<Leveled>(doc);
    EXPECT_EQ(l.Level, 42);
    EXPECT_EQ(l.Rate, 1.5f);
    EXPECT_EQ(l.Ids, (std::vector<std::int32_t>{3, 4}));

    // Values that do not fit their member are errors naming the member.
    struct Case {
        Bytes value;
        std::string message;
    };
    // In the first case the 1 is the fifth byte, giving 2 to the power of 32; keeping only four
    // bytes would turn it into 0 silently. A boolean is not taken as 0 or 1 either.
    const Case bad[] = {
        {{12, 0, 0, 0, 0, 1, 0, 0, 0}, "element 'Level' has value 4294967296, expected int32"},
        {{8, 1, 0, 0, 0, 'x'}, "element 'Level' has text \"x\", expected int32"},
        {{24}, "element 'Level' has type bool, expected int32"},
        {{3, 4}, "element 'Level' has type array, expected int32"},
    };
    for (const auto& c : bad) {
        Bytes d{1};
        AppendName(d, "Level");
        Append(d, {5});
        d.insert(d.end(), c.value.begin(), c.value.end());
        Append(d, {2});
        EXPECT_EQ(ErrorOf([&] { Pakson::ToObject<Leveled>(d); }), c.message);
    }
}

TEST(PaksonBinding, RootMapsTypesAndReferences) {
    // {"5": {"Level": 3}} read as a map from int32 to records.
    Bytes doc{1};
    AppendName(doc, "5");
    Append(doc, {5, 1});
    AppendName(doc, "Level");
    Append(doc, {5, 10, 3, 0, 0, 0, 2, 2});
    // An integer-keyed map is also accepted as an object whose names are decimal numbers, besides
    // the array of "k" and "v" entries that the writer produces.
    auto table = Pakson::ToObject<eng::OrderedMap<std::int32_t, Leveled>>(doc);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at(5).Level, 3);

    // A root map has no type table: "$types" is a key that does not convert.
    Bytes withTypes{1};
    AppendName(withTypes, "$types");
    // The table here is an empty object, so the error can only come from its name being taken as a
    // key.
    Append(withTypes, {5, 1, 2, 6});
    AppendName(withTypes, "5");
    Append(withTypes, {5, 1, 2, 2});
    EXPECT_EQ(ErrorOf([&] { Pakson::ToObject<eng::OrderedMap<std::int32_t, Leveled>>(withTypes); }),
              "element '$types' is not a decimal key of the table");

    // A "$type" that names no record of the target fails.
    Bytes typed{1};
    AppendName(typed, "$type");
    Append(typed, {5});
    // With no "$types" in the document, this text stands for the type name itself rather than a
    // key into a table.
    AppendUtf16(typed, "NoSuchType");
    Append(typed, {2});
    EXPECT_NE(ErrorOf([&] { Pakson::ToObject<Leveled>(typed); }).find("Cannot determine type"), std::string::npos);

    // "$i" refers to the first object read: a copy of it.
    Bytes ref{3, 1};
    AppendName(ref, "Id");
    Append(ref, {5, 10, 7, 0, 0, 0, 2, 6, 1});
    AppendName(ref, "$i");
    // The document reads [{"Id": 7}, {"$i": 1}]. Objects are numbered from 1 in reading order and
    // the enclosing array does not count, so 1 is the record with Id 7.
    Append(ref, {5, 10, 1, 0, 0, 0, 2, 4});
    auto list = Pakson::ToObject<std::vector<Nest>>(ref);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Id, 7);
    // An object that refers to itself ends at the depth limit instead of the stack's end.
    Bytes self{1};
    AppendName(self, "Id");
    Append(self, {5, 10, 1, 0, 0, 0, 6});
    // The child refers to object 1, the root, whose own child is the same reference again. Each
    // expansion goes one level deeper until the limit of 20 ends it.
    AppendName(self, "Child");
    Append(self, {5, 1});
    AppendName(self, "$i");
    Append(self, {5, 10, 1, 0, 0, 0, 2, 2});
    EXPECT_NE(ErrorOf([&] { Pakson::ToObject<Nest>(self); }).find("maximum depth of 20"), std::string::npos);
}

// Decodes a shipped file in its own format, writes the table in the notation, reads it back and
// compares both tables through their BSON encoding, so the records need no comparison operator.
template <class T>
void RoundTrip(const TableCodec& codec) {
    SCOPED_TRACE(std::string(codec.name));
    const std::filesystem::path file = std::filesystem::path(WG_STAGED_RESOURCES) / (std::string(codec.resource) + (codec.jsonText ? ".json" : ".bytes"));
    // The BSON skill table is optional and not shipped: its JSON form replaces it.
    if (codec.name == "RoleSkill" && !std::filesystem::exists(file)) return;
    std::ifstream in(file, std::ios::binary);
    // A fatal failure in this helper returns from the helper alone, so the caller's loop still
    // goes on to the remaining tables.
    ASSERT_TRUE(in) << file;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string raw = s.str();
    T table = codec.jsonText ? DecodeJsonTable<T>(raw, codec.resource)
                             : DecodeTable<T>(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()), codec.resource);
    const Bytes notation = Pakson::ToPakson(table);
    T back = Pakson::ToObject<T>(notation);
    // Equal records give equal BSON, bit for bit.
    EXPECT_EQ(EncodeTable(back), EncodeTable(table));
    // An empty table would survive the round trip without proving anything. The check is compiled
    // for maps only, as a single record such as the global configuration is not one.
    if constexpr (eng::serial::IsOrderedMap<T>::value) EXPECT_FALSE(table.empty());
}

// The codec list gives names at run time while RoundTrip needs a type at compile time, so this
// chain links the two. A newly registered table fails in the last branch until it gets one of its
// own. Both skill entries share a type and differ in the file and format their codec describes.
TEST(PaksonTables, EveryShippedTableComesBackEqual) {
    for (const TableCodec& c : TableCodecs()) {
        const std::string_view n = c.name;
        if (n == "Role") RoundTrip<RoleTable>(c);
        else if (n == "GlobalConfig") RoundTrip<GlobalConfigData>(c);
        else if (n == "LevelMap") RoundTrip<LevelMapTable>(c);
        else if (n == "Levels") RoundTrip<LevelTable>(c);
        else if (n == "CombatConfig") RoundTrip<CombatConfigTable>(c);
        else if (n == "RoleGear") RoundTrip<RoleGearTable>(c);
        else if (n == "RoleSkill" || n == "RoleSkilljson") RoundTrip<RoleSkillTable>(c);
        else if (n == "RoleQuality") RoundTrip<RoleQualityTable>(c);
        else if (n == "RoleConfig") RoundTrip<RoleConfigTable>(c);
        else if (n == "TeamLevel") RoundTrip<TeamLevelTable>(c);
        else if (n == "Gear") RoundTrip<GearTable>(c);
        else if (n == "Numbric") RoundTrip<NumericTable>(c);
        else if (n == "PatchNote") RoundTrip<PatchNoteTable>(c);
        else ADD_FAILURE() << "no round trip for table " << n;
    }
}

} // namespace
