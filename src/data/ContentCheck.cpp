/*
 * Loads the game's JSON tables and language files and tests them against numbered content rules,
 * collecting the findings in a list instead of stopping at the first. LoadContentSources fills one
 * ContentSet with the decoded tables, the raw documents and the problems met while loading.
 * CheckContent hands that set to a Checker, whose passes append to one shared list and gather the
 * localization keys that the text pass looks up near the end. Questions about asset files go
 * through callbacks in CheckOptions, which ResourceFolderOptions builds for a folder on disk;
 * without a callback its lookups are skipped.
 */
#include "data/ContentCheck.h"

#include <stdexcept>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/Const.h"
#include "engine/assets/Resources.h"
#include "engine/serial/Errors.h"
#include "engine/serial/JsonRecord.h"
#include "runtime/LocalizationManager.h"

namespace wg {

namespace fs = std::filesystem;

// Gives one line such as "error: Role data.46 [C-14] role 46 must use ...". A finding about a
// whole table has an empty key, and the blank before the key is then left out too.
std::string FormatViolation(const Violation& v) {
    std::string s = v.warning ? "warning: " : "error: ";
    s += v.table;
    if (!v.key.empty()) s += " " + v.key;
    s += " [" + v.rule + "] " + v.message;
    return s;
}

// The texts that Texts() requires whether or not a table record names them. The list is built on
// the first call and lives until the program ends, so the returned reference stays valid.
const std::vector<std::string>& FixedLocalizationKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k = {
            "KEY.2832", "KEY.PatchNotesTitle", "KEY.PatchNotesDoNotShow", "KEY.Close", "KEY.Loading0010", "KEY.Loading0050", "KEY.Loading0060", "KEY.2182", "KEY.2183",
            "KEY.2184", "KEY.2185", "KEY.968", "KEY.969", "KEY.970", "KEY.2660", "KEY.2384", "KEY.2385",
            "KEY.2386", "KEY.2387", "KEY.2388", "KEY.2389", "KEY.7388", "KEY.7389", "KEY.7390", "KEY.8110",
            "KEY.8111", "KEY.8112", "KEY.2363", "KEY.2383", "KEY.2364", "KEY.2369", "KEY.2370", "KEY.2371",
            "KEY.2372", "KEY.2373", "KEY.2374", "KEY.2375", "KEY.2376", "KEY.2377", "KEY.2391", "KEY.832",
            "KEY.4130", "KEY.4133", "KEY.4134", "KEY.4131", "KEY.4135", "KEY.6013", "KEY.6638", "KEY.6639",
            "KEY.2368", "KEY.6637", "KEY.2378", "KEY.2379", "KEY.2380", "KEY.2362", "KEY.2365", "KEY.2366",
            "KEY.2367", "KEY.2691", "KEY.2692", "KEY.2693", "KEY.2696", "KEY.2697", "KEY.2698", "KEY.2699",
            "KEY.4118", "KEY.6735", "KEY.11937", "KEY.7829", "KEY.2542", "KEY.Immune", "KEY.318", "KEY.350",
        };
        // Adds ten keys, KEY.Tutorial0010 to KEY.Tutorial0100; %04d pads the step with zeros to
        // four digits, and each result is 16 characters long, which fits the buffer.
        for (int step = 10; step <= 100; step += 10) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "KEY.Tutorial%04d", step);
            k.emplace_back(buf);
        }
        return k;
    }();
    return keys;
}

namespace {

// Returns nullopt only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the bytes as they are, without newline translation.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loads one table and turns a failure into an entry of loadErrors instead of throwing, so the
// remaining tables are still read and one run can report problems in several files. The name
// serves three times: as the file name, as the key in sources and as the table shown in findings.
template <class T>
void LoadOne(ContentSet& set, const std::string& dir, const char* name, T& out) {
    fs::path p = fs::path(dir) / (std::string(name) + ".json");
    auto text = ReadFile(p);
    // A missing source leaves the output table untouched, so the later checks see it as it was
    // constructed.
    if (!text) {
        set.loadErrors.push_back({name, "", "C-37", "source " + p.string() + " is missing"});
        return;
    }
    try {
        std::string why;
        eng::Json doc = eng::ParseJson(*text, &why);
        if (doc.is_discarded()) throw std::runtime_error(why);
        // The raw document is kept because Documents() must see which fields were written, which a
        // decoded record no longer shows. It is stored before decoding, so a document that parses
        // but fails to decode still gets those checks.
        set.sources[name] = doc;
        eng::serial::ReadJsonData(*text, out, name);
    } catch (const eng::serial::DecodeError& e) {
        // This handler stands before the general one so that the decoder's path becomes the key of
        // the finding.
        set.loadErrors.push_back({name, e.Path(), "decode", e.what()});
    } catch (const std::exception& e) {
        set.loadErrors.push_back({name, "", "decode", std::string("is not valid JSON: ") + e.what()});
    }
}

} // namespace

ContentSet LoadContentSources(const std::string& tablesDir, const std::string& languageDir) {
    ContentSet s;
    // The names must stay in step with Documents(), which looks up RoleSkilljson, Role,
    // RoleQuality and Gear in sources by the same spelling.
    LoadOne(s, tablesDir, "Role", s.roles);
    LoadOne(s, tablesDir, "GlobalConfig", s.global);
    LoadOne(s, tablesDir, "LevelMap", s.levelMaps);
    LoadOne(s, tablesDir, "Levels", s.levels);
    LoadOne(s, tablesDir, "CombatConfig", s.combat);
    LoadOne(s, tablesDir, "RoleGear", s.roleGears);
    LoadOne(s, tablesDir, "RoleSkilljson", s.skills);
    LoadOne(s, tablesDir, "RoleQuality", s.qualities);
    LoadOne(s, tablesDir, "RoleConfig", s.roleConfigs);
    LoadOne(s, tablesDir, "TeamLevel", s.teamLevels);
    LoadOne(s, tablesDir, "Gear", s.gears);
    LoadOne(s, tablesDir, "Numbric", s.numerics);
    LoadOne(s, tablesDir, "PatchNote", s.patchNotes);
    // With an empty languageDir no language is loaded, and Texts() then does nothing.
    if (!languageDir.empty()) {
        for (const char* code : {"en-US", "de-DE"}) {
            auto text = ReadFile(fs::path(languageDir) / (std::string(code) + ".txt"));
            // A missing file is recorded once here and gets no entry in languages, so Texts() does
            // not go on to report each of its keys.
            if (!text) {
                s.loadErrors.push_back({std::string("Language/") + code, "", "C-37", "language file is missing"});
                continue;
            }
            LanguageFile file = ParseLanguageFile(*text);
            // Malformed lines are reported one by one, and the entries that did parse are still
            // used.
            for (const auto& bad : file.badLines)
                s.loadErrors.push_back({std::string("Language/") + code, "", "format", "line without key=value: " + bad});
            auto& dict = s.languages[code];
            for (auto& [k, v] : file.entries) dict[k] = v;
        }
    }
    return s;
}

namespace {

// Runs the rules over one loaded content set. The passes share out_, the list of findings, and
// needKeys_ with keyUse_, the localization keys met on the way. Content and options are held by
// reference, so both must outlive the checker.
class Checker {
public:
    Checker(const ContentSet& c, const CheckOptions& o) : c_(c), o_(o) {}

    std::vector<Violation> Run() {
        // The loading problems come first in the result. Texts() has to follow Roles(), Gear() and
        // Levels(), because these collect through Key() the localization keys it looks up; run
        // earlier, it would miss them.
        out_ = c_.loadErrors;
        Campaign();
        Roles();
        Quality();
        Gear();
        Levels();
        Skills();
        Documents();
        Texts();
        Sprites();
        return std::move(out_);
    }

private:
    void Err(std::string table, std::string key, std::string rule, std::string message) {
        out_.push_back({std::move(table), std::move(key), std::move(rule), std::move(message), false});
    }
    // Tests one resource name. An empty name passes, so a caller that needs a name must test for
    // that itself, as Roles() does for Model. A name refused by IsSafePath is an error whatever
    // the options say, and it is not handed to the callback.
    void Resource(const std::string& table, const std::string& key, const std::string& rule, const std::string& path) {
        if (path.empty()) return;
        if (!eng::Resources::IsSafePath(path)) {
            Err(table, key, "paths", "resource name \"" + path + "\" is not a plain relative path");
            return;
        }
        if (!o_.resourceExists || o_.resourceExists(path)) return;
        // Counts as a warning unless requireResources is set, in which case it is an error like
        // the rest.
        out_.push_back({table, key, rule, "resource \"" + path + "\" does not exist", !o_.requireResources});
    }
    // Reports an empty key at once but only records the others: Texts() looks each one up a single
    // time, however many records share it. keyUse_ remembers the table and record, so that a
    // finding can name a user of the key.
    void Key(const std::string& table, const std::string& key, const std::string& locKey) {
        if (locKey.empty()) {
            Err(table, key, "keys", "localization key is empty");
            return;
        }
        needKeys_.insert(locKey);
        keyUse_.emplace(locKey, table + " " + key);
    }
    // Path of a record in its source document: data.46 for role 46, data.46.2 for its tier or
    // skill 2.
    static std::string D(std::int64_t k) { return "data." + std::to_string(k); }
    static std::string D(std::int64_t a, std::int64_t b) { return "data." + std::to_string(a) + "." + std::to_string(b); }
    static bool IsHero(std::int32_t id) {
        return std::find(Const::availableHeroIDs.begin(), Const::availableHeroIDs.end(), id) != Const::availableHeroIDs.end();
    }
    // The highest quality tier of the heroes; Roles() asks for a quality row and a gear row for
    // every tier from 1 up to it.
    int Limit() const { return c_.global.hero_color_limit; }

    // Walks the campaign in map order and checks that the key entries, those that close a group,
    // number the groups 1, 2, 3 and so on across chapter borders. Groups 1 to 41 belong to
    // chapters 1 to 6, and group 42 opens chapter 7.
    void Campaign() {
        int expected = 1; // the next group id
        int maxLevelSeen = 0;
        std::vector<std::pair<int, int>> groupChapter; // group id, chapter
        for (const auto& [chapter, entries] : c_.levelMaps) {
            bool lastWasKey = false;
            bool firstInChapter = true;
            for (const auto& [stage, e] : entries) {
                const std::string key = D(chapter, stage);
                const int ids[3] = {e.id, e.eid, e.guildInstanceId};
                for (int d = 0; d < 3; ++d) {
                    int lid = ids[d];
                    // A slot that names no level is skipped. In the first slot only 0 counts as
                    // unused, so a negative id is looked up and reported; in the other two
                    // anything below 1 is unused.
                    if (d == 0 ? lid == 0 : lid < 1) continue;
                    if (!c_.levels.contains(lid)) Err("LevelMap", key, "C-5", "level " + std::to_string(lid) + " is not in Levels");
                    if (!c_.combat.contains(lid)) Err("LevelMap", key, "C-5", "level " + std::to_string(lid) + " is not in CombatConfig");
                }
                // The last difficulty processed decides whether the entry closes a group.
                int lastId = e.guildInstanceId >= 1 ? e.guildInstanceId : (e.eid >= 1 ? e.eid : e.id);
                // The slots are tried from guildInstanceId back to id: with id 5, eid 10005 and
                // guildInstanceId 0, level 10005 decides.
                const LevelData* last = c_.levels.get(lastId);
                // When that level is missing the entry counts as no key entry, so it closes no
                // group and the expected number does not move.
                bool isKey = last && last->KeyLevel;
                for (int lid : ids) {
                    // Unused slots and missing levels are passed over here; the loop above reports
                    // the missing ones.
                    if (const LevelData* l = c_.levels.get(lid); l && lid != 0) {
                        if (l->KeyLevel != isKey)
                            Err("Levels", D(lid), "C-6", std::string("KeyLevel must be ") + (isKey ? "true" : "false") +
                                                        " like the other levels of map entry " + key);
                        if (last && (l->LevelName != last->LevelName || l->description != last->description))
                            Err("Levels", D(lid), "C-7", "LevelName and description differ from level " + std::to_string(lastId) +
                                                        " of the same map entry");
                    }
                }
                if (isKey) {
                    // An eid of 10005 stands for group 5. The result has a meaning only when eid
                    // is at least 1, which is tested before the number is used.
                    int group = e.eid - 10000;
                    if (e.eid < 1) {
                        Err("LevelMap", key, "C-1", "a key entry needs eid = 10000 + its group id");
                    } else if (group != expected) {
                        Err("LevelMap", key, "C-2", "group id " + std::to_string(group) + " (eid " + std::to_string(e.eid) +
                                                        ") breaks the sequence; expected " + std::to_string(expected));
                    }
                    // From here on the rules go by the expected number, not by the one written in
                    // eid, so a wrong eid does not set off the chapter rules as well.
                    if (expected >= 42 && e.guildInstanceId < 1)
                        Err("LevelMap", key, "C-4", "groups from 42 on need Epic rounds (guildInstanceId >= 1)");
                    if (chapter <= 6 && expected > 41)
                        Err("LevelMap", key, "C-3", "chapters 1 to 6 hold groups 1 to 41 only");
                    if (chapter > 6 && expected < 42)
                        Err("LevelMap", key, "C-3", "chapter " + std::to_string(chapter) + " must start at group 42");
                    if (chapter == 7 && firstInChapter && expected != 42)
                        Err("LevelMap", key, "C-3", "chapter 7 must start with group 42");
                    groupChapter.emplace_back(expected, chapter);
                    // Counts on by one whatever the written id was. A single mistyped id is
                    // reported once, but with ids 1, 2, 4, 5 both 4 and 5 are reported, since 3
                    // and 4 were expected.
                    ++expected;
                    firstInChapter = false;
                }
                lastWasKey = isKey;
                maxLevelSeen = std::max(maxLevelSeen, e.id);
            }
            // Stages after the last key entry would belong to no closed group. A chapter without
            // entries is not reported.
            if (!entries.empty() && !lastWasKey)
                Err("LevelMap", D(chapter), "C-6", "the chapter does not end with a key entry");
        }
        // expected is one ahead of the number of groups counted, hence the minus 1.
        if (expected - 1 < 41) Err("LevelMap", "", "C-3", "the campaign has " + std::to_string(expected - 1) + " groups; 41 are needed before the Epic chapter");
        // Group 1 Normal exists (the tutorial's first battle).
        if (!c_.levels.contains(1)) Err("Levels", D(1), "C-14", "group 1 Normal (level 1) is missing");
    }

    void Levels() {
        // The difficulty a level is played at comes from the map slot that names it, whatever its
        // own Difficulty says; the bread cost is the Normal level's, so its cap applies to every
        // level a Normal slot names.
        std::map<std::int32_t, std::pair<int, std::string>> playedAs;  // level id -> difficulty, map entry
        for (const auto& [chapter, entries] : c_.levelMaps)
            for (const auto& [stage, e] : entries) {
                const int ids[3] = {e.id, e.eid, e.guildInstanceId};
                // Slot 0 (id) plays at difficulty 1, slot 1 (eid) at 2 and slot 2
                // (guildInstanceId) at 3. emplace keeps what is already there, so a level named by
                // several slots counts as the first one met.
                for (int d = 0; d < 3; ++d)
                    if (ids[d] >= 1) playedAs.emplace(ids[d], std::pair{d + 1, D(chapter, stage)});
            }
        for (const auto& [lid, l] : c_.levels) {
            const auto played = playedAs.find(lid);
            // A level that no slot names falls back on its own Difficulty.
            const int difficulty = played != playedAs.end() ? played->second.first : l.Difficulty;
            if (l.Difficulty < 1 || l.Difficulty > 3)
                Err("Levels", D(lid), "C-9", "Difficulty " + std::to_string(l.Difficulty) + " is outside 1..3");
            else if (played != playedAs.end() && l.Difficulty != difficulty)
                Err("Levels", D(lid), "C-9", "Difficulty " + std::to_string(l.Difficulty) + " but map entry " + played->second.second +
                                                 " plays it at difficulty " + std::to_string(difficulty));
            // Goes by the played difficulty: a level with Difficulty 2 in a Normal slot and a cost
            // of 80 is reported both for the mismatch and for the cost.
            if (difficulty == 1 && (l.ExpReward < 0 || l.ExpReward > 60))
                Err("Levels", D(lid), "C-9", "bread cost ExpReward " + std::to_string(l.ExpReward) + " is outside 0..60");
            if (l.ExpReward < 0) Err("Levels", D(lid), "C-9", "ExpReward " + std::to_string(l.ExpReward) + " is negative");
            if (l.HeroexpReward < 0)
                Err("Levels", D(lid), "C-36", "HeroexpReward " + std::to_string(l.HeroexpReward) + " is negative: enemies would take experience");
            Key("Levels", D(lid), l.LevelName);
            Key("Levels", D(lid), l.description);
        }
        for (const auto& [lid, rounds] : c_.combat) {
            // Counted over all rounds of the level, so a round without monsters passes as long as
            // another round has one.
            int monsters = 0;
            for (const auto& [round, r] : rounds) {
                const std::string key = D(lid, round);
                for (int n = 1; n <= 5; ++n) {
                    int id = r.Slot("Monster", n, "ID");
                    // An id below 1 marks an empty slot, whose Level is not checked either.
                    if (id < 1) continue;
                    ++monsters;
                    if (!c_.roles.contains(id)) Err("CombatConfig", key, "C-11", "Monster" + std::to_string(n) + "ID " + std::to_string(id) + " is not in Role");
                    if (r.Slot("Level", n) < 1) Err("CombatConfig", key, "C-36", "Level" + std::to_string(n) + " must be at least 1");
                    maxMonsterLevel_[id] = std::max(maxMonsterLevel_[id], r.Slot("Level", n));
                }
                // An empty BossPosition passes, and only its first element is looked at. The range
                // is tested before the slot is read, so Slot is asked for numbers 1 to 5 only.
                if (!r.BossPosition.empty()) {
                    int b = r.BossPosition[0];
                    if (b < 1 || b > 5) Err("CombatConfig", key, "C-10", "BossPosition[0] " + std::to_string(b) + " is outside 1..5");
                    else if (r.Slot("Monster", b, "ID") < 1) Err("CombatConfig", key, "C-10", "the boss slot " + std::to_string(b) + " is empty");
                }
                if (r.BOSSSIZEPct < 0) Err("CombatConfig", key, "C-36", "BOSSSIZEPct must not be negative");
                Resource("CombatConfig", key, "resources", r.BackgroundPic);
            }
            if (monsters == 0) Err("CombatConfig", D(lid), "C-8", "the level has no monster in any round");
        }
    }

    void Roles() {
        for (std::int32_t id : {105, 111, 112, 113, 26, 100024})
            if (!c_.roles.contains(id)) Err("Role", D(id), "C-12", "substitution target is missing");
        for (std::int32_t id : Const::availableHeroIDs) {
            if (!c_.roles.contains(id)) Err("Role", D(id), "C-15", "hero is missing");
            const auto* q = c_.qualities.get(id);
            const auto* g = c_.roleGears.get(id);
            // A hero with no rows at all gets one finding per tier: a limit of 13 gives 13 for
            // quality and 13 for gear.
            for (int t = 1; t <= Limit(); ++t) {
                if (!q || !q->contains(t)) Err("RoleQuality", D(id, t), "C-15", "hero quality row is missing");
                if (!g || !g->contains(t)) Err("RoleGear", D(id, t), "C-15", "hero role-gear row is missing");
            }
            const auto* s = c_.skills.get(id);
            if (!s || s->size() != 4) Err("RoleSkilljson", D(id), "C-15", "a hero needs four skills");
        }
        // Tested only when role 46 exists, because a missing hero was already reported by the loop
        // above.
        if (const RoleData* r = c_.roles.get(46); r && r->Model != "C046") Err("Role", D(46), "C-14", "role 46 must use Model \"C046\"");
        if (!c_.roles.contains(35)) Err("Role", D(35), "C-14", "role 35 (the tutorial's assisting hero) is missing");
        for (const auto& [id, r] : c_.roles) {
            const std::string key = D(id);
            if (r.ID != id) Err("Role", key, "keys", "ID " + std::to_string(r.ID) + " differs from its key");
            if (r.HeroType != "KEY.968" && r.HeroType != "KEY.969" && r.HeroType != "KEY.970")
                Err("Role", key, "C-13", "HeroType \"" + r.HeroType + "\" is not KEY.968, KEY.969 or KEY.970");
            if (r.RoleType == "Monster" && IsHero(id)) Err("Role", key, "C-13", "a hero must not have RoleType \"Monster\"");
            if (r[RoleAttribute::HP] <= 0) Err("Role", key, "C-36", "HP must be greater than 0");
            // The sum is tested, so a hero may have just one of the two.
            if (IsHero(id) && r[RoleAttribute::AttackDamage] + r[RoleAttribute::AbilityPower] <= 0)
                Err("Role", key, "C-36", "a hero needs AttackDamage + AbilityPower > 0");
            // Belongs with Skills(), where a hero's Ult must cost 1000, so that one Ult takes
            // exactly the full amount. The MP rules in Quality() and Gear() keep those tables from
            // adding to it.
            if (IsHero(id) && r[RoleAttribute::MP] != 1000) Err("Role", key, "C-33", "a hero's MP must be 1000");
            if (std::find(Const::readyModels.begin(), Const::readyModels.end(), id) == Const::readyModels.end())
                Err("Role", key, "C-12", "role id is not in the ready models");
            // Needs its own test: Resource() lets an empty name pass, and with the prefix added
            // the name would no longer be empty.
            if (r.Model.empty()) Err("Role", key, "C-11", "Model is empty");
            else Resource("Role", key, "C-11", "Units/" + r.Model);
            Key("Role", key, r.DisplayName);
            if (!c_.skills.contains(id)) Err("RoleSkilljson", key, "C-23", "the role has no skills");
        }
    }

    void Quality() {
        if (Limit() < 13 || Limit() > 21) Err("GlobalConfig", "data.hero_color_limit", "C-18", "hero_color_limit " + std::to_string(Limit()) + " is outside 13..21");
        for (const auto& [id, tiers] : c_.qualities) {
            int expect = 1;
            int last = 0;
            for (const auto& [tier, q] : tiers) {
                if (q.Quality != tier) Err("RoleQuality", D(id, tier), "C-16", "Quality " + std::to_string(q.Quality) + " differs from its tier key");
                if (tier != expect) Err("RoleQuality", D(id, tier), "C-17", "tiers must run from 1 without gaps; expected " + std::to_string(expect));
                // Both the MP cell and the cell 70 places after it must be 0; otherwise the tier
                // could move a hero away from the 1000 that Roles() asks for.
                if (IsHero(id) && (q[RoleAttribute::MP] != 0 || q[70 + ToIndex(RoleAttribute::MP)] != 0))
                    Err("RoleQuality", D(id, tier), "C-33", "a hero's quality must not add MP");
                // Picks up from the tier just found, so a gap is reported once: for tiers 1, 2, 4,
                // 5 only tier 4 is named.
                expect = tier + 1;
                last = q.Quality;
            }
            // A hero without any entry in the table is not visited here; Roles() reports each of
            // its missing tiers.
            if (IsHero(id) && last != Limit()) Err("RoleQuality", D(id), "C-16", "the last hero tier must equal hero_color_limit");
        }
        for (const auto& [id, maxLevel] : maxMonsterLevel_) {
            int need = static_cast<int>(std::floor(maxLevel * 0.1f + 0.9f)) + 1;
            const auto* tiers = c_.qualities.get(id);
            for (int t = 1; t <= need; ++t)
                if (!tiers || !tiers->contains(t))
                    Err("RoleQuality", D(id, t), "C-17", "monster reaches level " + std::to_string(maxLevel) + " and needs tiers 1.." + std::to_string(need));
        }
    }

    void Gear() {
        // Stays 0 when team level 115 is missing. The Exp loop then has nothing to do, and every
        // gear with a LevelRequirement above 0 is reported.
        int maxHeroLevel = 0;
        if (const auto* t = c_.teamLevels.get(115)) maxHeroLevel = t->MaxHeroLevel;
        else Err("TeamLevel", D(115), "C-21", "team level 115 is missing");
        for (int lv = 1; lv <= maxHeroLevel; ++lv) {
            const auto* rc = c_.roleConfigs.get(lv);
            if (!rc || rc->Exp <= 0) Err("RoleConfig", D(lv), "C-21", "every hero level up to MaxHeroLevel needs Exp > 0");
        }
        for (const auto& [id, tiers] : c_.roleGears) {
            for (const auto& [tier, g] : tiers) {
                for (int s = 1; s <= 6; ++s) {
                    int gid = g.EquipID(s);
                    if (gid == 0) {
                        // Below tier 12 all six slots must be filled. From tier 12 on slot 1 alone
                        // may be empty: at tier 12 a 0 in slot 1 passes, a 0 in slot 2 does not.
                        if (tier < 12 || s > 1)
                            Err("RoleGear", D(id, tier), "C-19", "slot " + std::to_string(s) + " is empty" +
                                                                   (tier < 12 ? " (tiers below 12 need all six)" : ""));
                    } else if (!c_.gears.contains(gid)) {
                        Err("RoleGear", D(id, tier), "C-19", "Equip" + std::to_string(s) + "ID " + std::to_string(gid) + " is not in Gear");
                    }
                }
            }
        }
        for (const auto& [id, g] : c_.gears) {
            const std::string key = D(id);
            if (g.LevelRequirement > maxHeroLevel) Err("Gear", key, "C-20", "LevelRequirement " + std::to_string(g.LevelRequirement) + " exceeds MaxHeroLevel");
            if (g.Quality < 1 || g.Quality > 7) Err("Gear", key, "C-20", "Quality " + std::to_string(g.Quality) + " is outside 1..7");
            if (g.Category != "KEY.318" && g.Category != "KEY.350") Err("Gear", key, "C-20", "Category must be KEY.318 or KEY.350");
            if (g[RoleAttribute::MP] != 0) Err("Gear", key, "C-33", "gear must not add MP");
            Resource("Gear", key, "C-20", g.Icon);
            Key("Gear", key, g.Name);
        }
        for (std::int32_t id : {10, 64}) {
            const NumericData* n = c_.numerics.get(id);
            if (!n) Err("Numbric", D(id), "C-22", "numeric entry is missing");
            else if (n->Param < 0 || n->Arg < 0) Err("Numbric", D(id), "C-22", "Param and Arg must not be negative");
        }
    }

    void Skills() {
        // Indexed by skill index, so a hero's skills 0 to 3 must carry these names in this order.
        static const char* kHeroNames[] = {"Attack", "Skill1", "Skill2", "Ult"};
        for (const auto& [role, skills] : c_.skills) {
            const RoleData* r = c_.roles.get(role);
            if (!r) Err("RoleSkilljson", D(role), "C-11", "role is not in Role");
            bool hasAttack = false;
            int lowest = INT32_MAX;
            // Found in a pass of its own, so that the combo rule below does not depend on the
            // order in which the skills are visited.
            for (const auto& [idx, s] : skills) lowest = std::min(lowest, idx);
            for (const auto& [idx, s] : skills) {
                const std::string key = D(role, idx);
                if (s.Index != idx) Err("RoleSkilljson", key, "keys", "Index " + std::to_string(s.Index) + " differs from its key");
                if (s.SkillName == "Attack") hasAttack = true;
                // The range tests come before the array access and guard it; the message repeats
                // them for the same reason.
                if (IsHero(role) && (idx < 0 || idx > 3 || s.SkillName != kHeroNames[idx]))
                    Err("RoleSkilljson", key, "C-23", "hero skill " + std::to_string(idx) + " must be named \"" +
                                                         (idx >= 0 && idx <= 3 ? kHeroNames[idx] : "?") + "\"");
                // Skills with Combo 0 are exempt. Combo 3 on "Attack" is reported just like Combo
                // 5 on "Skill1".
                if (s.Combo > 0 && (idx != lowest || s.SkillName != "Attack" || s.Combo != 5))
                    Err("RoleSkilljson", key, "C-23", "a combo must be the role's first skill, \"Attack\", with Combo 5");
                // A negative GainMP is a cost. With GainMP -300, a role MP of 200 is reported and
                // one of 300 passes. A role missing from Role has no MP to compare and was
                // reported above.
                if (s.GainMP < 0 && r && (*r)[RoleAttribute::MP] < -s.GainMP)
                    Err("RoleSkilljson", key, "C-24", "costs " + std::to_string(static_cast<int>(-s.GainMP)) + " mana but the role's MP is lower");
                if ((s.SkillName == "Skill1" || s.SkillName == "Skill2") && s.Cooldown <= 0)
                    Err("RoleSkilljson", key, "C-25", "Cooldown must be greater than 0");
                if (s.Effects.size() != s.EffectsValues.size())
                    Err("RoleSkilljson", key, "C-26", "Effects and EffectsValues differ in length");
                for (float v : s.EffectsValues)
                    if (v <= 0) Err("RoleSkilljson", key, "C-26", "every EffectsValues entry must be greater than 0");
                for (auto e : s.Effects) {
                    if (e == SkillsEffects::heal) Err("RoleSkilljson", key, "C-27", "the heal effect heals the other side; do not use it");
                    if ((e == SkillsEffects::immune || e == SkillsEffects::attackUp) && s.TargetSide == RoleSide::Enemy)
                        Err("RoleSkilljson", key, "C-27", "an ally buff (immune, attackUp) aimed at the enemy side (TargetSide -1); use 1");
                }
                // Compared as a number, because the enum can hold a value that none of its names
                // stands for.
                int side = static_cast<int>(s.TargetSide);
                if (side != -1 && side != 1 && side != 2) Err("RoleSkilljson", key, "C-27", "TargetSide must be -1, 1 or 2");
                if (IsHero(role) && s.SkillName == "Ult" && s.GainMP != -1000)
                    Err("RoleSkilljson", key, "C-33", "a hero's Ult must cost 1000 mana (GainMP -1000)");
                // One of the three is enough: a skill with Damage 0 and no BulletFX passes when it
                // has a HitFX.
                if (s.BulletFX.empty() && s.Damage <= 0 && s.HitFX.empty())
                    Err("RoleSkilljson", key, "C-32", "the skill delivers nothing (no BulletFX, no Damage, no HitFX)");
                // Emptiness is tested before the prefix goes on: Resource() skips an empty name
                // but would look up a bare "FX/".
                if (!s.BulletFX.empty()) Resource("RoleSkilljson", key, "C-29", "FX/" + s.BulletFX);
                if (!s.HitFX.empty()) Resource("RoleSkilljson", key, "C-29", "FX/" + s.HitFX);
                // Icons of other roles are not looked up.
                if (IsHero(role)) Resource("RoleSkilljson", key, "resources", s.Icon);
            }
            if (!hasAttack) Err("RoleSkilljson", D(role), "C-23", "every role needs an \"Attack\" skill");
        }
        if (c_.patchNotes.size() < 3) Err("PatchNote", "", "C-37", "at least three patch notes are needed");
    }

    // Rules about how the source documents are written.
    void Documents() {
        // Each skill must write these fields out, whatever value they hold.
        static const char* kExplicit[] = {"Damage", "Distance", "Radius", "StopWhenUse", "CastTime", "Cooldown", "Delay", "TargetSide"};
        // A table that could not be read or parsed has no entry in sources; its loading error
        // already stands for it. contains guards the lookup, as a const document cannot add a
        // missing key.
        if (auto it = c_.sources.find("RoleSkilljson"); it != c_.sources.end() && it->second.contains("data")) {
            for (const auto& [role, skills] : it->second["data"].items()) {
                if (!skills.is_object()) continue;
                for (const auto& [idx, s] : skills.items()) {
                    if (!s.is_object()) continue;
                    for (const char* f : kExplicit)
                        if (!s.contains(f)) Err("RoleSkilljson", "data." + role + "." + idx, "C-31", std::string("sets no ") + f);
                }
            }
        }
        // cells is the required length of Values. depth tells where the records lie: 1 means
        // directly under data, as in data.46, and 2 means one level further down, as in data.46.3.
        struct CellTable {
            const char* name;
            int cells;
            int depth;
        };
        for (const CellTable& t : {CellTable{"Role", 71, 1}, CellTable{"RoleQuality", 127, 2}, CellTable{"Gear", 112, 1}}) {
            auto it = c_.sources.find(t.name);
            if (it == c_.sources.end() || !it->second.contains("data")) continue;
            auto checkRecord = [&](const std::string& key, const eng::Json& rec) {
                // Values is optional here: a record that writes only named properties passes.
                if (!rec.is_object() || !rec.contains("Values")) return;
                if (!rec["Values"].is_array() || static_cast<int>(rec["Values"].size()) != t.cells)
                    Err(t.name, key, "C-30", "Values must have all " + std::to_string(t.cells) + " cells");
                // Relies on eng::Json iterating keys in the order of the document. begin() refers
                // to a real element, since the record holds at least Values.
                if (rec.begin().key() != "Values") Err(t.name, key, "C-30", "Values must come before the named cell properties");
            };
            for (const auto& [k1, v1] : it->second["data"].items()) {
                if (t.depth == 1) {
                    checkRecord("data." + k1, v1);
                } else if (v1.is_object()) {
                    for (const auto& [k2, v2] : v1.items()) checkRecord("data." + k1 + "." + k2, v2);
                }
            }
        }
    }

    void Texts() {
        // Without any loaded language the text rules are skipped as a whole.
        if (c_.languages.empty()) return;
        for (const auto& k : FixedLocalizationKeys()) needKeys_.insert(k);
        // Neither these keys nor the fixed ones are entered in keyUse_ here, so a finding about
        // them may name no user.
        for (const auto& r : c_.roles) needKeys_.insert(r.second.HeroType);
        auto en = c_.languages.find("en-US");
        // en-US is the reference, and returning here also skips the brace rule for the other
        // languages.
        if (en == c_.languages.end()) return;
        for (const auto& k : needKeys_) {
            if (!en->second.contains(k)) {
                // Several records can share the key; the message names one of them.
                auto use = keyUse_.find(k);
                Err("Language/en-US", k, "keys", "no text for the key" + (use != keyUse_.end() ? " (used by " + use->second + ")" : std::string()));
            }
        }
        for (const auto& [code, dict] : c_.languages) {
            if (code == "en-US") continue;
            // Works in one direction: keys that another language has beyond those of en-US are not
            // reported.
            for (const auto& [k, v] : en->second)
                if (!dict.contains(k)) Err("Language/" + code, k, "keys", "no text for a key that en-US has");
        }
        for (const auto& [code, dict] : c_.languages) {
            for (const char* fmt : {"KEY.7829", "KEY.2542"}) {
                auto it = dict.find(fmt);
                // Absent format texts are left to the lookups above.
                if (it == dict.end()) continue;
                const std::string& v = it->second;
                // "{0}" itself holds two braces, so a total of 2 leaves no room for others. A text
                // such as "{0} of {1}" counts 4 and is reported.
                std::size_t braces = std::count(v.begin(), v.end(), '{') + std::count(v.begin(), v.end(), '}');
                if (v.find("{0}") == std::string::npos || braces != 2)
                    Err("Language/" + code, fmt, "C-35", "a format text needs \"{0}\" and no other braces");
            }
        }
    }

    // The sprite lists the screens hold: the seven quality flags of the preparation screen's flag,
    // the seven trophy frames and the seven star sprites of the star rows.
    void Sprites() {
        for (int k = 0; k < 7; ++k) Resource("UI/Sprites", "Star" + std::to_string(k), "C-38", "UI/Sprites/Star" + std::to_string(k));
        if (Const::trophyFrames.size() != 7) Err("GameMaster", "trophyFrame", "C-38", "seven trophy frames are needed (one per item quality)");
        for (std::size_t i = 0; i < Const::trophyFrames.size(); ++i)
            Resource("GameMaster", "trophyFrame." + std::to_string(i), "C-38", Const::trophyFrames[i]);
        // Without a loader the screen's template cannot be read, so the flag checks are skipped.
        if (!o_.loadTemplate) return;
        const char* kPrepare = "UI/Prefabs/UIPrepare";
        std::optional<eng::Json> doc = o_.loadTemplate(kPrepare);
        if (!doc) {
            // Graded as in Resource(): a warning unless requireResources is set.
            out_.push_back({kPrepare, "", "C-38", "template does not exist", !o_.requireResources});
            return;
        }
        // The pointers found from here on refer into doc, which has to stay alive until the last
        // sprite is checked.
        const eng::Json* flag = FindComponent(*doc, "QualityFlag");
        if (!flag) {
            Err(kPrepare, "QualityFlag", "C-38", "the preparation screen has no quality flag");
            return;
        }
        // A flag without the list gives null and ends in the same finding as a list of the wrong
        // length.
        const eng::Json* sprites = flag->contains("sprites") ? &(*flag)["sprites"] : nullptr;
        if (!sprites || !sprites->is_array() || sprites->size() != QualityFlagTiers) {
            Err(kPrepare, "QualityFlag.sprites", "C-38", "the quality flag needs seven flag sprites, one per tier");
            return;
        }
        for (std::size_t i = 0; i < sprites->size(); ++i) {
            const eng::Json& e = (*sprites)[i];
            // Resource() would let an empty name pass, so it is caught here; the loop then goes
            // on, and each bad entry gets its own finding.
            if (!e.is_string() || e.get<std::string>().empty()) {
                Err(kPrepare, "QualityFlag.sprites." + std::to_string(i), "C-38", "flag sprite is empty");
                continue;
            }
            Resource(kPrepare, "QualityFlag.sprites." + std::to_string(i), "C-38", e.get<std::string>());
        }
    }
    // Only the flag list is measured against this constant. The star loop and the trophy test
    // carry their own 7, so a change in the number of tiers has to touch those as well.
    static constexpr std::size_t QualityFlagTiers = 7;
    // Searches depth first, a node's own components before its children, and returns the first
    // component whose type matches, or null. The pointer refers into the tree passed in and is
    // valid only as long as that tree.
    static const eng::Json* FindComponent(const eng::Json& node, std::string_view type) {
        if (node.contains("components") && node["components"].is_array())
            for (const auto& c : node["components"])
                if (c.is_object() && c.contains("type") && c["type"] == type) return &c;
        if (node.contains("children") && node["children"].is_array())
            for (const auto& child : node["children"])
                if (const eng::Json* found = FindComponent(child, type)) return found;
        return nullptr;
    }

    const ContentSet& c_;
    const CheckOptions& o_;
    std::vector<Violation> out_;
    std::map<std::int32_t, int> maxMonsterLevel_;
    // A set, so a key used by many records is looked up and reported once.
    std::set<std::string> needKeys_;
    // Leads from a localization key to the table and record using it; a key used twice has two
    // entries.
    std::multimap<std::string, std::string> keyUse_;
};

} // namespace

// Builds options whose callbacks answer from a folder on disk. The folder name is captured by
// value, so they keep working after the argument is gone.
CheckOptions ResourceFolderOptions(const std::string& resourcesDir, bool requireResources) {
    CheckOptions opts;
    opts.requireResources = requireResources;
    opts.resourceExists = [resourcesDir](std::string_view path) {
        // Resource names come without an extension, so these are tried in turn until one matches:
        // "Units/C046" is found if Units/C046.prefab exists.
        for (const char* ext : {".prefab", ".png", ".svg", ".json", ".txt", ".bytes", ".scene"}) {
            std::error_code ec;
            // The overload taking an error code does not throw for a file system error; a path
            // that cannot be examined counts as not found.
            if (fs::is_regular_file(fs::path(resourcesDir) / (std::string(path) + ext), ec)) return true;
        }
        return false;
    };
    opts.loadTemplate = [resourcesDir](std::string_view path) -> std::optional<eng::Json> {
        auto text = ReadFile(fs::path(resourcesDir) / (std::string(path) + ".prefab"));
        if (!text) return std::nullopt;
        try {
            return eng::Json::parse(*text);
        } catch (const std::exception&) {
            // A template that does not parse gives the caller the same answer as one that cannot
            // be opened.
            return std::nullopt;
        }
    };
    return opts;
}

// The checker is a temporary that ends with this statement, so the references it holds to both
// arguments stay valid for its whole life.
std::vector<Violation> CheckContent(const ContentSet& content, const CheckOptions& options) {
    return Checker(content, options).Run();
}

} // namespace wg
