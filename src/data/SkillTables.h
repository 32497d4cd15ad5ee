#pragma once
// The records of the skill and combat tables.
// Each record lists its public properties once (WG_RECORD), in declaration order: they are the
// keys of the table documents. WG_CELL properties have no storage of their own; they read and write
// a cell of Values (GameDataArray).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/Enums.h"
#include "engine/serial/Reflect.h"

namespace wg {

// One skill of one role (table RoleSkills, keys = role id, then Index). SkillName is "Attack",
// "Skill1", "Skill2" or "Ult".
struct SkillData {
    std::int32_t ID{}, Index{};
    bool AutoUse{}, Interruptable{};
    float CastTime{}, Cooldown{}, Damage{}, Distance{}, MoveDistance{};
    bool StopWhenUse{};
    float Radius{}, Delay{};
    std::int32_t Combo{};
    std::string SkillName;
    float GainMP{};
    InjuryType Type{};
    std::vector<SkillsEffects> Effects;
    std::vector<float> EffectsValues;
    std::string BulletFX, HitFX;
    float BulletSpeed{}, CamShakeAmt{}, CamShakeLength{};
    std::string Icon, Description, DescriptionEx;
    RoleSide TargetSide{};
};
WG_RECORD(SkillData,
    WG_FIELD(ID), WG_FIELD(Index), WG_FIELD(AutoUse), WG_FIELD(Interruptable), WG_FIELD(CastTime),
    WG_FIELD(Cooldown), WG_FIELD(Damage), WG_FIELD(Distance), WG_FIELD(MoveDistance), WG_FIELD(StopWhenUse),
    WG_FIELD(Radius), WG_FIELD(Delay), WG_FIELD(Combo), WG_FIELD(SkillName), WG_FIELD(GainMP), WG_FIELD(Type),
    WG_FIELD(Effects), WG_FIELD(EffectsValues), WG_FIELD(BulletFX), WG_FIELD(HitFX), WG_FIELD(BulletSpeed),
    WG_FIELD(CamShakeAmt), WG_FIELD(CamShakeLength), WG_FIELD(Icon), WG_FIELD(Description),
    WG_FIELD(DescriptionEx), WG_FIELD(TargetSide))

// The enemy line-up of one round of one stage (table CombatConfigs, keys = level id, then round).
// Slot n (1..5) is described by Monster<n>ID, Level<n>, Stars<n>, MP<n> and MoneyReward<n>.
struct CombatConfigData {
    // A per-slot property by its composed name, prefix + slot + suffix ("Monster", 2, "ID"):
    // the value of Monster2ID. 0 when no such int32 property exists.
    std::int32_t Slot(std::string_view prefix, int slot, std::string_view suffix = {}) const;
    std::string BackgroundPic;
    std::int32_t BossDPSPct{}, BossHPPct{};
    std::vector<std::int32_t> BossPosition;
    std::int32_t BOSSSIZEPct{}, Chest1ID{};
    double Chest1Mult{};
    std::int32_t Chest2ID{};
    double Chest2Mult{};
    std::int32_t Chest3ID{};
    double Chest3Mult{};
    std::int32_t Chest4ID{};
    double Chest4Mult{};
    std::int32_t Chest5ID{};
    double Chest5Mult{};
    std::vector<std::int32_t> FDBonus1, FDBonus2, FDBonus3, FDBonus4, FDBonus5;
    bool HFlip{};
    std::int32_t Level1{}, Level2{}, Level3{}, Level4{}, Level5{}, MoneyReward1{}, MoneyReward2{}, MoneyReward3{}, MoneyReward4{}, MoneyReward5{}, Monster1ID{}, Monster2ID{}, Monster3ID{}, Monster4ID{}, Monster5ID{}, MonsterDPSPct{}, MonsterHPPct{}, MP1{}, MP2{}, MP3{}, MP4{}, MP5{}, RaidWaveWeight{}, LevelDifficulty{}, LevelID{};
    std::string LevelName, LevelType;
    std::int32_t Stars1{}, Stars2{}, Stars3{}, Stars4{}, Stars5{}, RoundID{};
};
WG_RECORD(CombatConfigData,
    WG_FIELD(BackgroundPic), WG_FIELD(BossDPSPct), WG_FIELD(BossHPPct), WG_FIELD(BossPosition),
    WG_FIELD(BOSSSIZEPct), WG_FIELD(Chest1ID), WG_FIELD(Chest1Mult), WG_FIELD(Chest2ID), WG_FIELD(Chest2Mult),
    WG_FIELD(Chest3ID), WG_FIELD(Chest3Mult), WG_FIELD(Chest4ID), WG_FIELD(Chest4Mult), WG_FIELD(Chest5ID),
    WG_FIELD(Chest5Mult), WG_FIELD(FDBonus1), WG_FIELD(FDBonus2), WG_FIELD(FDBonus3), WG_FIELD(FDBonus4),
    WG_FIELD(FDBonus5), WG_FIELD(HFlip), WG_FIELD(Level1), WG_FIELD(Level2), WG_FIELD(Level3),
    WG_FIELD(Level4), WG_FIELD(Level5), WG_FIELD(MoneyReward1), WG_FIELD(MoneyReward2),
    WG_FIELD(MoneyReward3), WG_FIELD(MoneyReward4), WG_FIELD(MoneyReward5), WG_FIELD(Monster1ID),
    WG_FIELD(Monster2ID), WG_FIELD(Monster3ID), WG_FIELD(Monster4ID), WG_FIELD(Monster5ID),
    WG_FIELD(MonsterDPSPct), WG_FIELD(MonsterHPPct), WG_FIELD(MP1), WG_FIELD(MP2), WG_FIELD(MP3),
    WG_FIELD(MP4), WG_FIELD(MP5), WG_FIELD(RaidWaveWeight), WG_FIELD(LevelDifficulty), WG_FIELD(LevelID),
    WG_FIELD(LevelName), WG_FIELD(LevelType), WG_FIELD(Stars1), WG_FIELD(Stars2), WG_FIELD(Stars3),
    WG_FIELD(Stars4), WG_FIELD(Stars5), WG_FIELD(RoundID))

} // namespace wg
