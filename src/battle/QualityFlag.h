#pragma once
// The quality flag of the preparation screen: a hero's quality rank (1..21) shown as the flag of
// its tier (seven tiers, each with a colour and a localized name) and the name with its "+n" step
// inside the tier. The colour and name tables are shared by every flag and by the hero-unlock
// panel; they are built on first use, so the language must be loaded by then. A rank outside the
// table reads as rank 1: the white tier, flag 0, no step.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/serial/OrderedMap.h"

namespace eng {
class GameObject;
class Image;
class Label;
} // namespace eng

namespace wg {

class QualityFlag : public eng::Component {
public:
    static constexpr int kTiers = 7;

    std::vector<std::string> sprites;  // the flag sprite of each tier, by tier index
    eng::Ref<eng::Image> flagImage;
    eng::Ref<eng::Label> nameText;
    eng::Ref<eng::GameObject> fire;  // the effect quality promotion plays

    // Per flag: the step inside the tier and the tier (flag sprite index) of each rank.
    eng::OrderedMap<std::int32_t, std::int32_t> rankStarDict;
    eng::OrderedMap<std::int32_t, std::int32_t> rankColorIndexDict;

    QualityFlag();

    // Name label = GetHeroName(heroQuality, heroName, true); flag = the sprite of the rank's tier.
    // `heroName` is the localization key of the hero's name.
    void Init(const std::string& heroName, std::int32_t heroQuality);
    // The localized `name` followed by the rank's step: " +s" plain, or coloured with the rank's
    // colour when `changeColor`; the name alone for a step of 0.
    std::string GetHeroName(std::int32_t rank, const std::string& name, bool changeColor) const;
    std::int32_t GetHeroRankColorIndex(std::int32_t rank) const;
    std::int32_t GetHeroRankStar(std::int32_t rank) const;

    // The rank's colour ("#ff80ffff") and tier name with its step ("Purple+2").
    static std::string GetHeroRankColor(std::int32_t rank);
    static std::string GetHeroRankName(std::int32_t rank);
    // Drops the shared tables, so that the next use builds them from the language loaded then.
    static void ResetTables();

    void Fields(eng::FieldVisitor& v) override;
};

} // namespace wg
