/*
 * Fills one trophy slot from the gear table and keeps its "+" in step with the coins. Init is the
 * entry point: it stores hero and slot, sets the pictures and, for an item not owned, works out
 * the "+" and subscribes to coin changes. Each coin event then reaches updPlusSign, which checks
 * level and price again. A tap runs OpenInformation, which builds the popup and gives its OK
 * button the purchase.
 */
#include "ui/UIEquip.h"

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "data/DataManager.h"
#include "engine/assets/Template.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "runtime/Debug.h"
#include "runtime/ResourcesLoader.h"
#include "ui/UIEquipInformation.h"
#include "ui/UIPrepare.h"
#include "ui/UIStarUpgrade.h"

namespace wg {

namespace {
// Narrows the 64-bit balance by clamping: 3,000,000,000 coins become 2,147,483,647. A bare cast
// would wrap to a negative number and make everything look too dear. Without account data the
// balance is 0.
std::int32_t Coins(const Account& a) {
    if (!a.Data) return 0;
    const std::int64_t m = a.Data->money;
    return m > INT32_MAX ? INT32_MAX : m < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(m);
}
} // namespace

eng::GameObject* UIEquip::Effect() const { return fire.Get(); }

Account& UIEquip::TheAccount() const { return account ? *account : Account::Instance(); }

// Looked up anew on each call, so it follows `id`; the result can be null and callers must test
// it.
const GearData* UIEquip::Gear() const { return id != 0 ? DataManager::Instance().Gears().get(id) : nullptr; }

void UIEquip::Awake() {
    // The listener holds a Ref instead of `this`, so a click after the slot is destroyed does
    // nothing. It is added here and not in Init, so refilling the slot does not stack listeners.
    eng::Ref<UIEquip> self(this);
    if (eng::Button* b = buyButton.Get())
        b->onClick.AddListener([self] {
            if (UIEquip* e = self.Get()) e->OpenInformation();
        });
}

void UIEquip::Init(std::int32_t gearId, bool grey, std::shared_ptr<Hero> h, std::int32_t index) {
    id = gearId;
    gray = grey;
    hero = std::move(h);
    heroId = hero && hero->HeroData ? hero->HeroData->tid : 0;
    slot = index;
    canBeBougth = false;
    // Dropped before the early return below, so an emptied slot stops reacting to coin events
    // meant for its former item.
    coinSubscription_.Reset();

    const GearData* gear = Gear();
    // Id 0 is an ordinary empty slot and is hidden quietly; an id the table does not know is
    // hidden with a warning.
    if (id == 0 || !gear) {
        if (id != 0) Debug::LogWarning("Trophy slot " + std::to_string(index) + ": gear " + std::to_string(id) + " is not in the gear table");
        gameObject().SetActive(false);
        return;
    }
    gameObject().SetActive(true);
    eng::Image* iconImage = icon.Get();
    if (iconImage) iconImage->SetSprite(gear->Icon);
    if (eng::Image* p = plus.Get()) p->gameObject().SetActive(false);

    if (gray) {
        if (iconImage) iconImage->SetMaterial(eng::Material::Find("Custom/UI/Grayscale"));
        if (eng::Image* f = frame.Get()) f->SetSprite(GameMaster::TrophyFrame(gear->Quality, false));
        // Worked out at once from the present balance, so the "+" does not have to wait for the
        // next coin event.
        updPlusSign(Coins(TheAccount()));
        eng::Ref<UIEquip> self(this);
        coinSubscription_ = TheAccount().onCoinChanged.Subscribe([self](std::int32_t coins) {
            if (UIEquip* e = self.Get()) e->updPlusSign(coins);
        });
    } else {
        // Set explicitly because the same slot may have been grey before; otherwise a bought item
        // would keep the grey material.
        if (iconImage) iconImage->SetMaterial(eng::Material::Find("Sprites/Default"));
        if (eng::Image* f = frame.Get()) f->SetSprite(GameMaster::TrophyFrame(gear->Quality, true));
    }
}

void UIEquip::updPlusSign(std::int32_t coinAmount) {
    const GearData* gear = Gear();
    const bool levelMet = gear && hero && hero->HeroData && hero->HeroData->level >= gear->LevelRequirement;
    // With a requirement of level 10 and a price of 500, a level 10 hero gets the "+" at 500 coins
    // but not at 499. `levelMet` must stay ahead of the price test: it is false without gear,
    // which keeps the null pointer from being read.
    canBeBougth = gray && levelMet && coinAmount >= gear->BuyPrice;
    if (eng::Image* p = plus.Get()) p->gameObject().SetActive(canBeBougth);
}

eng::GameObject* UIEquip::OpenInformation() {
    const GearData* gear = Gear();
    if (!gear) return nullptr;
    auto t = ResourcesLoader::LoadTemplate(kInformationPrefab);
    if (!t) return nullptr;
    GameMaster* gm = GameMaster::gm.Get();
    eng::GameObject* overlay = gm ? gm->uiOverlay.Get() : nullptr;
    eng::GameObject* popup = t->Instantiate(overlay ? &overlay->transform() : nullptr);
    UIEquipInformation* info = popup ? popup->GetComponentInChildren<UIEquipInformation>() : nullptr;
    if (!info) {
        Debug::LogError(std::string(kInformationPrefab) + ": the template carries no UIEquipInformation");
        if (popup) eng::World::Destroy(popup);
        return nullptr;
    }
    // Must come before Init, which reads the coins through this pointer.
    info->account = account;
    info->Init(*gear, hero, slot, gray);
    if (eng::Button* ok = info->btnOk.Get()) {
        ok->onClick.RemoveAllListeners();
        eng::Ref<eng::GameObject> popupRef(popup);
        // Hero, slot and effect are copied into the listener, so OK buys what the popup was opened
        // for even if this slot is refilled or destroyed meanwhile.
        std::shared_ptr<Hero> h = hero;
        const std::int32_t s = slot;
        eng::Ref<eng::GameObject> effect = fire;
        ok->onClick.AddListener([popupRef, h, s, effect] {
            if (GameMaster* g = GameMaster::gm.Get()) g->BuyTrophy(h, s, effect);
            else Debug::LogWarning("Trophy purchase: no battle master; nothing is bought");
            // The popup closes after OK whether or not a battle master was there to take the
            // purchase.
            if (eng::GameObject* p = popupRef.Get()) eng::World::Destroy(p);
        });
    }
    return popup;
}

void UIEquip::Fields(eng::FieldVisitor& v) {
    v.Field("icon", icon);
    v.Field("frame", frame);
    v.Field("plus", plus);
    v.Field("buyButton", buyButton);
    v.Field("fire", fire);
}

void RegisterHeroScreens() {
    using eng::ComponentRegistry;
    using eng::MethodArg;
    ComponentRegistry::Register<UIEquip>("UIEquip");
    ComponentRegistry::Register<UIEquipInformation>("UIEquipInformation");
    ComponentRegistry::Register<UIStarUpgrade>("UIStarUpgrade");
    // Registered under UIPrepare, but the instance is ignored: the call goes straight to the
    // battle master.
    ComponentRegistry::Method<UIPrepare>("UIPrepare", "ShowStarUpgrade", [](UIPrepare&, const MethodArg&) {
        if (GameMaster* gm = GameMaster::gm.Get()) gm->ShowStarUpgrade();
    });
}

} // namespace wg
