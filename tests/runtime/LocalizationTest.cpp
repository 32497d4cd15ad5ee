// Localization: the language file parser, the language choice and its fallbacks, lookups, and the
// shipped language files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "data/ContentCheck.h"
#include "runtime/Local.h"
#include "runtime/LocalizationManager.h"

namespace {

using namespace wg;

// Each row is parsed as a whole file of one line, so a row yields either exactly one entry and no
// bad line, or no entry and one bad line.
TEST(LanguageFile, LineRules) {
    struct Case {
        const char* line;
        const char* key;   // nullptr: the line is skipped
        const char* value;
    };
    // The rows fix the order of the trimming. In the KEY.5 row the closing semicolons go first and
    // then the quotes, so the semicolon inside the text survives. The KEY.6 row splits at the
    // first equals sign, which leaves a=b=c as value. The backslash and n in KEY.7 are two
    // characters in the file and become one line break. An empty value, as in KEY.9, is still an
    // entry, while an empty key is not.
    const Case cases[] = {
        {"KEY.5=\"Hello; world\";;", "KEY.5", "Hello; world"},
        {"KEY.6=a=b=c;", "KEY.6", "a=b=c"},
        {"KEY.7=two\\nlines", "KEY.7", "two\nlines"},
        {"  KEY.8 = spaced ;", "KEY.8", "spaced"},
        {"KEY.9=", "KEY.9", ""},
        {"\"KEY.10\"=\"quoted\"", "KEY.10", "quoted"},
        {"KEY.11=text;with;inner;", "KEY.11", "text;with;inner"},
        {"no equals sign", nullptr, nullptr},
        {"=value without key", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LanguageFile f = ParseLanguageFile(c.line);
        if (!c.key) {
            EXPECT_TRUE(f.entries.empty());
            // A skipped line is reported unchanged, so that it can be found again in the language
            // file.
            EXPECT_EQ(f.badLines, std::vector<std::string>{c.line});
            continue;
        }
        // This has to stop the test on failure, because begin() is dereferenced next and must not
        // be the end of an empty map.
        ASSERT_EQ(f.entries.size(), 1u);
        EXPECT_EQ(f.entries.begin()->first, c.key);
        EXPECT_EQ(f.entries.begin()->second, c.value);
        EXPECT_TRUE(f.badLines.empty());
    }
}

TEST(LanguageFile, LineBreaksLaterLinesAndBadLinesKeepTheGoodOnes) {
    // The text mixes the three line endings: CR LF after A=1, two lone CRs after the broken line,
    // and LF elsewhere. The doubled ones produce empty lines, which count neither as entries nor
    // as bad lines.
    LanguageFile f = ParseLanguageFile("A=1;\r\nbroken\r\rB=2\nA=3;\n\n=x\nC=4");
    EXPECT_EQ(f.entries.size(), 3u);
    EXPECT_EQ(f.entries.at("A"), "3"); // a later line wins
    EXPECT_EQ(f.entries.at("B"), "2");
    EXPECT_EQ(f.entries.at("C"), "4");
    // The messages keep one value for each good line in file order. The 1 of the first A stays
    // here although the later A=3 has replaced it in the entries.
    EXPECT_EQ(f.messages, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(f.badLines, (std::vector<std::string>{"broken", "=x"}));
}

class Manager : public ::testing::Test {
protected:
    // The manager reads from the map instead of the disk, so a test decides which languages exist
    // by editing files before it calls LoadDict.
    void SetUp() override {
        files["Data/Language/en-US"] = "KEY.1=One;\nKEY.968=Strength;";
        files["Data/Language/de-DE"] = "KEY.1=Eins;";
        files["Data/Language/he-IL"] = "KEY.1=Hebrew one;";
        // Each path is recorded before the lookup, so requests for absent files show up too. An
        // absent file answers nullopt, which is different from an empty text and is what sends the
        // manager to its fallback. The lambda holds this, which works because m is a member of the
        // same fixture and is destroyed before the two containers.
        m.loadText = [this](std::string_view p) -> std::optional<std::string> {
            requested.emplace_back(p);
            auto it = files.find(std::string(p));
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
    std::map<std::string, std::string> files;
    std::vector<std::string> requested;
    LocalizationManager m;
};

TEST_F(Manager, LanguageChoiceAndFallbacks) {
    struct Case {
        const char* name;
        bool useSystem;
        int device;
        const char* user;
        const char* expectLanguage;
        const char* expectOne;
        const char* asked = nullptr;  // a language file that must have been asked for
    };
    // With useSystem false the device number has no influence: 15 selects German in the third row,
    // yet the second row stays English. With useSystem true the stored language is ignored even as
    // a fallback, so device 13 with a stored de-DE ends in English and not in German.
    const Case cases[] = {
        {"stored German", false, 10, "de-DE", "de-DE", "Eins"},
        {"stored English", false, 15, "en-US", "en-US", "One"},
        {"device German", true, 15, "en-US", "de-DE", "Eins"},
        {"device Hebrew", true, 17, "en-US", "he-IL", "Hebrew one"},
        {"known but no file", false, 10, "fr-FR", "en-US", "One"},
        {"device not listed", true, 13, "de-DE", "en-US", "One"},
        {"device unknown tries zh-TW", true, LocalizationManager::kUnknownDeviceLanguage, "de-DE", "en-US", "One", "zh-TW"},
        {"path climbing out", false, 10, "../../../etc/passwd", "en-US", "One"},
        {"absolute path", false, 10, "/etc/passwd", "en-US", "One"},
        {"placeholder code", false, 10, "systemLanguage", "en-US", "One"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager and the request list are shared by the rows. The list is emptied and the
        // three inputs are set again each time, so that no row passes on what an earlier one left
        // behind.
        requested.clear();
        m.useSystemLanguage = c.useSystem;
        m.deviceLanguage = [&] { return c.device; };
        // LoadDict works from the systemLanguage field and not from the device callback, so the
        // field must be filled after the callback is set and before the load.
        m.systemLanguage = m.GetSystemLanguage();
        m.userLanguage = c.user;
        m.LoadDict();
        EXPECT_EQ(m.CurrentLanguage(), c.expectLanguage);
        EXPECT_EQ(m.GetString("KEY.1"), c.expectOne);
        if (c.asked)
            EXPECT_NE(std::find(requested.begin(), requested.end(), std::string("Data/Language/") + c.asked), requested.end())
                << c.asked << " was not asked for";
        // Whatever the stored code was, the loader may be asked for nothing but plain names of
        // known languages. The prefix has 14 characters, so substr(14) is the bare code, for
        // example de-DE. The rows with paths in place of a code depend on this loop, since their
        // English result alone would not show that no foreign path was tried.
        for (const auto& p : requested) {
            EXPECT_EQ(p.rfind("Data/Language/", 0), 0u) << p;
            EXPECT_EQ(p.find(".."), std::string::npos) << p;
            EXPECT_TRUE(m.IsKnownLanguage(p.substr(14))) << p;
        }
    }
    m.deviceLanguage = [] { return LocalizationManager::kUnknownDeviceLanguage; };
    EXPECT_EQ(m.GetSystemLanguage(), "zh-TW");
}

TEST_F(Manager, RightToLeftLanguagesFillTheOriginalCopy) {
    m.useSystemLanguage = true;
    m.systemLanguage = "he-IL";
    m.LoadDict();
    EXPECT_EQ(m.DictOrg, m.Dict);
    EXPECT_EQ(m.GetStringOrg("KEY.1"), "Hebrew one");
    // Switching to a left-to-right language must empty the copy again. Otherwise GetStringOrg
    // would go on answering in Hebrew; with the copy empty it takes the text from Dict.
    m.systemLanguage = "de-DE";
    m.LoadDict();
    EXPECT_TRUE(m.DictOrg.empty());
    EXPECT_EQ(m.GetStringOrg("KEY.1"), "Eins");
}

TEST_F(Manager, LookupsAndAttributeNames) {
    m.userLanguage = "en-US";
    m.LoadDict();
    EXPECT_EQ(m.GetString("KEY.1"), "One");
    EXPECT_EQ(m.GetString("KEY.404"), "KEY.404"); // a missing key shows as itself
    // This call names no manager, so it has to reach the one that the test has just loaded.
    EXPECT_EQ(Localization::GetString("KEY.1"), "One");
    using H = Common::HERO_ATTR_TYPE;
    // The three results differ on purpose: a key with text gives the text, a key that the file
    // lacks gives the key itself, and a type that has no key gives an empty string.
    EXPECT_EQ(m.GetPropertyName(H::HERO_ATTR_Strength), "Strength");
    EXPECT_EQ(m.GetPropertyName(H::HERO_ATTR_HP), "KEY.2660"); // key without text
    EXPECT_EQ(m.GetPropertyName(H::HERO_ATTR_MP), "");          // type without key
    // The way back from key to type does not need a loaded text: KEY.969 is absent from the
    // English test file and is still recognised. An unknown key gives HERO_ATTR_NONE.
    EXPECT_EQ(m.GetPropertyByKeyName("KEY.969"), H::HERO_ATTR_Agility);
    EXPECT_EQ(m.GetPropertyByKeyName("KEY.999"), H::HERO_ATTR_NONE);
    EXPECT_EQ(m.strDic.size(), 31u);
    EXPECT_EQ(m.strDic.begin()->first, H::HERO_ATTR_Strength);
    EXPECT_EQ(m.messges.size(), 2u);
    // The number is the position of the text in the file, so 2 finds the second of the two lines.
    EXPECT_EQ(m.messges.at(2), "Strength");
}

TEST_F(Manager, DurationTextsComeFromTheLoadedLanguage) {
    files["Data/Language/de-DE"] = "KEY.2182=T;\nKEY.2183=Std;\nKEY.2184=Min;\nKEY.2185=Sek;";
    m.userLanguage = "de-DE";
    m.LoadDict();
    EXPECT_EQ(Local::FormatTimeChar(1, 2, 3, 4, 4), "1T 2Std 3Min 4Sek");
    // Leading sections that are zero are left out, but the blank in front of the minutes stays,
    // hence the space at the start.
    EXPECT_EQ(Local::FormatTimeChar(0, 0, 3, 4, 4), " 3Min 4Sek");
    // What the bread counter shows: the same sections as the fixed-letter form, in German units.
    EXPECT_EQ(Local::FormatDuration(359, 3), "5Min 59Sek");
    // 90005 s are 86400 + 3600 + 5, that is 1 day, 1 hour, 0 minutes and 5 seconds. The limit of 3
    // sections cuts the seconds off, while the zero minutes stay because a larger section stands
    // before them.
    EXPECT_EQ(Local::FormatDuration(90005, 3), "1T 1Std 0Min");
    EXPECT_EQ(Local::FormatDuration(59, 3), "59Sek");
}

TEST_F(Manager, MissingEnglishFileLeavesKeysShowingThemselves) {
    // This removes the German file and also the English one that serves as its fallback, so
    // LoadDict ends with nothing to read. The manager still names en-US as its language.
    files.clear();
    m.userLanguage = "de-DE";
    m.LoadDict();
    EXPECT_TRUE(m.Dict.empty());
    EXPECT_EQ(m.GetString("KEY.1"), "KEY.1");
    EXPECT_EQ(m.CurrentLanguage(), "en-US");
}

// A file that cannot be opened gives an empty text, and that gives an empty map without a bad
// line. The caller therefore has to check for emptiness itself.
std::map<std::string, std::string> ReadLanguage(const std::string& code) {
    std::ifstream in(std::string(WG_TEST_FIXTURES) + "/../content/Resources/Data/Language/" + code + ".txt");
    std::ostringstream s;
    s << in.rdbuf();
    LanguageFile f = ParseLanguageFile(s.str());
    EXPECT_TRUE(f.badLines.empty()) << code;
    return {f.entries.begin(), f.entries.end()};
}

TEST(ShippedLanguages, EnglishHasEveryFixedKeyAndGermanEveryEnglishKey) {
    auto en = ReadLanguage("en-US");
    auto de = ReadLanguage("de-DE");
    // Without this stop an unreadable English file would let the loop over its entries pass with
    // nothing to compare, and en.at below would throw.
    ASSERT_FALSE(en.empty());
    for (const auto& k : FixedLocalizationKeys()) EXPECT_TRUE(en.contains(k)) << k;
    for (const auto& [k, v] : en) {
        EXPECT_TRUE(de.contains(k)) << k;
        EXPECT_FALSE(v.empty()) << k;
    }
    // The loop has shown that German holds each English key. Equal sizes then leave no room for a
    // German key that English lacks.
    EXPECT_EQ(en.size(), de.size());
    EXPECT_EQ(en.at("KEY.7829"), "Lv. {0}");
}

} // namespace
