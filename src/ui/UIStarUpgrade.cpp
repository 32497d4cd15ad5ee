/*
 * Shows what the next star brings the controlled hero and lets the player pay runes for it.
 * Refresh reads the hero, its role and the account anew on each call and rewrites both stat
 * columns and the button, so the screen keeps no copy of that state. Enabling the screen runs it,
 * and Promote runs it again after the star has been bought through GameMaster. StarText and
 * ButtonText build their strings from their arguments and the localized words.
 */
#include "ui/UIStarUpgrade.h"

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "battle/HeroProgression.h"
#include "battle/HeroStats.h"
#include "battle/HeroTrophies.h"
#include "battle/TextFormat.h"
#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIPrepare.h"

namespace wg {

namespace {

// Growth is the per-star value times the star count: 1.5 per star at 3 stars gives 4.5. The text
// opens with its own line break, so the lines can simply be joined.
std::string GrowthLine(const Role& role, RoleAttribute attr, std::int32_t stars, const char* key) {
    const float perStar = role.Data[RoleAttributes::GetPSNameField(ToIndex(attr), 1)];
    const float value = static_cast<float>(RoundHalfEven(static_cast<double>(perStar) * stars, 1));
    return "\r\n" + HeroStats::cloneText(value, 0, key, false, false);
}
} // namespace

// The break after the star row and the one opening the first growth line together leave an empty
// line between them.
std::string UIStarUpgrade::StarText(const Role& role, std::int32_t stars) {
    return UIPrepare::StarsText(stars) + "\r\n" + GrowthLine(role, RoleAttribute::Intelligence, stars, "KEY.2692") +
           GrowthLine(role, RoleAttribute::Agility, stars, "KEY.2693") + GrowthLine(role, RoleAttribute::Strength, stars, "KEY.2691");
}

// Cost comes first, then runes owned: a cost of 30 with 12 runes gives a red "30/12". Equal
// amounts stay uncoloured, matching the runes >= cost test that enables the button in Refresh.
std::string UIStarUpgrade::ButtonText(std::int32_t cost, std::int32_t runes) {
    const std::string amounts = std::to_string(cost) + "/" + std::to_string(runes);
    if (runes < cost) return HeroTrophies::PromoteText("Rune") + "<color=#FF0000>" + amounts + "</color>";
    return HeroTrophies::PromoteText("Rune") + amounts;
}

void UIStarUpgrade::Awake() {
    eng::Ref<UIStarUpgrade> self(this);
    if (eng::Button* b = promoteButton.Get())
        b->onClick.AddListener([self] {
            if (UIStarUpgrade* s = self.Get()) s->Promote();
        });
    if (eng::Button* b = closeButton.Get())
        b->onClick.AddListener([self] {
            if (UIStarUpgrade* s = self.Get()) s->Close();
        });
}

// Without a battle master, player role or hero data it returns early and leaves the texts as they
// were.
void UIStarUpgrade::Refresh() {
    GameMaster* gm = GameMaster::gm.Get();
    const Role* unit = gm ? gm->PlayerRole.Get() : nullptr;
    const Hero* hero = gm ? gm->ControlledHero() : nullptr;
    if (!unit || !hero || !hero->HeroData) return;
    const std::int32_t s = hero->HeroData->stars;
    const Account& account = Account::Instance();
    const std::int32_t runes = account.Data ? account.Data->rune : 0;
    const std::int32_t cost = HeroUpgrades::StarCost(s);
    if (eng::Label* l = currentStat.Get()) l->SetText(StarText(*unit, s));
    const bool maxed = s >= HeroUpgrades::kMaxStars;
    // At the maximum there is no s + 1 to show, so the growth is worked out only below it; the
    // breaks around the maxed text take the place of the missing lines.
    if (eng::Label* l = nextStat.Get())
        l->SetText(maxed ? "\r\n\r\n" + LocalizationManager::Instance().GetString("KEY.StarMaxed") + "\r\n\r\n" : StarText(*unit, s + 1));
    if (eng::Label* l = promoteButtonText.Get()) l->SetText(ButtonText(cost, runes));
    if (eng::Button* b = promoteButton.Get()) {
        b->interactable = runes >= cost;
        b->gameObject().SetActive(!maxed);
    }
}

void UIStarUpgrade::Promote() {
    GameMaster* gm = GameMaster::gm.Get();
    if (!gm) return;
    if (eng::Button* b = promoteButton.Get()) {
        if (eng::GameObject* fx = ObjectPoolManager::Take("FX/", kRuneEffect)) {
            const eng::Vec3 at = b->transform().Position();
            fx->transform().SetPosition({at.x, at.y, 0});
        }
    }
    // Refresh has to come after the promotion, since it reads the star count and the runes from
    // the hero and the account.
    gm->PromoteHeroStars();
    Refresh();
}

void UIStarUpgrade::Close() { ObjectPoolManager::Unspawn(&gameObject()); }

void UIStarUpgrade::Fields(eng::FieldVisitor& v) {
    v.Field("currentStat", currentStat);
    v.Field("nextStat", nextStat);
    v.Field("promoteButton", promoteButton);
    v.Field("promoteButtonText", promoteButtonText);
    v.Field("closeButton", closeButton);
}

} // namespace wg
