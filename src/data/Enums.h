#pragma once
// The shared game enumerations. Tables and saves store them as int32 with exactly these values;
// several rules compute with the values (attribute arrays are indexed by RoleAttribute, sides are
// added), so the values and their gaps are part of the data formats. A stored value outside the
// members is carried through as its integer.
#include <cstdint>

namespace wg {

// The kind of a unit attribute and the index of its cell in every attribute array. MAX (56) and
// PLUSMAX (71) are counts, not attributes.
enum class RoleAttribute : std::int32_t {
    None = 0, Strength = 1, Intelligence = 2, Agility = 3, HP = 4, MP = 5, AttackDamage = 6, AbilityPower = 7,
    Armor = 8, MagicResistance = 9, Critical = 10, MagicCritical = 11, HPRegen = 12, MPRegen = 13,
    HPDecrease = 14, HPAtkRecovery = 15, MPAtkRecovery = 16, MPDmgRecovery = 17, HitRate = 18, Dodge = 19,
    ArmorPenetration = 20, MagicResistIgnore = 21, ManaCostReduction = 22, Heal = 23, LifeSteal = 24,
    HPSupply = 25, MPSupply = 26, AttackSpeed = 27, MoveSpeed = 28, PowerFactor = 29,
    PhysicsImmunization = 30, MagicImmunization = 31, SkillLevel = 32, SilenceResistRate = 33,
    MaleDmgReduction = 34, Toughness = 35, CriticalFactor = 36, SHealHp = 37, STMP = 38, MagicArrows = 39,
    Wild = 40, PoisonousBall = 41, RepeatAbilityPowerTalentRate = 42, BasicNum = 43, ExtraBasicNum = 44,
    BaseRatio = 45, CastNum = 46, ShieldValue = 47, Speed = 48, Time = 49, Param1 = 50, Param2 = 51,
    Param3 = 52, Param4 = 53, Param5 = 54, Param6 = 55, MAX = 56, PLUSMAX = 71,
};

constexpr int ToIndex(RoleAttribute a) { return static_cast<int>(a); }

// The kind of a hit.
enum class InjuryType : std::int32_t { None = 0, AttackDamage = 1, AbilityPower = 2, Holy = 3, Heal = 4 };

// A unit's side and a skill's TargetSide. Two units are hostile exactly when their sides add to 0.
enum class RoleSide : std::int32_t { Enemy = -1, None = 0, Player = 1, Both = 2 };

constexpr int SideSum(RoleSide a, RoleSide b) { return static_cast<int>(a) + static_cast<int>(b); }

enum class TargetType : std::int32_t {
    None = 0, Self = 1, Target = 2, Random = 3, All = 4, DeadBody = 5, Nearest = 10, Farthest = 11,
    Weakest = 12, MaxHP = 13, MinHP = 14, MaxMP = 15, MinMP = 16, MaxStrength = 17, MaxAgility = 18,
    MaxIntelligence = 19, MaxAttackDamage = 20, MaxAbilityPower = 21, NearestSummon = 101,
};

// The effect a hit applies (a skill's Effects, each paired with a value in EffectsValues).
enum class SkillsEffects : std::int32_t {
    knockback = 0, freeze = 1, stun = 2, immune = 3, heal = 4, sleep = 5, stone = 6, attackUp = 7,
};

enum class ControlEffect : std::int32_t {
    None, Root, Inhibition, Disable, Static, Void, Invincible, Unaffected, Charm, Immoblilize, Directed,
    Incurable, Norecover, MindChain, MindGain, Sleep, Imprisonment, Solidifying, Inhuman, OnlyNormalAttack,
    Taunt, Reflector, UseSkillDizzy, MoneyReward, MagicShilde, InvisiBility, UnInvisiBility, UseSkillBreak,
    Poisoning, UnHeal, UnBuff, UnMove, ASleep, ResistAddArmor, CureToDamage, RepeatTalent, UseMoveSkillDizzy,
    MagicDamageLifeSteal, MAX,
};
static_assert(static_cast<int>(ControlEffect::MAX) == 38);

// The kind of a floating combat text. There are no members 5 to 9.
enum class PopupType : std::int32_t {
    None = 0, Damage = 1, Heal = 2, Gold = 3, CustomText = 4, Enchant = 10, BlueOfElimination = 11,
    ArmorImpaired = 12, AttackWeakend = 13, Dodge = 14, EXILE = 15, Funeral = 16, Haste = 17, Void = 18,
    Imprison = 19, ArmorEnhanced = 20, AttackEnhanced = 21, KillingRewards = 22, MagVoid = 23, Miss = 24,
    MultipleSpells2 = 25, MultipleSpells3 = 26, MultipleSpells4 = 27, PhyVoid = 28, Resistance = 29,
    Silence = 30, SlowDown = 31, Summon = 32, TimeOver = 33, MultipleSpells5 = 34, Crit = 35, Immune = 36,
};

// The attribute an in-battle power-up raises; the values are the RoleAttribute values.
enum class PowerUpType : std::int32_t {
    HP = 4, PhysicalAtk = 6, MagicPower = 7, Armor = 8, MagicResist = 9, PhysicalCrit = 10, MagicCrit = 11,
};

enum class BattleResult : std::int32_t { Won = 0, Lose = 1 };

enum class CameraBattleMode : std::int32_t { soft = 0, medium = 1, hard = 2 };

enum class DamageResult : std::int32_t { None = 0, Damage = 1, Block = 2, Dodge = 3, Immune = 4, Kill = 5 };

enum class RolePosition : std::int32_t { All = 0, Front = 1, Central = 2, Back = 3 };

// The enemy spawner's state.
enum class SpawnState : std::int32_t { SPAWNING = 0, WAITING = 1, COUNTING = 2 };

// What watching a rewarded advertisement grants.
enum class RewardType : std::int32_t { Crystal = 0, Resurrect = 1, DoubleReward = 2 };

enum class SkillInput : std::int32_t { None = 0, Attack = 1, Skill1 = 2, Skill2 = 3, Ult = 4 };

namespace Common {

// The attribute kind as the save data and the attribute name texts know it. Agrees with
// RoleAttribute by value for 0..33 and 37..41, not for 34..36.
enum class HERO_ATTR_TYPE : std::int32_t {
    HERO_ATTR_NONE = 0, HERO_ATTR_Strength, HERO_ATTR_Intelligence, HERO_ATTR_Agility, HERO_ATTR_HP,
    HERO_ATTR_MP, HERO_ATTR_AttackDamage, HERO_ATTR_AbilityPower, HERO_ATTR_Armor, HERO_ATTR_MagicResistance,
    HERO_ATTR_Critical, HERO_ATTR_MagicCritical, HERO_ATTR_HPRegen, HERO_ATTR_MPRegen, HERO_ATTR_HPDecrease,
    HERO_ATTR_HPAtkRecovery, HERO_ATTR_MPAtkRecovery, HERO_ATTR_MPDmgRecovery, HERO_ATTR_HitRate,
    HERO_ATTR_Dodge, HERO_ATTR_ArmorPenetration, HERO_ATTR_MagicResistIgnore, HERO_ATTR_ManaCostReduction,
    HERO_ATTR_Heal, HERO_ATTR_LifeSteal, HERO_ATTR_HPSupply, HERO_ATTR_MPSupply, HERO_ATTR_AttackSpeed,
    HERO_ATTR_MoveSpeed, HERO_ATTR_PowerFactor, HERO_ATTR_PhysicsImmunization, HERO_ATTR_MagicImmunization,
    HERO_ATTR_SkillLevel, HERO_ATTR_SilenceResistRate,
    HERO_ATTR_Toughness = 34, HERO_ATTR_CriticalFactor = 35, HERO_ATTR_MaleDmgReduction = 36,
    HERO_ATTR_SHealHp = 37, HERO_ATTR_STMP = 38, HERO_ATTR_MagicArrows = 39, HERO_ATTR_Wild = 40,
    HERO_ATTR_PoisonousBall = 41,
};
static_assert(static_cast<int>(HERO_ATTR_TYPE::HERO_ATTR_SilenceResistRate) == 33);

// The kind of a reward item. There are no members 1 to 10.
enum class REWARD_TYPE : std::int32_t {
    REWARD_TYPE_DEFAULT = 0, REWARD_TYPE_DIAMOND = 11, REWARD_TYPE_GOLD = 12, REWARD_TYPE_ITEM = 13,
    REWARD_TYPE_HERO = 14, REWARD_TYPE_VITALITY = 15, REWARD_TYPE_PLAYEREXP = 16, REWARD_TYPE_CRUSADEPOINT = 17,
    REWARD_TYPE_ARENAPOINT = 18, REWARD_TYPE_GUILDPOINT = 19, REWARD_TYPE_HONOURPOINT = 20,
    REWARD_TYPE_SOULPOINT = 21, REWARD_TYPE_GUILD_CHAMPION = 22, REWARD_TYPE_WOOD = 23, REWARD_TYPE_IRON = 24,
    REWARD_TYPE_MERCURY = 25, REWARD_TYPE_AVATAR = 26, REWARD_TYPE_FRAME = 27, REWARD_TYPE_SKINPOINT = 28,
    REWARD_TYPE_WBPOINT = 29, REWARD_TYPE_CRUSADE_CHALLENGE = 30, REWARD_TYPE_WOG = 31, REWARD_TYPE_TEMP7 = 32,
    REWARD_TYPE_TEMP8 = 33, REWARD_TYPE_TEMP9 = 34, REWARD_TYPE_TEMP10 = 35, REWARD_TYPE_CHEST = 36,
    REWARD_TYPE_HP = 37,
};

// The kind of external account a save is linked to.
enum class LINK_TYPE : std::int32_t { None = 0, GamesService = 1, SecondPlatform = 2, SocialNetwork = 3 };

} // namespace Common
} // namespace wg
