/*
 * Maps game events to sound paths through plain functions without state. AllSounds builds its list
 * partly by calling those same functions, so a new hero or a changed path shows up there, while a
 * new constant or branch must be added by hand.
 */
#include "runtime/SoundNames.h"

#include <array>

namespace wg::sound {

namespace {

struct HeroVoice {
    std::int32_t id;
    const char* name;
};
constexpr std::array<HeroVoice, 4> kHeroes{{{46, "Warden"}, {33, "Ranger"}, {35, "Sage"}, {100050, "Vanguard"}}};
constexpr std::array<const char*, 4> kSkillSlots{"Attack", "Skill1", "Skill2", "Ult"};

} // namespace

std::string_view HitSound(PopupType type) {
    switch (type) {
    case PopupType::Damage: return kHitNormal;
    case PopupType::Crit: return kHitCritical;
    case PopupType::Immune: return kHitBlocked;
    case PopupType::Dodge:
    case PopupType::Miss: return kHitDodged;
    default: return {};
    }
}

// The boss flag is ignored for the player's side.
std::string_view DeathSound(bool playerSide, bool boss) {
    if (playerSide) return kDeathHero;
    return boss ? kDeathBoss : kDeathGrunt;
}

// Role 46 with "Skill1" gives "Audio/Heroes/Warden/Skill1". A hero's skill name outside the four
// slots falls through to the enemy sounds, like an unknown role.
std::string SkillSound(std::int32_t roleId, std::string_view skillName, bool ranged) {
    for (const HeroVoice& h : kHeroes)
        if (h.id == roleId)
            for (const char* slot : kSkillSlots)
                if (skillName == slot) return std::string("Audio/Heroes/") + h.name + "/" + slot;
    if (skillName == "Attack") return ranged ? "Audio/Enemies/Shot" : "Audio/Enemies/Swing";
    return "Audio/Enemies/Special";
}

std::string_view LootSound(Common::REWARD_TYPE type) {
    using enum Common::REWARD_TYPE;
    switch (type) {
    case REWARD_TYPE_GOLD: return "Audio/Loot/Gold";
    case REWARD_TYPE_DIAMOND: return "Audio/Loot/Gem";
    case REWARD_TYPE_MERCURY: return "Audio/Loot/Mercury";
    case REWARD_TYPE_CHEST: return "Audio/Loot/Chest";
    case REWARD_TYPE_HP: return "Audio/Loot/Health";
    default: return "Audio/Loot/Item";
    }
}

// There is no lower bound: chapter 0 or less also gets the first loop.
std::string BattleMusic(int chapter) {
    if (chapter <= 2) return "Audio/Music/Battle1";
    if (chapter <= 4) return "Audio/Music/Battle2";
    return "Audio/Music/Battle3";
}

std::vector<std::string> AllSounds() {
    std::vector<std::string> all{kHitNormal,   kHitCritical, kHitBlocked,   kHitDodged,   kDeathGrunt, kDeathBoss,
                                 kDeathHero,   kEdgeWarning, kCountdown,    kWaveStart,   kStageClear, kPowerLevelUp,
                                 kWheelSpin,   kWheelStop,   kVictory,      kDefeat,      kClick,      kToggle,
                                 kPurchase,    kRefuse,      kMenuMusic};
    for (const HeroVoice& h : kHeroes)
        for (const char* slot : kSkillSlots) all.push_back(SkillSound(h.id, slot, false));
    // Listed by hand because the hero ids with the four slot names never reach the enemy branch of
    // SkillSound.
    for (const char* e : {"Audio/Enemies/Swing", "Audio/Enemies/Shot", "Audio/Enemies/Special"}) all.emplace_back(e);
    using enum Common::REWARD_TYPE;
    // REWARD_TYPE_ITEM stands for the default branch of LootSound.
    for (Common::REWARD_TYPE t : {REWARD_TYPE_GOLD, REWARD_TYPE_DIAMOND, REWARD_TYPE_MERCURY, REWARD_TYPE_CHEST,
                                  REWARD_TYPE_HP, REWARD_TYPE_ITEM})
        all.emplace_back(LootSound(t));
    // One chapter from each band of BattleMusic.
    for (int chapter : {1, 3, 5}) all.push_back(BattleMusic(chapter));
    return all;
}

} // namespace wg::sound
