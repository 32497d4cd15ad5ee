// Every label of every shipped template gets its words from the language files: fixed words carry
// a LocalizedLabel key whose en-US entry is the template's text, labels the code fills in are
// marked and empty, and anything else holds no word at all. Every language file holds every key
// the other files hold, so no screen shows a raw key in one language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/LocalizationManager.h"

namespace {

namespace fs = std::filesystem;
using Languages = std::map<std::string, wg::LanguageFile>;  // code -> file

const fs::path kResources = WG_SOURCE_RESOURCES;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Languages ShippedLanguages() {
    Languages out;
    for (const auto& e : fs::directory_iterator(kResources / "Data" / "Language"))
        if (e.path().extension() == ".txt") out[e.path().stem().string()] = wg::ParseLanguageFile(ReadAll(e.path()));
    return out;
}

// A word: two letters in a row once rich-text tags are gone (a UTF-8 byte above 0x7f counts as a
// letter, so "Schließen" is a word and "ß" alone is not one).
bool HasWord(const std::string& text) {
    int run = 0;
    bool inTag = false;
    for (unsigned char c : text) {
        if (c == '<') inTag = true;
        if (inTag) {
            if (c == '>') inTag = false;
            run = 0;
            continue;
        }
        run = (std::isalpha(c) || c >= 0x80) ? run + 1 : 0;
        if (run >= 2) return true;
    }
    return false;
}

// What is wrong with the labels of one template, one line per fault.
void CheckNode(const nlohmann::json& node, const std::string& path, const Languages& langs, std::vector<std::string>& faults) {
    const std::string here = path + "/" + node.value("name", std::string("?"));
    static const nlohmann::json kNone = nlohmann::json::array();
    const nlohmann::json* label = nullptr;
    const nlohmann::json* localized = nullptr;
    const auto comps = node.find("components");
    for (const auto& c : comps != node.end() ? *comps : kNone) {
        if (c.value("type", "") == "Label") label = &c;
        if (c.value("type", "") == "LocalizedLabel") localized = &c;
    }
    if (label) {
        const std::string text = label->value("text", "");
        const std::string key = localized ? localized->value("key", "") : "";
        const bool byCode = localized && localized->value("byCode", false);
        if (!key.empty()) {
            for (const auto& [code, file] : langs) {
                auto it = file.entries.find(key);
                if (it == file.entries.end()) faults.push_back(here + ": key " + key + " missing in " + code);
                else if (code == "en-US" && it->second != text)
                    faults.push_back(here + ": text \"" + text + "\" is not the en-US entry \"" + it->second + "\"");
            }
        } else if (byCode) {
            if (!text.empty()) faults.push_back(here + ": filled by code but holds \"" + text + "\"");
        } else if (HasWord(text)) {
            faults.push_back(here + ": \"" + text + "\" has no language key");
        }
    } else if (localized) {
        faults.push_back(here + ": LocalizedLabel without a Label");
    }
    if (const auto kids = node.find("children"); kids != node.end())
        for (const auto& child : *kids) CheckNode(child, here, langs, faults);
}

std::vector<std::string> CheckTemplate(const std::string& source, const Languages& langs) {
    std::vector<std::string> faults;
    const auto doc = nlohmann::json::parse(source, nullptr, false);
    if (doc.is_discarded()) return {"not JSON"};
    CheckNode(doc, "", langs, faults);
    return faults;
}

// Keys one language has and another lacks.
std::vector<std::string> MissingKeys(const Languages& langs) {
    std::set<std::string> all;
    for (const auto& [code, file] : langs)
        for (const auto& [key, text] : file.entries) all.insert(key);
    std::vector<std::string> out;
    for (const auto& [code, file] : langs)
        for (const std::string& key : all)
            if (!file.entries.count(key)) out.push_back(key + " missing in " + code);
    return out;
}

TEST(LabelKeys, TheCheckFindsEachKindOfFault) {
    Languages langs;
    langs["en-US"] = wg::ParseLanguageFile("KEY.A=Resume;\nKEY.B=Leave;\n");
    langs["de-DE"] = wg::ParseLanguageFile("KEY.A=Weiter;\n");
    const std::string fixture = R"({"name": "Screen", "children": [
        {"name": "Ok", "components": [{"type": "Label", "text": "Resume"}, {"type": "LocalizedLabel", "key": "KEY.A"}]},
        {"name": "Raw", "components": [{"type": "Label", "text": "Paused"}]},
        {"name": "Drift", "components": [{"type": "Label", "text": "Resume game"}, {"type": "LocalizedLabel", "key": "KEY.A"}]},
        {"name": "Half", "components": [{"type": "Label", "text": "Leave"}, {"type": "LocalizedLabel", "key": "KEY.B"}]},
        {"name": "Filled", "components": [{"type": "Label", "text": ""}, {"type": "LocalizedLabel", "byCode": true}]},
        {"name": "Stale", "components": [{"type": "Label", "text": "Stage 1"}, {"type": "LocalizedLabel", "byCode": true}]},
        {"name": "Signs", "components": [{"type": "Label", "text": "> x <sprite name=\"Icon_Gem\"> 12"}]}]})";
    const auto faults = CheckTemplate(fixture, langs);
    const std::vector<std::string> expected = {
        "/Screen/Raw: \"Paused\" has no language key",
        "/Screen/Drift: text \"Resume game\" is not the en-US entry \"Resume\"",
        "/Screen/Half: key KEY.B missing in de-DE",
        "/Screen/Stale: filled by code but holds \"Stage 1\"",
    };
    EXPECT_EQ(faults, expected);
    EXPECT_EQ(MissingKeys(langs), std::vector<std::string>{"KEY.B missing in de-DE"});
}

TEST(LabelKeys, EveryShippedTemplateAndLanguageFileAgree) {
    const Languages langs = ShippedLanguages();
    ASSERT_TRUE(langs.count("en-US") && langs.count("de-DE"));
    for (const auto& [code, file] : langs) EXPECT_TRUE(file.badLines.empty()) << code << ": " << file.badLines.front();
    for (const std::string& m : MissingKeys(langs)) ADD_FAILURE() << m;
    int templates = 0;
    for (const auto& e : fs::recursive_directory_iterator(kResources))
        if (e.path().extension() == ".prefab") {
            ++templates;
            for (const std::string& f : CheckTemplate(ReadAll(e.path()), langs))
                ADD_FAILURE() << fs::relative(e.path(), kResources).string() << f;
        }
    EXPECT_GT(templates, 10);
}

} // namespace
