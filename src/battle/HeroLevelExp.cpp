/*
 * Fills a level label, an experience bar and an experience text from a unit's hero record and the
 * role table. Init looks up the level's requirement once and passes it to both static helpers, so
 * bar and text agree.
 */
#include "battle/HeroLevelExp.h"

#include <algorithm>

#include "battle/TextFormat.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/core/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "runtime/LocalizationManager.h"

namespace wg {

float HeroLevelExp::Fill(std::int32_t exp, std::int32_t need) {
    if (need <= 0) return 1;
    // Widened to 64 bits because exp * 100 can exceed 32 bits. The integer division drops the
    // fraction: 55 of 120 gives 45, so a fill of 0.45.
    const std::int64_t percent = static_cast<std::int64_t>(exp) * 100 / need;
    return std::clamp(static_cast<float>(percent) / 100.f, 0.f, 1.f);
}

std::string HeroLevelExp::ExpText(std::int32_t exp, std::int32_t need) {
    if (need <= 0) return std::to_string(exp) + "/\u2014";
    // Experience beyond the requirement is capped as the bar is: 130 of 120 reads "120/120".
    return std::to_string(std::min(exp, need)) + "/" + std::to_string(need);
}

void HeroLevelExp::Init(const Role* role) {
    if (!role) return;
    const Common::Hero& h = role->Hero;
    if (eng::Label* l = heroLevelText.Get())
        l->SetText(FormatText(LocalizationManager::Instance().GetString(LevelTextFormat), {std::to_string(h.level)}));
    const RoleConfigData* row = DataManager::Instance().RoleConfigs().get(h.level);
    // A level missing from the table counts as a requirement of 0.
    const std::int32_t need = row ? row->Exp : 0;
    if (eng::Label* l = expText.Get()) l->SetText(ExpText(h.exp, need));
    if (eng::Image* bar = expBar.Get()) bar->fillAmount = Fill(h.exp, need);
}

void HeroLevelExp::Fields(eng::FieldVisitor& v) {
    v.Field("LevelTextFormat", LevelTextFormat);
    v.Field("heroLevelText", heroLevelText);
    v.Field("expBar", expBar);
    v.Field("expText", expText);
}

} // namespace wg
