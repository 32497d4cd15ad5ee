#pragma once
// The constraints between content items: the checks that `waveguard-tables check` runs over the
// JSON table sources and the language files. Each violation names the table, the key and the rule
// (C-n) so that it can be fixed at its source.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/Tables.h"
#include "engine/serial/Json.h"

namespace wg {

struct Violation {
    std::string table; // "Levels"
    std::string key;   // "data.1004" or "" for the whole table
    std::string rule;  // "C-9"
    std::string message;
    bool warning = false; // printed, but does not fail the check
};

std::string FormatViolation(const Violation& v);

// Everything the checks look at. A table that failed to decode stays empty and its decode error is
// a violation of its own.
struct ContentSet {
    RoleTable roles;
    GlobalConfigData global;
    LevelMapTable levelMaps;
    LevelTable levels;
    CombatConfigTable combat;
    RoleGearTable roleGears;
    RoleSkillTable skills;
    RoleQualityTable qualities;
    RoleConfigTable roleConfigs;
    TeamLevelTable teamLevels;
    GearTable gears;
    NumericTable numerics;
    PatchNoteTable patchNotes;
    // The raw JSON sources by table name, for the rules about how a document is written.
    std::map<std::string, eng::Json, std::less<>> sources;
    // Language files by code ("en-US"): key -> text. Empty when not loaded.
    std::map<std::string, std::map<std::string, std::string>, std::less<>> languages;
    std::vector<Violation> loadErrors;
};

// Reads the JSON sources of `tablesDir` (Role.json, ...). Language files are read from
// `languageDir` (en-US.txt, de-DE.txt) when it is given.
ContentSet LoadContentSources(const std::string& tablesDir, const std::string& languageDir = {});

struct CheckOptions {
    // Answers whether a built-in resource exists ("Units/C046"); empty: resource checks skipped.
    std::function<bool(std::string_view)> resourceExists;
    // Missing templates and sprites are errors instead of warnings.
    bool requireResources = false;
    // Gives the JSON document of a built-in template ("UI/Prefabs/UIPrepare"), or nothing when
    // there is none; empty: the checks of the sprites templates hold are skipped.
    std::function<std::optional<eng::Json>(std::string_view)> loadTemplate;
};

// The resource lookups over a built-in resources folder (content/Resources or the staged copy).
CheckOptions ResourceFolderOptions(const std::string& resourcesDir, bool requireResources);

std::vector<Violation> CheckContent(const ContentSet& content, const CheckOptions& options = {});

// The localization keys the game's code uses by exact key.
const std::vector<std::string>& FixedLocalizationKeys();

} // namespace wg
