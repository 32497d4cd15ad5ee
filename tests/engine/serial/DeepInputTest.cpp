// Every reader of outside data refuses structures nested deeper than it can handle, with an error
// naming the file, instead of overflowing the stack (then or later, when the value is copied).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "data/Tables.h"
#include "engine/assets/AssetPack.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/input/Bindings.h"
#include "engine/serial/Bson.h"
#include "engine/serial/Json.h"

namespace {

// "[[[...1...]]]" nested `depth` deep.
std::string DeepArray(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }
// {"a":{"a":...{}...}} nested `depth` deep.
std::string DeepObject(int depth) {
    // The innermost {} is an object too, so the text holds depth + 1 objects: DeepObject(1) gives
    // {"a":{}}, which is two levels.
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{\"a\":";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "}";
    return s;
}

// Five hundred times the 200 levels the error messages name, so a reader that recursed once per
// level would risk running out of stack.
constexpr int kHostile = 100000;

// Probes both sides of the limit, then far beyond it. The expected message spells out 200, so
// changing kMaxJsonDepth means changing the messages in these tests as well.
TEST(DeepInput, JsonIsParsedUpToTheLimitAndRefusedBeyond) {
    std::string why;
    EXPECT_FALSE(eng::ParseJson(DeepArray(eng::kMaxJsonDepth), &why).is_discarded()) << why;
    // One less than for arrays, because DeepObject adds the innermost {}: this text nests exactly
    // kMaxJsonDepth levels.
    EXPECT_FALSE(eng::ParseJson(DeepObject(eng::kMaxJsonDepth - 1), &why).is_discarded()) << why;
    // The first two texts are a single level too deep; the last hides the depth under a member, so
    // the count has to cover nested values and not just the root.
    for (const std::string& text : {DeepArray(eng::kMaxJsonDepth + 1), DeepObject(eng::kMaxJsonDepth), DeepArray(kHostile),
                                    "{\"k\":" + DeepObject(kHostile) + "}"}) {
        // Cleared so that the message left by the previous text cannot satisfy the comparison
        // below.
        why.clear();
        EXPECT_TRUE(eng::ParseJson(text, &why).is_discarded());
        EXPECT_EQ(why, "nests deeper than 200 levels");
    }
    // Malformed text still says what the parser found.
    EXPECT_TRUE(eng::ParseJson("{\"a\":", &why).is_discarded());
    // Only a fragment is matched, since the rest of the wording belongs to the parser.
    EXPECT_NE(why.find("parse error"), std::string::npos) << why;
}

// Follows one bad file through its whole life: refused on load, moved aside, replaced by a good
// save, and read back.
TEST(DeepInput, ADeepPreferencesFileIsSetAsideAndDefaultsUsed) {
    const std::string dir = wgtest::TempDir("deep-prefs");
    // The data path is shared by the whole process, so the old one is kept and put back at the
    // end.
    const std::string before = eng::Application::PersistentDataPath();
    eng::Application::SetPersistentDataPath(dir);
    {
        // The inner scope closes the stream, which flushes the text to disk before Reload reads
        // it.
        std::ofstream out(dir + "/prefs.json");
        out << "{\"Volume\": 3, \"deep\": " << DeepArray(kHostile) << "}";
    }
    eng::Prefs::Reload();
    // The file says 3 and the fallback is 7, so getting 7 shows that even the well-formed member
    // before the deep one was dropped.
    EXPECT_EQ(eng::Prefs::GetInt("Volume", 7), 7);
    eng::Prefs::SetInt("Volume", 4);  // adding a key copied the deep value before
    EXPECT_TRUE(eng::Prefs::Save());
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().starts_with("prefs.json.corrupt-")) ++aside;
    // Exactly one: the refused file was kept under a new name, and neither SetInt nor Save set
    // aside another.
    EXPECT_EQ(aside, 1);
    // Drops what is in memory, so the 4 below must come from the file that Save wrote.
    eng::Prefs::Reload();
    EXPECT_EQ(eng::Prefs::GetInt("Volume", 7), 4);
    eng::Application::SetPersistentDataPath(before);
    // Loads from the restored path again; otherwise later tests in this process would still see
    // the 4 set here.
    eng::Prefs::Reload();
}

// Two separate limits are checked: the depth of the JSON text, and the depth of the object tree
// built from it.
TEST(DeepInput, TemplatesRefuseDeepJsonAndDeepChildren) {
    try {
        eng::Template::Parse("{\"name\":\"x\",\"components\":[{\"type\":\"Transform\",\"v\":" + DeepArray(kHostile) + "}]}",
                             "UI/Deep.prefab");
        // Without this a Parse that returned normally would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "no error";
    } catch (const eng::TemplateError& e) {
        EXPECT_STREQ(e.what(), "UI/Deep.prefab: root: not valid JSON (nests deeper than 200 levels)");
    }
    // 90 levels of children fit the JSON limit but not the tree's.
    std::string text;
    // Each level opens an object and an array, so with the final {} the text nests 2 * 90 + 1 =
    // 181 levels, under 200, while the tree has 91 objects in a line, over 64.
    for (int i = 0; i < 90; ++i) text += "{\"name\":\"n\",\"children\":[";
    text += "{}";
    for (int i = 0; i < 90; ++i) text += "]}";
    try {
        eng::Template::Parse(text, "UI/Tall.prefab");
        ADD_FAILURE() << "no error";
    } catch (const eng::TemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("UI/Tall.prefab: "), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("objects nest deeper than 64 levels"), std::string::npos) << e.what();
    }
}

TEST(DeepInput, TemplateNumbersOutOfRangeAreErrors) {
    // An int field given 1e300, a float given 1e300: both refused, neither converted.
    for (const char* field : {"\"layer\": 1e300", "\"rotation\": 1e300", "\"position\": [1e300, 0]"}) {
        SCOPED_TRACE(field);
        // 1e300 is a valid JSON number and finite as a double, so the error has to come from
        // fitting it to the field and not from parsing.
        EXPECT_THROW(eng::Template::Parse(std::string("{\"name\":\"x\",") + field + "}", "T.prefab"), eng::TemplateError);
    }
}

// A BSON document nested `depth` deep: {"a": {"a": ... {} ...}}.
std::vector<std::uint8_t> DeepBson(int depth) {
    // Written front to back with no patching, because every length can be worked out beforehand.
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        // BSON lengths are little-endian, so the low byte goes first.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (int i = depth; i > 0; --i) {
        // A level costs 8 bytes around its child: 4 of length, 3 of element header and 1 closing
        // zero. The empty document inside takes 5, so i levels take 5 + 8 * i; for i = 1 that is
        // 13.
        put32(5 + 8 * static_cast<std::uint32_t>(i));
        // Type 0x03 marks an embedded document; the name "a" and its terminating zero follow.
        out.insert(out.end(), {0x03, 'a', 0});
    }
    put32(5);
    out.push_back(0);
    // One closing zero for each enclosing document; the innermost already has its own.
    for (int i = 0; i < depth; ++i) out.push_back(0);
    return out;
}

TEST(DeepInput, ResourcePacksRefuseDeepDocuments) {
    // A shallow document from the same builder passes, so the refusal below is due to depth and
    // not to malformed bytes.
    EXPECT_NO_THROW(eng::serial::CheckBsonDepth(DeepBson(10), 200));
    try {
        eng::AssetPack::FromMemory(DeepBson(kHostile), "Bundles/deep.assets");
        ADD_FAILURE() << "no error";
    } catch (const eng::PackError& e) {
        EXPECT_NE(std::string(e.what()).find("Bundles/deep.assets: "), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("nests deeper than 200 levels"), std::string::npos) << e.what();
    }
}

TEST(DeepInput, StoredControlsAndJsonTablesRefuseDeepNesting) {
    std::string error;
    // The deep part sits under "inputs" beside a valid version, while the call further down gets
    // it at the root.
    EXPECT_FALSE(eng::BindingTable::WithOverrides(eng::BindingTable::Shipped(),
                                                  "{\"version\":1,\"inputs\":" + DeepObject(kHostile) + "}", &error));
    EXPECT_NE(error.find("nests deeper than 200 levels"), std::string::npos) << error;
    EXPECT_FALSE(eng::BindingTable::FromJsonText(DeepArray(kHostile), &error));
    EXPECT_NE(error.find("nests deeper than 200 levels"), std::string::npos) << error;
    try {
        wg::DecodeJsonTable<wg::RoleTable>("{\"data\":" + DeepObject(kHostile) + "}", "Data/Role");
        ADD_FAILURE() << "no error";
    } catch (const eng::serial::DecodeError& e) {
        EXPECT_STREQ(e.what(), "Data/Role: document is not valid JSON (nests deeper than 200 levels)");
    }
}

TEST(TableValues, NonFiniteNumbersAreRefusedNamingTableRowAndField) {
    // Binary tables: an agility of infinity (or NaN) would make a battle that never ends.
    for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        SCOPED_TRACE(bad);
        eng::serial::BsonWriter w;
        // Builds {"data": {"46": {"Values": [1, bad]}}}. BSON arrays name their elements by index,
        // hence "0" and "1", and the End calls close the levels from the inside out.
        w.BeginDocument("data");
        w.BeginDocument("46");
        w.BeginArray("Values");
        w.Double("0", 1);
        w.Double("1", bad);
        w.EndArray();
        w.EndDocument();
        w.EndDocument();
        auto bytes = w.Finish();
        // DecodeTable takes the scrambled form, so the plain bytes are scrambled in place first.
        eng::serial::Scramble(bytes);
        try {
            wg::DecodeTable<wg::RoleTable>(bytes, "Data/Role");
            ADD_FAILURE() << "no error";
        } catch (const eng::serial::DecodeError& e) {
            EXPECT_EQ(e.Source(), "Data/Role");
            // The path ends in 1, the index of the bad cell; the good value at index 0 was
            // accepted.
            EXPECT_EQ(e.Path(), "data.46.Values.1");
            EXPECT_NE(e.Detail().find("expected a finite number"), std::string::npos) << e.what();
        }
    }
    // JSON tables: 1e39 is finite as a double and infinite as the float the cell holds.
    try {
        wg::DecodeJsonTable<wg::RoleTable>(R"({"data":{"46":{"Values":[1, 1e39]}}})", "Data/Role");
        ADD_FAILURE() << "no error";
    } catch (const eng::serial::DecodeError& e) {
        EXPECT_EQ(e.Path(), "data.46.Values.1");
        EXPECT_NE(e.Detail().find("expected a finite number"), std::string::npos) << e.what();
    }
}

} // namespace
