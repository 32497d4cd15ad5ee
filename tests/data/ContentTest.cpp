// The shipped content: its constraints hold, the record counts of the content plan, a round trip
// through the table tool's conversions gives identical bytes, and the staged resources are current.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "data/ContentCheck.h"
#include "data/Tables.h"

namespace {

using namespace wg;
namespace fs = std::filesystem;

// The content folder is found relative to the fixtures folder that the build passes in as a macro,
// so the two must stay siblings. This path is also the base for the copies that the command line
// tests make.
const std::string kTables = std::string(WG_TEST_FIXTURES) + "/../content/tables";
const std::string kLanguages = std::string(WG_TEST_FIXTURES) + "/../content/Resources/Data/Language";

// The sources are read once, on the first call, and shared by the tests of this process. The
// reference is const because a test that edits the content must work on its own copy, or its
// damage would show up in the tests that run later.
const ContentSet& Shipped() {
    static const ContentSet set = LoadContentSources(kTables, kLanguages);
    return set;
}

std::vector<std::string> Errors(const ContentSet& set) {
    std::vector<std::string> out;
    for (const auto& v : CheckContent(set))
        if (!v.warning) out.push_back(FormatViolation(v));
    return out;
}

const std::string kResources = std::string(WG_TEST_FIXTURES) + "/../content/Resources";

// Same filter as above, for checks that also look at resource files through the options.
std::vector<std::string> Errors(const ContentSet& set, const CheckOptions& options) {
    std::vector<std::string> out;
    for (const auto& v : CheckContent(set, options))
        if (!v.warning) out.push_back(FormatViolation(v));
    return out;
}

// Comparing with an empty list instead of asking for its size makes a failure print the violations
// themselves.
TEST(ShippedContent, MeetsEveryConstraint) { EXPECT_EQ(Errors(Shipped()), std::vector<std::string>{}); }

// Every icon, sprite and template the tables and the screens' sprite lists name is shipped.
TEST(ShippedContent, MeetsEveryConstraintWithResourcesRequired) {
    EXPECT_EQ(Errors(Shipped(), ResourceFolderOptions(kResources, true)), std::vector<std::string>{});
}

// Each case breaks one thing in a fresh copy of the content or in the check options, then expects
// a violation that contains the given fragment. The resource files on disk are never changed;
// damage to a template happens in memory, in the loader.
TEST(ContentCheck, MissingArtIsAnErrorWhenResourcesAreRequired) {
    struct Case {
        const char* name;
        std::function<void(ContentSet&, CheckOptions&)> breakIt;
        const char* expect;
    };
    // Wraps the template loader so that the edit is applied to the document after loading. The old
    // loader is copied into the new one before it is replaced; calling o.loadTemplate from inside
    // the wrapper would recurse without end. A template that does not load stays empty and is not
    // edited.
    auto withFlags = [](std::function<void(eng::Json&)> edit) {
        return [edit](ContentSet&, CheckOptions& o) {
            auto load = o.loadTemplate;
            o.loadTemplate = [load, edit](std::string_view path) {
                auto doc = load(path);
                if (doc) edit(*doc);
                return doc;
            };
        };
    };
    // The quality flag component wherever the screen's tree holds it.
    std::function<eng::Json*(eng::Json&)> find = [&find](eng::Json& node) -> eng::Json* {
        // The copy returned by value() serves only to test the type. The loop itself runs over the
        // node in place, so the returned pointer refers to the caller's document and edits made
        // through it stick. Without a components array the loop goes over the node's own values
        // instead.
        for (auto& c : node.value("components", eng::Json::array()).is_array() && node.contains("components") ? node["components"] : node)
            if (c.is_object() && c.value("type", "") == "QualityFlag") return &c;
        // Depth first: a match inside an earlier child wins over a later sibling.
        if (node.contains("children"))
            for (auto& child : node["children"])
                if (eng::Json* f = find(child)) return f;
        return nullptr;
    };
    // The captured copy of find still recurses through the original by reference, so the original
    // must outlive each use of flag. It does, because both are locals of this test and the cases
    // run before it ends.
    auto flag = [find](eng::Json& doc) -> eng::Json& {
        eng::Json* f = find(doc);
        // Stops the case with a clear message instead of writing through a null pointer when the
        // screen no longer holds the component.
        if (!f) throw std::runtime_error("the preparation screen has no QualityFlag");
        return *f;
    };
    // The two sprite cases need different fragments: a bad name is reported at its index, as
    // "sprites.6 [C-38]", while a list that is one entry short is reported on the list, as
    // "sprites [C-38]". The space before the bracket keeps one from matching the other.
    const Case cases[] = {
        {"gear icon not drawn", [](ContentSet& c, CheckOptions&) { c.gears.at(1504).Icon = "UI/Gear/Missing"; }, "Gear data.1504 [C-20]"},
        {"a flag sprite not drawn", withFlags([flag](eng::Json& d) { flag(d)["sprites"][6] = "UI/Quality/Missing"; }),
         "QualityFlag.sprites.6 [C-38]"},
        {"a tier without a flag", withFlags([flag](eng::Json& d) { flag(d)["sprites"].erase(6); }), "QualityFlag.sprites [C-38]"},
        {"no preparation screen", [](ContentSet&, CheckOptions& o) {
             // An empty optional for any path plays the part of a screen that cannot be loaded.
             o.loadTemplate = [](std::string_view) { return std::optional<eng::Json>{}; };
         }, "UI/Prefabs/UIPrepare [C-38]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the content and the options are made anew for each case, so the damage of one case
        // cannot satisfy or disturb the next.
        ContentSet set = Shipped();
        CheckOptions options = ResourceFolderOptions(kResources, true);
        c.breakIt(set, options);
        auto errors = Errors(set, options);
        bool found = false;
        // One match is enough. Other violations may appear beside it, since a single edit can
        // break several rules.
        for (const auto& e : errors) found = found || e.find(c.expect) != std::string::npos;
        // The list of violations is built only when the expectation fails, because the macro skips
        // the streamed part on success.
        EXPECT_TRUE(found) << "violations:\n" << [&] {
            std::string s;
            for (const auto& e : errors) s += e + "\n";
            return s;
        }();
    }
}

TEST(ShippedContent, RecordCountsOfTheContentPlan) {
    const ContentSet& c = Shipped();
    // Counts the rows of a two-level table by adding the sizes of the inner maps; the outer size
    // alone would count only the groups. For levelMaps these are 44 rows in 7 groups.
    auto inner = [](const auto& nested) {
        std::size_t n = 0;
        for (const auto& [k, v] : nested) n += v.size();
        return n;
    };
    EXPECT_EQ(c.roles.size(), 10u);
    EXPECT_EQ(c.levelMaps.size(), 7u);
    EXPECT_EQ(inner(c.levelMaps), 44u);
    EXPECT_EQ(c.levels.size(), 89u);
    // The outer size counts levels, the inner sum counts rounds. The 89 levels are 8 + 36 Normal,
    // 43 Elite and 2 Epic, and their rounds add up to 16 + 108 + 172 + 6 = 302. Adding a level
    // therefore changes both numbers.
    EXPECT_EQ(c.combat.size(), 89u);
    // Normal levels have two rounds in chapter 1 (its seven stages and the entry before stage 2)
    // and three after it; Elite levels four, Epic levels three.
    EXPECT_EQ(inner(c.combat), 8u * 2 + 36u * 3 + 43u * 4 + 2u * 3);
    EXPECT_EQ(inner(c.roleGears), 84u);
    EXPECT_EQ(inner(c.qualities), 210u);
    EXPECT_EQ(c.roleConfigs.size(), 70u);
    EXPECT_EQ(c.teamLevels.size(), 1u);
    EXPECT_EQ(c.gears.size(), 126u);
    EXPECT_EQ(c.numerics.size(), 2u);
    EXPECT_EQ(inner(c.skills), 25u);
    EXPECT_EQ(c.patchNotes.size(), 4u);
    EXPECT_EQ(c.global.hero_color_limit, 21);
}

// The same scheme as the art test, but without check options, so these violations have to come
// from the tables and language texts alone.
TEST(ContentCheck, CatchesBrokenContent) {
    struct Case {
        const char* name;
        std::function<void(ContentSet&)> breakIt;
        const char* expect; // a fragment of the violation
    };
    // Rows are reached with at(), which throws when a key is gone; operator[] on a map would
    // quietly add an empty row and test something else. A fragment like "[C-2]" keeps its closing
    // bracket so that it does not match "[C-20]".
    const Case cases[] = {
        {"bread cost above the cap", [](ContentSet& c) { c.levels.at(1).ExpReward = 61; }, "Levels data.1 [C-9]"},
        {"gear level above the hero cap", [](ContentSet& c) { c.gears.at(101).LevelRequirement = 71; }, "Gear data.101 [C-20]"},
        {"gear frame out of range", [](ContentSet& c) { c.gears.at(101).Quality = 8; }, "Gear data.101 [C-20]"},
        {"numeric row missing", [](ContentSet& c) { c.numerics.erase(64); }, "Numbric data.64 [C-22]"},
        {"unknown monster", [](ContentSet& c) { c.combat.at(1).at(1).Monster1ID = 999; }, "CombatConfig data.1.1 [C-11]"},
        {"boss slot empty", [](ContentSet& c) { c.combat.at(1).at(2).BossPosition = {5}; }, "CombatConfig data.1.2 [C-10]"},
        {"chapter without a key end", [](ContentSet& c) {
             // KeyLevel is cleared in the Levels table, but the violation is expected on the
             // LevelMap chapter, since the rule spans both tables.
             for (int id : {7, 10007}) c.levels.at(id).KeyLevel = false;
         }, "LevelMap data.1 [C-6]"},
        {"group ids with a gap", [](ContentSet& c) { c.levelMaps.at(2).at(1).eid = 10009; }, "[C-2]"},
        {"quality key and value differ", [](ContentSet& c) { c.qualities.at(46).at(3).Quality = 4; }, "RoleQuality data.46.3 [C-16]"},
        {"quality limit too low", [](ContentSet& c) { c.global.hero_color_limit = 12; }, "[C-18]"},
        {"empty trophy slot below tier 12", [](ContentSet& c) { c.roleGears.at(35).at(5).Equip1ID = 0; }, "RoleGear data.35.5 [C-19]"},
        {"combo not on the first skill", [](ContentSet& c) { c.skills.at(46).at(1).Combo = 5; }, "RoleSkilljson data.46.1 [C-23]"},
        {"hero skill misnamed", [](ContentSet& c) { c.skills.at(33).at(2).SkillName = "Skill3"; }, "RoleSkilljson data.33.2 [C-23]"},
        {"ultimate costs more than the mana", [](ContentSet& c) { c.skills.at(35).at(3).GainMP = -1200; }, "[C-24]"},
        {"effects without values", [](ContentSet& c) { c.skills.at(46).at(1).EffectsValues.clear(); }, "[C-26]"},
        {"heal effect", [](ContentSet& c) { c.skills.at(46).at(1).Effects = {SkillsEffects::heal}; }, "[C-27]"},
        {"ally buff aimed at the enemy", [](ContentSet& c) {
             // Effects and EffectsValues get one entry each so that their lengths agree; the
             // target side is then the part that contradicts the buff.
             auto& s = c.skills.at(46).at(2);
             s.Effects = {SkillsEffects::attackUp};
             s.EffectsValues = {1};
             s.TargetSide = RoleSide::Enemy;
         }, "RoleSkilljson data.46.2 [C-27]"},
        {"Elite level marked Normal", [](ContentSet& c) { c.levels.at(10001).Difficulty = 1; }, "Levels data.10001 [C-9]"},
        {"difficulty out of range", [](ContentSet& c) { c.levels.at(10001).Difficulty = 0; }, "Levels data.10001 [C-9]"},
        {"Normal level marked Elite escapes no bread cap", [](ContentSet& c) {
             // Marking this level Elite can break C-9 by itself, as the mismatched Elite level
             // above does. The fragment therefore asks for the bread cost text with the value 90,
             // which proves that the cap was still applied.
             c.levels.at(2).Difficulty = 2;
             c.levels.at(2).ExpReward = 90;
         }, "bread cost ExpReward 90"},
        {"negative hero experience", [](ContentSet& c) { c.levels.at(10002).HeroexpReward = -5; }, "Levels data.10002 [C-36]"},
        {"model path climbing out", [](ContentSet& c) { c.roles.at(111).Model = "../../x"; }, "Role data.111 [paths]"},
        {"text key without English text", [](ContentSet& c) { c.roles.at(46).DisplayName = "KEY.999999"; }, "Language/en-US KEY.999999"},
        {"German misses a key", [](ContentSet& c) { c.languages.at("de-DE").erase("KEY.2832"); }, "Language/de-DE KEY.2832"},
        {"format text without argument", [](ContentSet& c) { c.languages.at("en-US")["KEY.7829"] = "Lv."; }, "[C-35]"},
        {"too few patch notes", [](ContentSet& c) { c.patchNotes.erase(1); c.patchNotes.erase(2); }, "PatchNote [C-37]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContentSet set = Shipped();
        c.breakIt(set);
        auto errors = Errors(set);
        bool found = false;
        for (const auto& e : errors) found = found || e.find(c.expect) != std::string::npos;
        EXPECT_TRUE(found) << "violations:\n" << [&] {
            std::string s;
            for (const auto& e : errors) s += e + "\n";
            return s;
        }();
    }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, not an error, so a missing staged table shows up as a difference from the built bytes.
std::vector<std::uint8_t> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = std::move(s).str();
    return {t.begin(), t.end()};
}

// Builds each source table in memory, dumps it to JSON and builds it again. Bytes are compared,
// not JSON text, because the layout of the source file may differ from that of the dump.
TEST(TableTool, BuildDumpBuildGivesIdenticalBytesAndStagedTablesAreCurrent) {
    int tables = 0;
    for (const TableCodec& codec : TableCodecs()) {
        fs::path src = fs::path(kTables) / (std::string(codec.name) + ".json");
        // Codecs without a source table are skipped; the count after the loop catches a table that
        // disappears and would otherwise be skipped unnoticed.
        if (!fs::exists(src)) continue;
        SCOPED_TRACE(codec.name);
        ++tables;
        auto text = ReadAll(src);
        auto built = codec.fromJson(eng::Json::parse(text.begin(), text.end()), codec.name);
        eng::Json dumped = codec.toJson(built, codec.resource);
        ASSERT_TRUE(dumped.contains("data"));
        EXPECT_EQ(codec.fromJson(dumped, codec.name), built);
        fs::path staged = fs::path(WG_STAGED_RESOURCES) / "Data" / (std::string(codec.name) + (codec.jsonText ? ".json" : ".bytes"));
        // Fails when a source table was edited but the staged resources were not rebuilt from it.
        EXPECT_EQ(ReadAll(staged), built) << staged;
    }
    EXPECT_EQ(tables, 13);
    // RoleSkill ships only as the JSON table.
    EXPECT_FALSE(fs::exists(fs::path(WG_STAGED_RESOURCES) / "Data" / "RoleSkill.bytes"));
}

// Runs the tool through the shell and returns its exit code, or -1 if it could not be started or
// was ended by a signal. Standard error is merged into out, so messages and results arrive
// together. The arguments are not quoted, so paths in them must be free of spaces and shell
// characters.
int RunTool(const std::string& args, std::string* out = nullptr) {
    std::string cmd = std::string(WG_BINARY_DIR) + "/waveguard-tables " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    std::string text;
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // The pipe has been read to its end by now, so the tool cannot be left blocked on a full pipe
    // while pclose waits for it.
    int status = pclose(p);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TableTool, CommandLine) {
    std::string out;
    EXPECT_NE(RunTool("--no-such-flag", &out), 0);
    EXPECT_NE(out.find("Usage"), std::string::npos) << out;
    EXPECT_NE(RunTool("", &out), 0);
    EXPECT_NE(RunTool("dump /no/such/file.bytes", &out), 0);
    ASSERT_EQ(RunTool("dump " + std::string(WG_STAGED_RESOURCES) + "/Data/Numbric.bytes", &out), 0) << out;
    // Because RunTool merges standard error, this parse also requires that a successful dump
    // prints nothing besides the JSON.
    eng::Json j = eng::Json::parse(out);
    EXPECT_EQ(j["data"]["64"]["Param"], 1);
    EXPECT_EQ(j["data"]["10"].begin().key(), "Param"); // declaration order
    // A table that breaks a rule makes check fail and name table, key and rule.
    fs::path dir = fs::temp_directory_path() / ("wg_check_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The complete set of tables is copied first, so that the numeric table replaced below is the
    // only difference from the shipped content.
    for (const auto& e : fs::directory_iterator(kTables)) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(dir / "Numbric.json") << R"({"data": {"10": {"Param": 1}}})";
    }
    EXPECT_EQ(RunTool("check " + dir.string() + " --languages " + kLanguages, &out), 1);
    EXPECT_NE(out.find("Numbric data.64 [C-22]"), std::string::npos) << out;
    fs::remove_all(dir);
}

// The game refuses a numeric table without rows 10 and 64 at boot; the build must refuse to make
// one, with the game's message, and leave no table file behind.
TEST(TableTool, BuildRefusesANumericTableWithoutTheDamageRows) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    fs::path dir = fs::temp_directory_path() / ("wg_build_numbric_" + std::to_string(::getpid()));
    fs::path out = dir / "out";
    fs::create_directories(dir / "src");
    struct Case {
        const char* json;
        const char* message;
    };
    // The first two cases each leave out one of the two needed rows. The third has both, so only
    // the negative Arg can be the reason for the refusal.
    const Case cases[] = {
        {R"({"data": {"10": {"Param": 1, "Arg": 1}}})",
         "Data/Numbric: element 'data.64' is missing (damage resolution needs entries 10 and 64)"},
        {R"({"data": {"64": {"Param": 1}}})",
         "Data/Numbric: element 'data.10' is missing (damage resolution needs entries 10 and 64)"},
        {R"({"data": {"10": {"Param": 1, "Arg": -1}, "64": {"Param": 1}}})",
         "Data/Numbric: element 'data.10' has a negative Param or Arg"},
    };
    std::string text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Clears the output of the previous round, so the check for a missing Numbric.bytes speaks
        // about this build alone.
        fs::remove_all(out);
        { std::ofstream(dir / "src" / "Numbric.json") << c.json; }
        EXPECT_EQ(RunTool("build " + (dir / "src").string() + " " + out.string(), &text), 1) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(out / "Numbric.bytes"));
    }
    // The shipped rows build.
    fs::copy_file(fs::path(kTables) / "Numbric.json", dir / "src" / "Numbric.json", fs::copy_options::overwrite_existing);
    // The source folder holds only this one table, so the build must also accept a partial set.
    EXPECT_EQ(RunTool("build " + (dir / "src").string() + " " + out.string(), &text), 0) << text;
    EXPECT_TRUE(fs::exists(out / "Numbric.bytes"));
    fs::remove_all(dir);
}

} // namespace

namespace {

// Every shipped table converted to the notation dumps the same JSON as its resource, and converts
// back to the same resource bytes; the other directions go through the same documents.
TEST(TableTool, ConvertThroughTheNotationKeepsEveryTable) {
    fs::path dir = fs::temp_directory_path() / ("wg_convert_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string out, dumped;
    for (const TableCodec& codec : TableCodecs()) {
        const fs::path res = fs::path(WG_STAGED_RESOURCES) / "Data" / (std::string(codec.name) + (codec.jsonText ? ".json" : ".bytes"));
        if (!fs::exists(res)) continue;
        SCOPED_TRACE(codec.name);
        const std::string name = " --table " + std::string(codec.name);
        const fs::path pak = dir / (std::string(codec.name) + ".pakson");
        // The option --from bson is given for each table, including those whose resource is JSON
        // text. Likewise --to bson below must give back the resource's own bytes in both cases.
        ASSERT_EQ(RunTool("convert " + res.string() + " " + pak.string() + name + " --from bson --to pakson", &out), 0) << out;
        ASSERT_EQ(RunTool("dump " + pak.string() + name + " --format pakson", &out), 0) << out;
        ASSERT_EQ(RunTool("dump " + res.string() + name, &dumped), 0) << dumped;
        // Compared as text, so the order of keys and the layout must match as well as the values.
        EXPECT_EQ(out, dumped);
        const fs::path back = dir / (std::string(codec.name) + ".back");
        // No --from here: the tool has to recognise the notation by itself.
        ASSERT_EQ(RunTool("convert " + pak.string() + " " + back.string() + name + " --to bson", &out), 0) << out;
        EXPECT_EQ(ReadAll(back), ReadAll(res));
        const fs::path json = dir / (std::string(codec.name) + ".json");
        ASSERT_EQ(RunTool("convert " + pak.string() + " " + json.string() + name + " --to json", &out), 0) << out;
        // Compared as parsed documents, since the converted file may be laid out differently from
        // a dump.
        EXPECT_EQ(eng::Json::parse(ReadAll(json)), eng::Json::parse(dumped));
    }
    // A broken notation file is refused with the position, and nothing is written.
    { std::ofstream(dir / "bad.pakson", std::ios::binary) << std::string("\x01\x07\x01" "a\x0a", 5); }
    // The literal above is split before the letter a because a hex escape takes in as many hex
    // digits as follow, so \x01a would become a single character. The five bytes have indexes 0 to
    // 4, which makes index 4 in the message the last one.
    EXPECT_EQ(RunTool("convert " + (dir / "bad.pakson").string() + " " + (dir / "bad.out").string() + " --table Numbric --to json", &out), 1);
    EXPECT_NE(out.find("Data/Numbric: document expecting a colon at index = 4"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "bad.out"));
    fs::remove_all(dir);
}

} // namespace

namespace {

// The maintenance subcommands on a user folder: the shipped tables in the notation renew into
// table files that dump as the shipped ones; pack reduces; a missing old file is an error.
TEST(TableTool, MaintenanceOnAUserFolder) {
    const fs::path dir = fs::temp_directory_path() / ("wg_maintain_" + std::to_string(::getpid()));
    const fs::path notation = dir / "notation", user = dir / "user";
    fs::create_directories(notation);
    fs::create_directories(user);
    const fs::path data = fs::path(WG_STAGED_RESOURCES) / "Data";
    const char* names[] = {"Role", "GlobalConfig", "LevelMap", "Levels", "CombatConfig", "RoleGear",
                           "RoleQuality", "RoleConfig", "TeamLevel", "Gear", "Numbric"};
    std::string out, want;
    // A failed assertion leaves the whole test, as the later steps need the complete notation
    // folder.
    for (const char* n : names)
        ASSERT_EQ(RunTool("convert " + (data / (std::string(n) + ".bytes")).string() + " " + (notation / (std::string(n) + ".pakson")).string() + " --to pakson", &out), 0) << out;
    ASSERT_EQ(RunTool("renew " + user.string() + " --notation " + notation.string(), &out), 0) << out;
    for (const char* n : names) {
        SCOPED_TRACE(n);
        ASSERT_EQ(RunTool("dump " + (user / (std::string(n) + ".bytes")).string(), &out), 0) << out;
        ASSERT_EQ(RunTool("dump " + (data / (std::string(n) + ".bytes")).string(), &want), 0) << want;
        // Both dumps come from the same tool, so equal text means that the trip through the
        // notation and renew lost nothing that a dump shows.
        EXPECT_EQ(out, want);
    }
    // Must come after the comparison above, because pack reduces the tables in the user folder and
    // they would no longer equal the shipped ones.
    ASSERT_EQ(RunTool("pack " + user.string() + " --resources " + std::string(WG_STAGED_RESOURCES), &out), 0) << out;
    ASSERT_EQ(RunTool("dump " + (user / "Gear.bytes").string(), &out), 0) << out;
    for (const auto& [id, gear] : eng::Json::parse(out)["data"].items()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(gear["Category"] == "KEY.318" || gear["Category"] == "KEY.350");
    }
    ASSERT_EQ(RunTool("save-json " + user.string() + " --resources " + std::string(WG_STAGED_RESOURCES), &out), 0) << out;
    EXPECT_TRUE(fs::exists(user / "Wave.json"));
    // Nothing in this test creates the Old folder, so load-old has to stop with exit code 1 and
    // name the file it could not read.
    EXPECT_EQ(RunTool("load-old " + user.string() + " --resources " + std::string(WG_STAGED_RESOURCES), &out), 1);
    EXPECT_NE(out.find("Old/RoleGear.bytes: document cannot be read"), std::string::npos) << out;
    fs::remove_all(dir);
}

} // namespace
