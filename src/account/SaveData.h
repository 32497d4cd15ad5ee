#pragma once
// The persisted account: one object graph rooted at Server::User, and the save container around it.
// Each record lists its members once (WG_RECORD) in the order they are written; the member type
// fixes the BSON element type (int32, int64 even when small, float as double, string, embedded
// document, array), and an empty optional or pointer is written as a BSON null.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serial/Reflect.h"

namespace wg {

namespace Common {

// Extra attribute bonus of a hero; `attr` is a HERO_ATTR_TYPE value.
struct HeroExtraAttr {
    std::int32_t attr = 0;
    std::int32_t addNum = 0;
    bool operator==(const HeroExtraAttr&) const = default;
};
WG_RECORD(HeroExtraAttr, WG_FIELD(attr), WG_FIELD(addNum))

// A trophy bought for the hero's current rank: slot 0..5 and its gear id.
struct HeroEquip {
    std::int32_t index = 0;
    std::int32_t itemid = 0;
    std::int32_t exp = 0;
    bool operator==(const HeroEquip&) const = default;
};
WG_RECORD(HeroEquip, WG_FIELD(index), WG_FIELD(itemid), WG_FIELD(exp))

// One owned hero. `tid` is the key of its role record.
struct Hero {
    std::int32_t tid = 0;
    std::int32_t rank = 0;
    std::int32_t level = 0;
    std::int32_t stars = 0;
    std::int32_t exp = 0;
    std::int32_t gs = 0;
    std::optional<std::vector<HeroEquip>> items = std::vector<HeroEquip>{};
    std::vector<HeroExtraAttr> customAttr;  // filled in place, never null
    bool operator==(const Hero&) const = default;
};
WG_RECORD(Hero, WG_FIELD(tid), WG_FIELD(rank), WG_FIELD(level), WG_FIELD(stars), WG_FIELD(exp), WG_FIELD(gs),
          WG_FIELD(items), WG_FIELD(customAttr))

} // namespace Common

namespace Server {

// Bread state: units held and the start (Unix ms) of the regeneration interval now running.
struct Vitality {
    std::int64_t current = 0;
    std::int64_t lastChange = 0;
    std::int32_t todayBuy = 0;
    std::int32_t lastBuy = 0;
    std::int32_t todayUseVitality = 0;
    std::int32_t todayUseTime = 0;
    std::int32_t maxUseVitality = 0;
    bool operator==(const Vitality&) const = default;
};
WG_RECORD(Vitality, WG_FIELD(current), WG_FIELD(lastChange), WG_FIELD(todayBuy), WG_FIELD(lastBuy),
          WG_FIELD(todayUseVitality), WG_FIELD(todayUseTime), WG_FIELD(maxUseVitality))

// Older form of Normal progress, read only to migrate it.
struct StageStar {
    std::int32_t stageid = 0;
    std::uint32_t stars = 0;
    std::int32_t difficulty = 0;
    bool operator==(const StageStar&) const = default;
};
WG_RECORD(StageStar, WG_FIELD(stageid), WG_FIELD(stars), WG_FIELD(difficulty))

// Stage progress: one entry (the stars, always 1) per cleared stage of each difficulty.
struct UserStage {
    std::optional<std::vector<std::uint32_t>> normalStageStars = std::vector<std::uint32_t>{};
    std::optional<std::vector<std::uint32_t>> eliteStageStars = std::vector<std::uint32_t>{};
    std::optional<std::vector<std::uint32_t>> epicStageStars = std::vector<std::uint32_t>{};
    std::optional<std::vector<StageStar>> actStageStars = std::vector<StageStar>{};
    bool operator==(const UserStage&) const = default;
};
WG_RECORD(UserStage, WG_FIELD(normalStageStars), WG_FIELD(eliteStageStars), WG_FIELD(epicStageStars),
          WG_FIELD(actStageStars))

// A linked external account; `linkType` is a LINK_TYPE value.
struct LinkData {
    std::int32_t linkType = 0;
    std::optional<std::string> linkData;
    bool operator==(const LinkData&) const = default;
};
WG_RECORD(LinkData, WG_FIELD(linkType), WG_FIELD(linkData))

// The account. Heroes are held by pointer so that a hero's record keeps its address while the list
// grows: the runtime wrappers and the screens refer to it.
struct User {
    std::int32_t userid = 0;
    std::int32_t level = 0;
    std::int32_t exp = 0;
    std::int64_t money = 0;
    std::int32_t gem = 0;
    float moneyCount = 0;
    float gemCount = 0;
    std::int32_t rune = 0;
    float runeCount = 0;
    std::int32_t wood = 0;
    float woodCount = 0;
    std::int32_t iron = 0;
    float ironCount = 0;
    std::unique_ptr<Vitality> vitality;
    std::optional<std::vector<std::unique_ptr<Common::Hero>>> heroes = std::vector<std::unique_ptr<Common::Hero>>{};
    std::unique_ptr<UserStage> userStage;
    std::optional<std::vector<LinkData>> linkData;
};
WG_RECORD(User, WG_FIELD(userid), WG_FIELD(level), WG_FIELD(exp), WG_FIELD(money), WG_FIELD(gem),
          WG_FIELD(moneyCount), WG_FIELD(gemCount), WG_FIELD(rune), WG_FIELD(runeCount), WG_FIELD(wood),
          WG_FIELD(woodCount), WG_FIELD(iron), WG_FIELD(ironCount), WG_FIELD(vitality), WG_FIELD(heroes),
          WG_FIELD(userStage), WG_FIELD(linkData))

} // namespace Server

// The save container: the name "dat" and the account (null when there is none).
struct SaveData {
    std::optional<std::string> dataName = std::string("dat");
    std::unique_ptr<Server::User> data;
};
WG_RECORD(SaveData, WG_FIELD(dataName), WG_FIELD(data))

inline constexpr const char* kSaveName = "dat";

} // namespace wg
