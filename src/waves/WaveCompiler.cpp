/*
 * Expands each map entry into waves for up to three difficulties and gathers them until an entry
 * whose level is a key level closes them into one group. Compiler carries the running state for a
 * single Run: wave number, stage, cost, enemy counters and the waves not yet grouped. A run yields
 * the finished groups, or an error text with the groups cleared. LoadWaves hands the groups to the
 * data manager after a successful run, and InstallWaveCompiler hooks that into the boot.
 * WavesToJson reads a finished table back and recounts its enemies from the monsters.
 */
#include "waves/WaveCompiler.h"

#include <limits>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "data/DataManager.h"
#include "runtime/Debug.h"
#include "runtime/InitGameData.h"

namespace wg {

namespace {

using Common::Reward;
using Common::REWARD_TYPE;

constexpr int kSlots = 5;
// These values start at 1 and have no gaps: counters and tallies are indexed by difficulty - 1,
// and WavesToJson loops from kNormal to kEpic.
constexpr int kNormal = 1, kElite = 2, kEpic = 3;

// The numbered fields of monster slot i (1..5) of a round row: Monster<i>ID, Level<i>, Stars<i>,
// MP<i>, MoneyReward<i>. Member pointers instead of composing the names for every slot.
using IntField = std::int32_t CombatConfigData::*;
struct SlotFields {
    IntField id, level, stars, mp, money;
};
// Indexed by slot - 1. The columns must follow the member order of SlotFields; they all have the
// same pointer type, so a swapped pair would still compile.
constexpr std::array<SlotFields, kSlots> kSlotFields{{
    {&CombatConfigData::Monster1ID, &CombatConfigData::Level1, &CombatConfigData::Stars1, &CombatConfigData::MP1,
     &CombatConfigData::MoneyReward1},
    {&CombatConfigData::Monster2ID, &CombatConfigData::Level2, &CombatConfigData::Stars2, &CombatConfigData::MP2,
     &CombatConfigData::MoneyReward2},
    {&CombatConfigData::Monster3ID, &CombatConfigData::Level3, &CombatConfigData::Stars3, &CombatConfigData::MP3,
     &CombatConfigData::MoneyReward3},
    {&CombatConfigData::Monster4ID, &CombatConfigData::Level4, &CombatConfigData::Stars4, &CombatConfigData::MP4,
     &CombatConfigData::MoneyReward4},
    {&CombatConfigData::Monster5ID, &CombatConfigData::Level5, &CombatConfigData::Stars5, &CombatConfigData::MP5,
     &CombatConfigData::MoneyReward5},
}};

// A percentage cell with its default: values below 1 mean "not set".
float Pct(std::int32_t value, std::int32_t fallback) { return static_cast<float>(value >= 1 ? value : fallback); }

// The names appear in error texts and as JSON keys, so changing one changes the output of
// WavesToJson too.
const char* DifficultyName(int d) {
    switch (d) {
    case kNormal: return "Normal";
    case kElite: return "Elite";
    case kEpic: return "Epic";
    default: return "Other";
    }
}

// Needs slot in 1..5, since the array access is unchecked. Boss percentages multiply the ordinary
// ones instead of replacing them: MonsterHPPct 150 with BossHPPct 200 gives a boss 1.5 * 200 / 100
// = 3.0, and the other monsters of the round 1.5.
WaveMonster MakeMonster(int chapter, int difficulty, int slot, const CombatConfigData& q, const LevelData& level) {
    const SlotFields& f = kSlotFields[static_cast<size_t>(slot - 1)];
    WaveMonster m;
    m.ID = q.*f.id;
    m.Level = q.*f.level;
    m.Stars = q.*f.stars;
    m.MP = q.*f.mp;
    m.MoneyReward = q.*f.money;
    m.HeroExpReward = level.HeroexpReward;
    m.Difficulty = difficulty;
    // Only the first boss position counts.
    m.isBoss = !q.BossPosition.empty() && q.BossPosition.front() == slot;

    m.Scale = 1.0f;
    // An unset percentage counts as 100 and so leaves the factor at 1.0.
    m.HPFactor = Pct(q.MonsterHPPct, 100) / 100.0f;
    m.DmgPerSecFactor = Pct(q.MonsterDPSPct, 100) / 100.0f;
    if (m.isBoss) {
        // Product first, then the division: a boss without a size percentage is 1.2 times as big.
        m.Scale = m.Scale * Pct(q.BOSSSIZEPct, 120) / 100.0f;
        m.HPFactor = m.HPFactor * Pct(q.BossHPPct, 100) / 100.0f;
        m.DmgPerSecFactor = m.DmgPerSecFactor * Pct(q.BossDPSPct, 100) / 100.0f;
    }

    // An amount below 1 adds no drop entry, while the MoneyReward field keeps the raw table value.
    if (m.MoneyReward >= 1) m.Rewards.push_back({REWARD_TYPE::REWARD_TYPE_GOLD, 0, m.MoneyReward});
    // Experience for the controlled hero.
    if (level.HeroexpReward >= 1) m.Rewards.push_back({REWARD_TYPE::REWARD_TYPE_AVATAR, 1, level.HeroexpReward});
    if (m.isBoss) {
        // Runes on Normal, gems on Elite, a chest on Epic; one more every three chapters.
        REWARD_TYPE type = difficulty == kNormal  ? REWARD_TYPE::REWARD_TYPE_MERCURY
                           : difficulty == kElite ? REWARD_TYPE::REWARD_TYPE_DIAMOND
                                                  : REWARD_TYPE::REWARD_TYPE_CHEST;
        // The division is whole-number: chapters 1 and 2 give 1, chapters 3 to 5 give 2, chapter 6
        // gives 3.
        m.Rewards.push_back({type, 1, chapter / 3 + 1});
    }
    return m;
}

// The stage passed in is the map entry number, not the stage number that Close counts for the
// group. The size of the wave is added to monsters, which is a running total owned by the caller.
// A round with five empty slots still makes a wave, with no monsters in it.
Wave MakeWave(int chapter, int stage, int difficulty, int round, const CombatConfigData& q, const LevelData& level,
              std::int32_t& monsters) {
    Wave w;
    w.Chapter = chapter;
    w.Stage = stage;
    w.Difficulty = difficulty;
    w.Round = round;
    w.Name = level.LevelName;
    w.Description = level.description;
    w.BackgroundPic = q.BackgroundPic;
    w.ExpReward = level.ExpReward;
    w.Heroexp = level.Heroexp;
    w.HeroexpReward = level.HeroexpReward;
    w.MoneyReward = level.MoneyReward;
    w.UnlockLevel = level.UnlockLevel;
    for (int slot = 1; slot <= kSlots; ++slot) {
        // Empty slots are skipped; the later ones still count.
        if (q.*kSlotFields[static_cast<size_t>(slot - 1)].id < 1) continue;
        // The table's slot number is passed on, not the position in the list, because the boss is
        // matched by slot. With slots 1 and 3 filled and boss position 3, the second monster of
        // the list is the boss.
        w.Monsters.push_back(MakeMonster(chapter, difficulty, slot, q, level));
    }
    monsters += static_cast<std::int32_t>(w.Monsters.size());
    return w;
}

std::string Where(int chapter, int entry) {
    return "Wave compilation: chapter " + std::to_string(chapter) + " entry " + std::to_string(entry) + ": ";
}

// Good for one Run: the result is moved out at the end and the wave and stage numbers are not set
// back. The two tables are held by reference and must outlive the object.
class Compiler {
public:
    Compiler(const LevelTable& levels, const CombatConfigTable& rounds) : levels_(levels), rounds_(rounds) {}

    // Builds the Normal, Elite and Epic waves of each entry in that order, then closes the group
    // if the entry is a key entry. If entries 1 and 2 are not key entries and entry 3 is, the
    // group holds the waves of all three. The first failure ends the whole run.
    WaveCompilation Run(const LevelMapTable& maps) {
        for (const auto& [chapter, entries] : maps) {
            // The cost is reset per chapter, not per group. Pending waves need no reset here,
            // because a chapter that leaves any entry open ends the run with an error.
            chapterCost_ = 0;
            counters_ = {};
            // Zero stands for "nothing open", which relies on entry numbers being other than 0.
            int firstOpen = 0, lastOpen = 0;  // entries made since the last closed group
            for (const auto& [entry, m] : entries) {
                // Each successful Pass overwrites this, so at the key test it is set and holds the
                // level of the last difficulty present. With Normal and Elite but no Epic, that is
                // the Elite level.
                const LevelData* key = nullptr;
                if (!Pass(chapter, entry, m.id, kNormal, key)) return Fail();
                // An Elite or Epic id below 1 means the entry lacks that difficulty. The Normal id
                // has no such test, so every entry needs a Normal level in both tables.
                if (m.eid >= 1 && !Pass(chapter, entry, m.eid, kElite, key)) return Fail();
                if (m.guildInstanceId >= 1 && !Pass(chapter, entry, m.guildInstanceId, kEpic, key)) return Fail();
                if (!firstOpen) firstOpen = entry;
                lastOpen = entry;
                // Only the level of the last difficulty processed decides.
                if (!key->KeyLevel) continue;
                if (!Close(chapter, entry, m, *key)) return Fail();
                firstOpen = 0;
            }
            // Entries left open would have waves but no group to hold them, so the compile fails
            // instead of dropping them or letting them run into the next chapter.
            if (firstOpen) {
                out_.error = "Wave compilation: chapter " + std::to_string(chapter) +
                             " ends without a key level (entries " + std::to_string(firstOpen) +
                             (firstOpen == lastOpen ? "" : " to " + std::to_string(lastOpen)) +
                             " belong to no stage)";
                return Fail();
            }
        }
        // The move is explicit because out_ is a member; a plain return would copy the whole
        // table.
        return std::move(out_);
    }

private:
    // Makes the waves of one difficulty of a map entry; false on a missing level or round table.
    bool Pass(int chapter, int entry, std::int32_t levelId, int difficulty, const LevelData*& key) {
        // Both tables are looked up by the same level id. A level whose round table exists but is
        // empty passes: it makes no waves and still sets key.
        const LevelData* level = levels_.get(levelId);
        const IntMap<CombatConfigData>* rows = rounds_.get(levelId);
        if (!level || !rows) {
            const char* missing = !level && !rows ? "Levels and CombatConfig" : !level ? "Levels" : "CombatConfig";
            out_.error = Where(chapter, entry) + DifficultyName(difficulty) + " level " + std::to_string(levelId) +
                         " missing in " + missing;
            return false;
        }
        std::int32_t& counter = counters_[static_cast<size_t>(difficulty - 1)];
        for (const auto& [round, q] : *rows) {
            // The counter may already hold enemies from earlier entries of the group, so the
            // difference is what this wave added: 7 before and 10 after adds 3 to the total.
            std::int32_t before = counter;
            pending_.insert_or_assign(waveNumber_, MakeWave(chapter, entry, difficulty, round, q, *level, counter));
            ++waveNumber_;
            ++out_.wavesMade;
            out_.monstersMade += counter - before;
            // Overwritten rather than summed. Normal levels with ExpReward 6, 6 and 8 in one group
            // leave 8, which Close stores as the group's ExpReward.
            if (difficulty == kNormal) chapterCost_ = level->ExpReward;
        }
        key = level;
        return true;
    }

    // Turns the pending waves and counters into one group, then empties both for the next. Its id
    // is the Elite level id minus 10000, so eid 10012 gives stage id 12.
    bool Close(int chapter, int entry, const LevelMapData& m, const LevelData& key) {
        // Counts up first and then restarts at 1 on a new chapter. The starting values, chapter 1
        // and stage 0, make the first group of chapter 1 stage 1 as well.
        ++stage_;
        if (chapter != lastChapter_) stage_ = 1;
        lastChapter_ = chapter;

        // Computed wide: an Elite level id near the bottom of the int32 range has no stage id.
        const std::int64_t wide = static_cast<std::int64_t>(m.eid) - 10000;
        // The lower bound is enough, since subtracting from an int32 cannot pass the upper one.
        if (wide < std::numeric_limits<std::int32_t>::min()) {
            out_.error = Where(chapter, entry) + "Elite level id " + std::to_string(m.eid) + " gives no stage id (out of range)";
            return false;
        }
        const auto id = static_cast<std::int32_t>(wide);
        // Key entries without an Elite level can collide here too: two of them with eid 0 both
        // give -10000, and the second fails.
        if (out_.groups.contains(id)) {
            out_.error = Where(chapter, entry) + "duplicate stage id " + std::to_string(id);
            return false;
        }
        if (id < 1)
            Debug::LogWarning(Where(chapter, entry) + "stage id " + std::to_string(id) +
                              " is below 1 (a key entry without an Elite level)");

        WaveGroup g;
        g.ID = id;
        g.Chapter = chapter;
        g.Stage = stage_;
        g.Name = key.LevelName;
        g.Description = key.description;
        // Comes from the Normal level, while the name and the other rewards come from the key
        // level, which may be the Elite or Epic one.
        g.ExpReward = chapterCost_;
        g.Heroexp = key.Heroexp;
        g.HeroexpReward = key.HeroexpReward;
        g.MoneyReward = key.MoneyReward;
        g.UnlockLevel = key.UnlockLevel;
        g.Waves = std::move(pending_);
        g.normalEnemyCount = counters_[0];
        g.eliteEnemyCount = counters_[1];
        g.epicEnemyCount = counters_[2];
        g.bossEnemyCount = 0;
        // A moved-from map has no guaranteed content, so it is emptied explicitly. Otherwise waves
        // could turn up again in the next group.
        pending_ = {};
        counters_ = {};
        // Nothing can be overwritten here, because an id already in use was rejected above.
        out_.groups.insert_or_assign(id, std::move(g));
        return true;
    }

    // The caller must have set out_.error first, as ok() goes by that text. The groups are dropped
    // so that no partial campaign gets out; the wave and monster totals keep the values reached so
    // far.
    WaveCompilation Fail() {
        out_.groups.clear();
        return std::move(out_);
    }

    const LevelTable& levels_;
    const CombatConfigTable& rounds_;
    WaveCompilation out_;
    // Waves made since the last closed group.
    IntMap<Wave> pending_;
    std::int32_t waveNumber_ = 1;
    int lastChapter_ = 1;
    int stage_ = 0;
    std::int32_t chapterCost_ = 0;
    // Enemies per difficulty in the group being built, indexed by difficulty - 1.
    std::array<std::int32_t, 3> counters_{};
};

eng::Json RewardJson(const Reward& r) {
    const char* name = "";
    switch (r.type) {
    case REWARD_TYPE::REWARD_TYPE_GOLD: name = "gold"; break;
    case REWARD_TYPE::REWARD_TYPE_AVATAR: name = "hero experience"; break;
    case REWARD_TYPE::REWARD_TYPE_MERCURY: name = "runes"; break;
    case REWARD_TYPE::REWARD_TYPE_DIAMOND: name = "gems"; break;
    case REWARD_TYPE::REWARD_TYPE_CHEST: name = "chest"; break;
    default: break;
    }
    eng::Json j = eng::Json::object();
    j["type"] = static_cast<std::int32_t>(r.type);
    // A reward type without a name here gets no "kind"; its number in "type" still identifies it.
    if (*name) j["kind"] = name;
    j["id"] = r.id;
    j["amount"] = r.amount;
    return j;
}

// Float factors as the shortest text that reads back as the same float.
eng::Json FloatJson(float f) {
    char text[32];
    // Tries more digits until the text reads back as f. For 1.2f, one digit gives "1", which
    // differs, and two give "1.2", which matches. Nine digits are enough for any finite float, so
    // the loop needs no failure case.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(text, nullptr) == f) break;
    }
    // Read back as a double, so the JSON holds 1.2 and not the widened float 1.2000000476837158.
    return eng::Json(std::strtod(text, nullptr));
}

} // namespace

// A fresh Compiler per call makes wave numbers start at 1 each time.
WaveCompilation CompileWaves(const LevelMapTable& maps, const LevelTable& levels, const CombatConfigTable& rounds) {
    return Compiler(levels, rounds).Run(maps);
}

// Compiles into a local result first, so an error returns before the data manager is touched.
std::optional<std::string> LoadWaves(DataManager& data) {
    WaveCompilation c = CompileWaves(data.LevelMaps(), data.Levels(), data.CombatConfigs());
    if (!c.ok()) return c.error;
    data._Waves = std::make_unique<WaveTable>(std::move(c.groups));
    // The stage count is read from the new table because c.groups has just been moved from; the
    // two totals in c are still valid.
    Debug::Log("Waves compiled: " + std::to_string(data._Waves->size()) + " stages, " + std::to_string(c.wavesMade) +
               " waves, " + std::to_string(c.monstersMade) + " enemies.");
    return std::nullopt;
}

void InstallWaveCompiler() {
    // The data manager is fetched when the boot calls the hook, not when it is installed.
    // Installing again just assigns an equivalent function.
    InitGameData::loadWaves = [] { return LoadWaves(DataManager::Instance()); };
}

eng::Json WavesToJson(const WaveTable& groups) {
    eng::Json root = eng::Json::object();
    std::int32_t waves = 0, monsters = 0;
    eng::Json list = eng::Json::object();
    for (const auto& [id, g] : groups) {
        eng::Json gj = eng::Json::object();
        gj["ID"] = g.ID;
        gj["Chapter"] = g.Chapter;
        gj["Stage"] = g.Stage;
        gj["Name"] = g.Name;
        gj["Description"] = g.Description;
        gj["ExpReward"] = g.ExpReward;
        gj["HeroexpReward"] = g.HeroexpReward;
        gj["MoneyReward"] = g.MoneyReward;
        gj["UnlockLevel"] = g.UnlockLevel;
        gj["normalEnemyCount"] = g.normalEnemyCount;
        gj["eliteEnemyCount"] = g.eliteEnemyCount;
        gj["epicEnemyCount"] = g.epicEnemyCount;
        gj["bossEnemyCount"] = g.bossEnemyCount;

        // Recount from the monsters, so a reader can see that the counts match them.
        std::array<std::int32_t, 3> counted{}, bosses{};
        // Filled as waves come up, so a difficulty without waves has no entry here, whereas
        // "counted" lists all three, with zeros where needed.
        eng::Json byDifficulty = eng::Json::object();
        for (const auto& [number, w] : g.Waves) {
            eng::Json wj = eng::Json::object();
            wj["wave"] = number;
            wj["Stage"] = w.Stage;
            wj["Round"] = w.Round;
            wj["BackgroundPic"] = w.BackgroundPic;
            eng::Json ms = eng::Json::array();
            for (const WaveMonster& m : w.Monsters) {
                eng::Json mj = eng::Json::object();
                mj["ID"] = m.ID;
                mj["Level"] = m.Level;
                mj["Stars"] = m.Stars;
                mj["MP"] = m.MP;
                mj["MoneyReward"] = m.MoneyReward;
                mj["HeroExpReward"] = m.HeroExpReward;
                mj["isBoss"] = m.isBoss;
                mj["Scale"] = FloatJson(m.Scale);
                mj["HPFactor"] = FloatJson(m.HPFactor);
                mj["DmgPerSecFactor"] = FloatJson(m.DmgPerSecFactor);
                mj["Difficulty"] = m.Difficulty;
                eng::Json rs = eng::Json::array();
                for (const Reward& r : m.Rewards) rs.push_back(RewardJson(r));
                mj["Rewards"] = std::move(rs);
                ms.push_back(std::move(mj));
                // Guards the array index. A monster with another difficulty is still listed and
                // still adds to the "enemies" total.
                if (m.Difficulty >= kNormal && m.Difficulty <= kEpic) {
                    ++counted[static_cast<size_t>(m.Difficulty - 1)];
                    if (m.isBoss) ++bosses[static_cast<size_t>(m.Difficulty - 1)];
                }
            }
            monsters += static_cast<std::int32_t>(w.Monsters.size());
            wj["Monsters"] = std::move(ms);
            byDifficulty[DifficultyName(w.Difficulty)].push_back(std::move(wj));
            ++waves;
        }
        eng::Json counts = eng::Json::object();
        for (int d = kNormal; d <= kEpic; ++d) {
            eng::Json c = eng::Json::object();
            c["enemies"] = counted[static_cast<size_t>(d - 1)];
            c["bosses"] = bosses[static_cast<size_t>(d - 1)];
            counts[DifficultyName(d)] = std::move(c);
        }
        gj["counted"] = std::move(counts);
        gj["waves"] = std::move(byDifficulty);
        list[std::to_string(id)] = std::move(gj);
    }
    root["groups"] = static_cast<std::int32_t>(groups.size());
    root["waves"] = waves;
    root["enemies"] = monsters;
    root["data"] = std::move(list);
    return root;
}

} // namespace wg
