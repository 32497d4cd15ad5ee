/*
 * Turns a quality rank into a colour, a tier name, a step and a flag sprite, all derived from the
 * kRanks table. The numbers are copied into each flag by its constructor, while colours and
 * localized names go into shared tables that Tables builds on first use. Init joins both sides: it
 * writes the name with its coloured step and picks the sprite by tier. Names are fixed when the
 * shared tables are built, so a change of language needs ResetTables before they are read again.
 */
#include "battle/QualityFlag.h"

#include <memory>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "runtime/LocalizationManager.h"

namespace wg {

namespace {

// The step is held twice and both must agree: the number feeds GetHeroName, the suffix feeds
// GetHeroRankName. Rank 9, for example, has step 2 and suffix "+2".
struct RankRow {
    std::int32_t rank;
    // Also the index into a flag's sprites.
    std::int32_t tier;
    std::int32_t step;
    const char* color;
    const char* nameKey;
    const char* suffix;  // appended to the tier name
};

// Ranks 3, 5 and 6 write their step with a space before the plus sign; the others without.
constexpr RankRow kRanks[] = {
    {1, 0, 0, "#fefbf1ff", "KEY.2696", ""},
    {2, 1, 0, "#00ff00ff", "KEY.2697", ""},
    {3, 1, 1, "#00ff00ff", "KEY.2697", " +1"},
    {4, 2, 0, "#3affffff", "KEY.2698", ""},
    {5, 2, 1, "#3affffff", "KEY.2698", " +1"},
    {6, 2, 2, "#3affffff", "KEY.2698", " +2"},
    {7, 3, 0, "#ff80ffff", "KEY.2699", ""},
    {8, 3, 1, "#ff80ffff", "KEY.2699", "+1"},
    {9, 3, 2, "#ff80ffff", "KEY.2699", "+2"},
    {10, 3, 3, "#ff80ffff", "KEY.2699", "+3"},
    {11, 3, 4, "#ff80ffff", "KEY.2699", "+4"},
    {12, 4, 0, "#ff9848ff", "KEY.4118", ""},
    {13, 4, 1, "#ff9848ff", "KEY.4118", "+1"},
    {14, 4, 2, "#ff9848ff", "KEY.4118", "+2"},
    {15, 5, 0, "#FF0000", "KEY.6735", ""},
    {16, 5, 1, "#FF0000", "KEY.6735", "+1"},
    {17, 5, 2, "#FF0000", "KEY.6735", "+2"},
    {18, 5, 3, "#FF0000", "KEY.6735", "+3"},
    {19, 5, 4, "#FF0000", "KEY.6735", "+4"},
    {20, 6, 0, "#f2c425", "KEY.11937", ""},
    {21, 6, 1, "#f2c425", "KEY.11937", "+1"},
};

struct SharedTables {
    eng::OrderedMap<std::int32_t, std::string> rankColorDict;
    eng::OrderedMap<std::int32_t, std::string> rankNameDict;
};

// Holds null until Tables fills it and again after ResetTables. A reference obtained from Tables
// does not survive a reset, which is why the public getters return copies.
std::unique_ptr<SharedTables>& Shared() {
    static std::unique_ptr<SharedTables> tables;
    return tables;
}

// The top tier's name may have no text in a language file: it then reads as empty, not as its key.
constexpr const char* kTopTierKey = "KEY.11937";

std::string TierName(const char* key) {
    std::string text = LocalizationManager::Instance().GetString(key);
    // A text equal to its key counts as missing. Rank 21 then reads just "+1" and rank 20 is
    // empty; other tiers would show their key.
    if (text == key && std::string_view(key) == kTopTierKey) return std::string();
    return text;
}

const SharedTables& Tables() {
    auto& t = Shared();
    if (!t) {
        t = std::make_unique<SharedTables>();
        for (const RankRow& r : kRanks) {
            t->rankColorDict.insert_or_assign(r.rank, r.color);
            t->rankNameDict.insert_or_assign(r.rank, TierName(r.nameKey) + r.suffix);
        }
    }
    return *t;
}

template <class V>
const V& RankOr1(const eng::OrderedMap<std::int32_t, V>& m, std::int32_t rank) {
    if (const V* v = m.get(rank)) return *v;
    // Relies on kRanks keeping its row for rank 1.
    return m.at(1);
}

} // namespace

QualityFlag::QualityFlag() {
    for (const RankRow& r : kRanks) {
        rankStarDict.insert_or_assign(r.rank, r.step);
        rankColorIndexDict.insert_or_assign(r.rank, r.tier);
    }
}

void QualityFlag::ResetTables() { Shared().reset(); }

std::string QualityFlag::GetHeroRankColor(std::int32_t rank) { return RankOr1(Tables().rankColorDict, rank); }

std::string QualityFlag::GetHeroRankName(std::int32_t rank) { return RankOr1(Tables().rankNameDict, rank); }

std::int32_t QualityFlag::GetHeroRankColorIndex(std::int32_t rank) const {
    const std::int32_t* tier = rankColorIndexDict.get(rank);
    if (!tier) tier = rankColorIndexDict.get(1);
    return tier ? *tier : 0;
}

// An unknown rank gives 0, the same step as rank 1, so no second lookup is needed.
std::int32_t QualityFlag::GetHeroRankStar(std::int32_t rank) const {
    const std::int32_t* step = rankStarDict.get(rank);
    return step ? *step : 0;
}

std::string QualityFlag::GetHeroName(std::int32_t rank, const std::string& name, bool changeColor) const {
    const std::string localized = LocalizationManager::Instance().GetString(name);
    const std::int32_t step = GetHeroRankStar(rank);
    if (step <= 0) return localized;
    // The space and plus sign sit inside the coloured part. Rank 9 adds " +2" in #ff80ffff, always
    // with a space, unlike the suffixes in kRanks.
    if (changeColor) return localized + "<color=" + GetHeroRankColor(rank) + "> +" + std::to_string(step) + "</color>";
    return localized + " +" + std::to_string(step);
}

void QualityFlag::Init(const std::string& heroName, std::int32_t heroQuality) {
    if (eng::Label* label = nameText.Get()) label->SetText(GetHeroName(heroQuality, heroName, true));
    const std::int32_t tier = GetHeroRankColorIndex(heroQuality);
    eng::Image* image = flagImage.Get();
    // A tier without a sprite leaves the image as it was; rank 20 is tier 6 and needs seven
    // sprites.
    if (image && tier >= 0 && tier < static_cast<std::int32_t>(sprites.size()))
        image->SetSprite(sprites[static_cast<std::size_t>(tier)]);
}

void QualityFlag::Fields(eng::FieldVisitor& v) {
    v.Field("sprites", sprites);
    v.Field("flagImage", flagImage);
    v.Field("nameText", nameText);
    v.Field("fire", fire);
}

} // namespace wg
