/*
 * Holds two independent records without methods: one wide set of game-wide settings and one text
 * entry for release notes. Both consist of ordinary members that the WG_RECORD lists expose by
 * key. Neither has a Values array, so no property here shares storage with another. Nothing in
 * these types checks a range or states a unit; that is left to the code that reads a value.
 */
#pragma once
// The global configuration record and the patch notes.
// Each record lists its public properties once (WG_RECORD), in declaration order: they are the
// keys of the table documents. WG_CELL properties have no storage of their own; they read and write
// a cell of Values (GameDataArray).
#include <cstdint>
#include <string>

#include "engine/serial/Reflect.h"

namespace wg {

// The single global configuration record. Only hero_color_limit is read: the highest quality tier.
struct GlobalConfigData {
    // The {} on each number makes a record that was never filled read as 0 instead of an
    // indeterminate value. The chest keys exist for 1, 2, 3, 5 and 9 only, each with a _cd and a
    // _free member, so code that builds such names from a running number would ask for keys that
    // are not there.
    std::int32_t bag_unit_limit{}, chapter_limit{}, chapter_mirac_limit{}, chest_lv_1_cd{}, chest_lv_1_free{}, chest_lv_2_cd{}, chest_lv_2_free{}, chest_lv_3_cd{}, chest_lv_3_free{}, chest_lv_5_cd{}, chest_lv_5_free{}, chest_lv_9_cd{}, chest_lv_9_free{}, default_month_soul_id{};
    bool EnableMaxAttStrategy{};
    // hero_color_limit has to be filled before use: left at its default, it would make 0 the
    // highest quality tier. Numbers inside names, as in universal_frag_4_5, are part of the key
    // text and are not computed from anything. WorldBossHPRatio and WorldBossBufferRatio are
    // integers, so neither can hold a fraction such as 0.5.
    std::int32_t hero_color_limit{}, hero_star_limit{}, mine_hero_lv{}, mine_search_cost_limit{}, reset_soul_shop_cost{}, restore_vitality_interval{}, restore_bread_interval{}, skill_point_cd{}, soul_to_soulpoint{}, skin_to_skinpoint{}, sweep_cost_gem{}, sweep_cost_item{}, sweep_elite_limit{}, sweep_stage_limit{}, vitality_limit{}, player_lv_limit{}, guild_daily_vitality_limit{}, guild_max_vitality_limit{}, universal_soul_stone{}, universal_frag_4_5{}, universal_frag_6{}, universal_frag_7_8{}, universal_frag_9{}, avatar_item{}, avatar_bg_item{}, candy_item{}, pumpkin_item{}, thanksgiving_item_2017{}, treeCake_item{}, soccer_item{}, chip_item{}, firecracker_item{}, valentine_item{}, clover_item{}, four_clover_item{}, choco_egg_item{}, carnation_item{}, toy_item{}, hammer_item{}, father_item{}, badge_item{}, sunflower_item{}, turtle_item{}, rose_item{}, oktoberfest_item{}, wood_item{}, iron_item{}, mercury_item{}, oliveBranch_item{}, harvestFestival_item{}, newYear2019_item{}, act_stage_max_lv{}, out_land_max_lv{}, grand_challenge_max_lv{}, TCTrainingTime{}, TCTrainingWoods{}, TCTrainingIrons{}, TCTrainingMercury{}, TCTrainingGold{}, TCTrainingQueue{}, TCCDCostGemPerHour{}, TCTemperaturePerHour{}, TCUpgradeGemPerHour{}, totem_attr_item{}, totem_exp_item{}, GiftPackageMaxRank{}, TCRevengeMinWoods{}, TCRevengeMinIrons{}, TCRevengeMinMercury{}, TCForgingCDCostGemPerHour{}, TCResearchCDCostGemPerHour{}, TCTrainingCDCostGemPerHour{}, TCBuyProtectedCost{}, TCBuyProtectedTime{}, TCClearCDItem{}, TCFakeManItem{}, TCClaimMaxTime{}, TCClaimPlusParamEvent{}, GuildInstanceDamageLimit{}, EasterEggHammerCost{}, WorldBossClearCDCost{}, WorldBossHPRatio{}, WorldBossBufferRatio{}, ExChangeType{};
    // Text, unlike the int32 ExChangeType just before it, so the two cannot be compared or handled
    // by the same code. It splits the run of integers because the members keep the order of the
    // keys.
    std::string ExChangeType2;
    // The SuperShopPrice keys form two Item and Type sets, and only the second carries a number. A
    // loop that appended 1 and 2 to the name would miss the first set.
    std::int32_t TotemConsumeTimes{}, SuperShopPriceItem{}, SuperShopPriceType{}, SuperShopPriceItem2{}, SuperShopPriceType2{}, BraveMeleeTimes{}, BraveMeleeLimitLevel{}, SkinDiscountItem{}, SkinDiscountItemPrice{};
    // The type leaves open whether a half is stored as 0.5 or as 50; check the table's value
    // before calculating with it.
    float BrokenBloodPercent{};
    // The numbering does not pair up: MiracTransit runs to 3 and MiracReqLv only to 2, so
    // MiracTransit3 has no level member of the same number.
    std::int32_t MiracTransit1{}, MiracTransit2{}, MiracTransit3{}, MiracReqLv1{}, MiracReqLv2{};
};
// Entries follow the members one for one, across the breaks between types, which lets the two
// lists be compared side by side. Add, rename or remove a setting in both places; a rename also
// changes the key, so existing documents must be changed with it.
WG_RECORD(GlobalConfigData,
    WG_FIELD(bag_unit_limit), WG_FIELD(chapter_limit), WG_FIELD(chapter_mirac_limit), WG_FIELD(chest_lv_1_cd),
    WG_FIELD(chest_lv_1_free), WG_FIELD(chest_lv_2_cd), WG_FIELD(chest_lv_2_free), WG_FIELD(chest_lv_3_cd),
    WG_FIELD(chest_lv_3_free), WG_FIELD(chest_lv_5_cd), WG_FIELD(chest_lv_5_free), WG_FIELD(chest_lv_9_cd),
    WG_FIELD(chest_lv_9_free), WG_FIELD(default_month_soul_id), WG_FIELD(EnableMaxAttStrategy),
    WG_FIELD(hero_color_limit), WG_FIELD(hero_star_limit), WG_FIELD(mine_hero_lv),
    WG_FIELD(mine_search_cost_limit), WG_FIELD(reset_soul_shop_cost), WG_FIELD(restore_vitality_interval),
    WG_FIELD(restore_bread_interval), WG_FIELD(skill_point_cd), WG_FIELD(soul_to_soulpoint),
    WG_FIELD(skin_to_skinpoint), WG_FIELD(sweep_cost_gem), WG_FIELD(sweep_cost_item),
    WG_FIELD(sweep_elite_limit), WG_FIELD(sweep_stage_limit), WG_FIELD(vitality_limit),
    WG_FIELD(player_lv_limit), WG_FIELD(guild_daily_vitality_limit), WG_FIELD(guild_max_vitality_limit),
    WG_FIELD(universal_soul_stone), WG_FIELD(universal_frag_4_5), WG_FIELD(universal_frag_6),
    WG_FIELD(universal_frag_7_8), WG_FIELD(universal_frag_9), WG_FIELD(avatar_item), WG_FIELD(avatar_bg_item),
    WG_FIELD(candy_item), WG_FIELD(pumpkin_item), WG_FIELD(thanksgiving_item_2017), WG_FIELD(treeCake_item),
    WG_FIELD(soccer_item), WG_FIELD(chip_item), WG_FIELD(firecracker_item), WG_FIELD(valentine_item),
    WG_FIELD(clover_item), WG_FIELD(four_clover_item), WG_FIELD(choco_egg_item), WG_FIELD(carnation_item),
    WG_FIELD(toy_item), WG_FIELD(hammer_item), WG_FIELD(father_item), WG_FIELD(badge_item),
    WG_FIELD(sunflower_item), WG_FIELD(turtle_item), WG_FIELD(rose_item), WG_FIELD(oktoberfest_item),
    WG_FIELD(wood_item), WG_FIELD(iron_item), WG_FIELD(mercury_item), WG_FIELD(oliveBranch_item),
    WG_FIELD(harvestFestival_item), WG_FIELD(newYear2019_item), WG_FIELD(act_stage_max_lv),
    WG_FIELD(out_land_max_lv), WG_FIELD(grand_challenge_max_lv), WG_FIELD(TCTrainingTime),
    WG_FIELD(TCTrainingWoods), WG_FIELD(TCTrainingIrons), WG_FIELD(TCTrainingMercury),
    WG_FIELD(TCTrainingGold), WG_FIELD(TCTrainingQueue), WG_FIELD(TCCDCostGemPerHour),
    WG_FIELD(TCTemperaturePerHour), WG_FIELD(TCUpgradeGemPerHour), WG_FIELD(totem_attr_item),
    WG_FIELD(totem_exp_item), WG_FIELD(GiftPackageMaxRank), WG_FIELD(TCRevengeMinWoods),
    WG_FIELD(TCRevengeMinIrons), WG_FIELD(TCRevengeMinMercury), WG_FIELD(TCForgingCDCostGemPerHour),
    WG_FIELD(TCResearchCDCostGemPerHour), WG_FIELD(TCTrainingCDCostGemPerHour), WG_FIELD(TCBuyProtectedCost),
    WG_FIELD(TCBuyProtectedTime), WG_FIELD(TCClearCDItem), WG_FIELD(TCFakeManItem), WG_FIELD(TCClaimMaxTime),
    WG_FIELD(TCClaimPlusParamEvent), WG_FIELD(GuildInstanceDamageLimit), WG_FIELD(EasterEggHammerCost),
    WG_FIELD(WorldBossClearCDCost), WG_FIELD(WorldBossHPRatio), WG_FIELD(WorldBossBufferRatio),
    WG_FIELD(ExChangeType), WG_FIELD(ExChangeType2), WG_FIELD(TotemConsumeTimes),
    WG_FIELD(SuperShopPriceItem), WG_FIELD(SuperShopPriceType), WG_FIELD(SuperShopPriceItem2),
    WG_FIELD(SuperShopPriceType2), WG_FIELD(BraveMeleeTimes), WG_FIELD(BraveMeleeLimitLevel),
    WG_FIELD(SkinDiscountItem), WG_FIELD(SkinDiscountItemPrice), WG_FIELD(BrokenBloodPercent),
    WG_FIELD(MiracTransit1), WG_FIELD(MiracTransit2), WG_FIELD(MiracTransit3), WG_FIELD(MiracReqLv1),
    WG_FIELD(MiracReqLv2))

// One release note: the window shows Version as a header line, then Text (rich text).
struct PatchNote {
    // Version and DateStamp are plain strings, so comparing them with < goes character by
    // character: "1.10" sorts before "1.9". Code that needs the newest note must parse the value
    // or rely on the order in which the notes are stored.
    std::string Version, DateStamp, Text;
};
// All three keys map directly to strings, so the date reaches the reader exactly as text, without
// conversion to a time type.
WG_RECORD(PatchNote,
    WG_FIELD(Version), WG_FIELD(DateStamp), WG_FIELD(Text))

} // namespace wg
