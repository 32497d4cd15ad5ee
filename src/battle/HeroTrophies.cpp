/*
 * Keeps the trophy slots, the promote button and the red dot in step with a hero's gear and the
 * account's gems. Init finds the account's hero for the role, fills the slots and works out
 * canPromote and trophyOnSale_; PromoteButtonUpdate then combines these two with the gem count.
 * Start subscribes to gem changes, so the same update runs again whenever the count changes, using
 * what the last Init stored. A click reaches Promote, which hands the work to HeroUpgrades as a
 * routine.
 */
#include "battle/HeroTrophies.h"

#include "account/Account.h"
#include "battle/HeroProgression.h"
#include "combat/Role.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "runtime/Debug.h"
#include "runtime/LocalizationManager.h"

namespace wg {

std::string HeroTrophies::PromoteText(const char* icon) {
    return "<sprite name=\"UpArrow\">" + LocalizationManager::Instance().GetString("KEY.HeroPromote") + "     <sprite name=\"" + icon + "\">";
}

Account& HeroTrophies::TheAccount() const { return account ? *account : Account::Instance(); }

void HeroTrophies::Start() {
    // The callbacks hold a Ref and test what it yields, rather than using a bare this pointer.
    eng::Ref<HeroTrophies> self(this);
    // The subscription stays with the account found now, so an account override has to be set
    // before Start.
    gemSubscription_ = TheAccount().onGemChanged.Subscribe([self](std::int32_t gems) {
        if (HeroTrophies* p = self.Get()) p->PromoteButtonUpdate(gems);
    });
    if (eng::Button* b = promoteButton.Get())
        b->onClick.AddListener([self] {
            if (HeroTrophies* p = self.Get()) p->Promote();
        });
}

void HeroTrophies::Init(const Role* role) {
    redDot = false;
    trophyOnSale_ = false;
    canPromote = false;
    hero = nullptr;
    if (!role) return;
    Account& acc = TheAccount();
    for (const auto& h : acc.Heroes)
        if (h && h->HeroData && h->HeroData->tid == role->Hero.tid) hero = h;

    const Common::Hero& unitHero = role->Hero;
    std::vector<bool> filled(Hero::kSlots, false);
    for (int i = 0; i < Hero::kSlots; ++i) {
        // Slots count from 0 but EquipID from 1, so slot 0 shows gear 1.
        const std::int32_t gearId = role->GearData ? role->GearData->EquipID(i + 1) : 0;
        bool owned = false;
        if (unitHero.items)
            for (const auto& item : *unitHero.items)
                if (item.index == i) owned = true;
        // Recorded before the slot object is looked up, so a missing object does not change
        // whether the trophies are complete.
        filled[static_cast<std::size_t>(i)] = owned;
        eng::GameObject* o = i < static_cast<int>(trophies.size()) ? trophies[static_cast<std::size_t>(i)].Get() : nullptr;
        ITrophySlot* slot = o ? o->GetComponent<ITrophySlot>() : nullptr;
        if (!slot) continue;
        slot->Init(gearId, !owned, hero, i);
        if (slot->CanBuy()) trophyOnSale_ = true;
    }
    redDot = trophyOnSale_;
    canPromote = HeroUpgrades::HasRequiredTrophies(unitHero.rank, filled);

    eng::Button* button = promoteButton.Get();
    if (button) button->interactable = canPromote;
    // Must follow the setting of canPromote and trophyOnSale_, which it reads.
    if (hero) PromoteButtonUpdate(acc.Data ? acc.Data->gem : 0);
    if (eng::Label* tip = promoteTooltip.Get()) tip->gameObject().SetActive(!canPromote);

    // A hero the account does not own (a placeholder of the hero row) cannot be promoted.
    const bool offer = hero && !hero->isFullQuality();
    if (!hero) Debug::Log("Trophies of hero " + std::to_string(unitHero.tid) + ": not owned, no promotion offered");
    if (button) button->gameObject().SetActive(offer);
    // Clearing all three also holds for later gem changes: for an owned hero at full quality
    // PromoteButtonUpdate still runs, but finds nothing that would light the red dot.
    if (!offer) {
        canPromote = false;
        trophyOnSale_ = false;
        redDot = false;
    }
}

void HeroTrophies::PromoteButtonUpdate(std::int32_t gemAmount) {
    if (!hero || !hero->HeroData) return;
    const std::int32_t cost = HeroUpgrades::PromoteCost(hero->HeroData->rank);
    eng::Label* text = promoteButtonText.Get();
    eng::Button* button = promoteButton.Get();
    // Exactly the price is enough. canPromote is left alone when gems are short, so the button
    // comes back as soon as the count reaches the cost.
    if (gemAmount < cost) {
        if (text) text->SetText(PromoteText() + "<color=#FF0000>" + std::to_string(cost) + "</color>");
        if (button) button->interactable = false;
        // Too few gems take the promotion's part of the red dot, not a trophy's that can be bought.
        redDot = trophyOnSale_;
    } else {
        if (text) text->SetText(PromoteText() + std::to_string(cost));
        if (button) button->interactable = canPromote;
        if (canPromote) redDot = true;
    }
}

void HeroTrophies::Promote() {
    HeroUpgrades* u = upgrades ? upgrades : HeroUpgrades::Current();
    if (!u || !hero) {
        Debug::LogWarning("Promote: no hero or no upgrade service; nothing changes");
        return;
    }
    StartRoutine(u->PromoteHero(hero, trophies));
}

void HeroTrophies::Fields(eng::FieldVisitor& v) {
    v.ObjectRefs("trophies", trophies);
    v.Field("promoteButton", promoteButton);
    v.Field("promoteButtonText", promoteButtonText);
    v.Field("promoteTooltip", promoteTooltip);
}

} // namespace wg
