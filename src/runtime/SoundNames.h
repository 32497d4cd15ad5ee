#pragma once
// The names of the game's sounds (resource paths under Audio/, written by
// tools/content/generate_audio.py) and which one a game event plays. Components ask for them
// through eng::audio::Play; docs/sounds.md lists every sound and where it plays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/Enums.h"

namespace wg::sound {

inline constexpr const char* kHitNormal = "Audio/Hits/Normal";
inline constexpr const char* kHitCritical = "Audio/Hits/Critical";
inline constexpr const char* kHitBlocked = "Audio/Hits/Blocked";
inline constexpr const char* kHitDodged = "Audio/Hits/Dodged";
inline constexpr const char* kDeathGrunt = "Audio/Deaths/Grunt";
inline constexpr const char* kDeathBoss = "Audio/Deaths/Boss";
inline constexpr const char* kDeathHero = "Audio/Deaths/Hero";
inline constexpr const char* kEdgeWarning = "Audio/Battle/EdgeWarning";
inline constexpr const char* kCountdown = "Audio/Battle/Countdown";
inline constexpr const char* kWaveStart = "Audio/Battle/WaveStart";
inline constexpr const char* kStageClear = "Audio/Battle/StageClear";
inline constexpr const char* kPowerLevelUp = "Audio/UI/PowerLevelUp";
inline constexpr const char* kWheelSpin = "Audio/UI/WheelSpin";
inline constexpr const char* kWheelStop = "Audio/UI/WheelStop";
inline constexpr const char* kVictory = "Audio/UI/Victory";
inline constexpr const char* kDefeat = "Audio/UI/Defeat";
inline constexpr const char* kClick = "Audio/UI/Click";
inline constexpr const char* kToggle = "Audio/UI/Toggle";
inline constexpr const char* kPurchase = "Audio/UI/Purchase";
inline constexpr const char* kRefuse = "Audio/UI/Refuse";
inline constexpr const char* kMenuMusic = "Audio/Music/Menu";

// The sound of a hit by the kind of its floating text; empty for texts that are no hit (heals,
// status words).
std::string_view HitSound(PopupType type);
// A unit's death: bosses and grunts of the enemy side, heroes of the player's.
std::string_view DeathSound(bool playerSide, bool boss);
// A cast by role `roleId` of the skill named `skillName` ("Attack", "Skill1", "Skill2", "Ult"):
// each hero has its own four; other units swing, shoot (`ranged`) or cast a special.
std::string SkillSound(std::int32_t roleId, std::string_view skillName, bool ranged);
// Picking up loot of that kind.
std::string_view LootSound(Common::REWARD_TYPE type);
// The battle music of a chapter: chapters 1-2, 3-4 and 5 on each have a loop.
std::string BattleMusic(int chapter);

// Every name above, for the check that each one has its file.
std::vector<std::string> AllSounds();

} // namespace wg::sound
