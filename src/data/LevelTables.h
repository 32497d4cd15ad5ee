#pragma once
// The records of the level tables and the compiled spawn plan.
// Each record lists its public properties once (WG_RECORD), in declaration order: they are the
// keys of the table documents. WG_CELL properties have no storage of their own; they read and write
// a cell of Values (GameDataArray).
#include <cstdint>
#include <string>
#include <vector>

#include "data/Reward.h"
#include "engine/serial/OrderedMap.h"
#include "engine/serial/Reflect.h"

namespace wg {

// One stage of the chapter map (table LevelMaps, keys = chapter, then stage entry): the level ids of
// its Normal (id), Elite (eid) and Epic (guildInstanceId) difficulties; below 1 means none.
struct LevelMapData {
    std::int32_t id{}, eid{}, guildInstanceId{}, miracId{}, storyID{};
};
WG_RECORD(LevelMapData,
    WG_FIELD(id), WG_FIELD(eid), WG_FIELD(guildInstanceId), WG_FIELD(miracId), WG_FIELD(storyID))

// One playable level: a stage in one difficulty (table Levels, key = level id).
struct LevelData {
    std::string Heroexp, LegendIcon;
    std::int32_t SectionID{};
    bool ChestForFD{};
    std::int32_t DailyLimit{};
    std::string description;
    std::int32_t Difficulty{}, ExpReward{}, FailExpReward{}, HeroexpReward{};
    bool KeyLevel{};
    std::string Loot1Name, Loot2Name, Loot3Name, Loot4Name, Loot5Name, Loot6Name, Loot7Name;
    std::int32_t Merchant1ID{};
    float Merchant1Prob{};
    std::int32_t Merchant2ID{};
    float Merchant2Prob{};
    std::int32_t MoneyReward{}, MonsterLevel{};
    float MPBonus{};
    std::int32_t MpsRestraint{}, RaidBonusAmount1{}, RaidBonusAmount2{}, RaidBonusAmount3{}, RaidBonusAmount4{}, RaidBonusID1{}, RaidBonusID2{}, RaidBonusID3{}, RaidBonusID4{};
    std::string RaidBonusType1, RaidBonusType2, RaidBonusType3;
    std::int32_t RequireLevel{}, RequireStars{}, LevelGroup{}, LevelID{};
    std::string LevelName, LevelResource;
    std::vector<std::string> LevelScript;
    std::int32_t UIreward1{}, UIreward1MaxAmount{}, UIreward1MinAmount{}, UIreward2{}, UIreward2MaxAmount{}, UIreward2MinAmount{}, UIreward3{}, UIreward3MaxAmount{}, UIreward3MinAmount{}, UIreward4{}, UIreward4MaxAmount{}, UIreward4MinAmount{}, UIreward5{}, UIreward5MaxAmount{}, UIreward5MinAmount{}, UIreward6{}, UIreward6MaxAmount{}, UIreward6MinAmount{}, UIreward7{}, UIreward7MaxAmount{}, UIreward7MinAmount{}, UIreward8{}, UIreward8MaxAmount{}, UIreward8MinAmount{}, UnlockLevel{}, VitReturn{}, VitalityCost{}, Rounds{}, LevelType{};
    std::vector<std::int32_t> Npc;
    std::int32_t LimitTime{};
};
WG_RECORD(LevelData,
    WG_FIELD(Heroexp), WG_FIELD(LegendIcon), WG_FIELD(SectionID), WG_FIELD(ChestForFD), WG_FIELD(DailyLimit),
    WG_FIELD(description), WG_FIELD(Difficulty), WG_FIELD(ExpReward), WG_FIELD(FailExpReward),
    WG_FIELD(HeroexpReward), WG_FIELD(KeyLevel), WG_FIELD(Loot1Name), WG_FIELD(Loot2Name),
    WG_FIELD(Loot3Name), WG_FIELD(Loot4Name), WG_FIELD(Loot5Name), WG_FIELD(Loot6Name), WG_FIELD(Loot7Name),
    WG_FIELD(Merchant1ID), WG_FIELD(Merchant1Prob), WG_FIELD(Merchant2ID), WG_FIELD(Merchant2Prob),
    WG_FIELD(MoneyReward), WG_FIELD(MonsterLevel), WG_FIELD(MPBonus), WG_FIELD(MpsRestraint),
    WG_FIELD(RaidBonusAmount1), WG_FIELD(RaidBonusAmount2), WG_FIELD(RaidBonusAmount3),
    WG_FIELD(RaidBonusAmount4), WG_FIELD(RaidBonusID1), WG_FIELD(RaidBonusID2), WG_FIELD(RaidBonusID3),
    WG_FIELD(RaidBonusID4), WG_FIELD(RaidBonusType1), WG_FIELD(RaidBonusType2), WG_FIELD(RaidBonusType3),
    WG_FIELD(RequireLevel), WG_FIELD(RequireStars), WG_FIELD(LevelGroup), WG_FIELD(LevelID),
    WG_FIELD(LevelName), WG_FIELD(LevelResource), WG_FIELD(LevelScript), WG_FIELD(UIreward1),
    WG_FIELD(UIreward1MaxAmount), WG_FIELD(UIreward1MinAmount), WG_FIELD(UIreward2),
    WG_FIELD(UIreward2MaxAmount), WG_FIELD(UIreward2MinAmount), WG_FIELD(UIreward3),
    WG_FIELD(UIreward3MaxAmount), WG_FIELD(UIreward3MinAmount), WG_FIELD(UIreward4),
    WG_FIELD(UIreward4MaxAmount), WG_FIELD(UIreward4MinAmount), WG_FIELD(UIreward5),
    WG_FIELD(UIreward5MaxAmount), WG_FIELD(UIreward5MinAmount), WG_FIELD(UIreward6),
    WG_FIELD(UIreward6MaxAmount), WG_FIELD(UIreward6MinAmount), WG_FIELD(UIreward7),
    WG_FIELD(UIreward7MaxAmount), WG_FIELD(UIreward7MinAmount), WG_FIELD(UIreward8),
    WG_FIELD(UIreward8MaxAmount), WG_FIELD(UIreward8MinAmount), WG_FIELD(UnlockLevel), WG_FIELD(VitReturn),
    WG_FIELD(VitalityCost), WG_FIELD(Rounds), WG_FIELD(LevelType), WG_FIELD(Npc), WG_FIELD(LimitTime))

// One enemy of a compiled round.
struct WaveMonster {
    std::int32_t ID{}, Level{}, Stars{}, MP{}, MoneyReward{}, HeroExpReward{};
    bool isBoss{};
    float Scale{}, HPFactor{}, DmgPerSecFactor{};
    std::int32_t Difficulty{};
    std::vector<Common::Reward> Rewards;
};
WG_RECORD(WaveMonster,
    WG_FIELD(ID), WG_FIELD(Level), WG_FIELD(Stars), WG_FIELD(MP), WG_FIELD(MoneyReward),
    WG_FIELD(HeroExpReward), WG_FIELD(isBoss), WG_FIELD(Scale), WG_FIELD(HPFactor), WG_FIELD(DmgPerSecFactor),
    WG_FIELD(Difficulty), WG_FIELD(Rewards))

// One compiled round of one difficulty (Difficulty 1 Normal, 2 Elite, 3 Epic).
struct Wave {
    std::int32_t Chapter{}, Stage{}, Difficulty{}, Round{};
    std::string Name, Description;
    std::int32_t ExpReward{};
    std::string Heroexp;
    std::int32_t HeroexpReward{}, MoneyReward{}, UnlockLevel{};
    std::string BackgroundPic;
    std::int32_t RaidWaveWeight{};
    std::vector<WaveMonster> Monsters;
};
WG_RECORD(Wave,
    WG_FIELD(Chapter), WG_FIELD(Stage), WG_FIELD(Difficulty), WG_FIELD(Round), WG_FIELD(Name),
    WG_FIELD(Description), WG_FIELD(ExpReward), WG_FIELD(Heroexp), WG_FIELD(HeroexpReward),
    WG_FIELD(MoneyReward), WG_FIELD(UnlockLevel), WG_FIELD(BackgroundPic), WG_FIELD(RaidWaveWeight),
    WG_FIELD(Monsters))

// One compiled stage with the rounds of all its difficulties (map Waves, key = ID). ExpReward is
// the stage's bread cost.
struct WaveGroup {
    std::int32_t ID{}, Chapter{}, Stage{};
    std::string Name, Description;
    std::int32_t ExpReward{};
    std::string Heroexp;
    std::int32_t HeroexpReward{}, MoneyReward{}, UnlockLevel{};
    std::string BackgroundPic;
    eng::OrderedMap<std::int32_t, Wave> Waves;
    std::int32_t normalEnemyCount{}, eliteEnemyCount{}, epicEnemyCount{}, bossEnemyCount{};
};
WG_RECORD(WaveGroup,
    WG_FIELD(ID), WG_FIELD(Chapter), WG_FIELD(Stage), WG_FIELD(Name), WG_FIELD(Description),
    WG_FIELD(ExpReward), WG_FIELD(Heroexp), WG_FIELD(HeroexpReward), WG_FIELD(MoneyReward),
    WG_FIELD(UnlockLevel), WG_FIELD(BackgroundPic), WG_FIELD(Waves), WG_FIELD(normalEnemyCount),
    WG_FIELD(eliteEnemyCount), WG_FIELD(epicEnemyCount), WG_FIELD(bossEnemyCount))

} // namespace wg
