#pragma once
// One trophy slot of the trophy panel: the item the hero's rank calls for in that slot, in grey
// with the first frame until it is bought, in colour with its quality's frame once owned. A "+"
// shows while the player can buy it (the hero's level meets the item's requirement and the coins
// cover its price); it follows the coins as they change. Tapping the slot opens the information
// popup, whose OK buys the item through the battle master.
#include <cstdint>
#include <memory>

#include "account/Event.h"
#include "battle/HeroProgression.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Image;
} // namespace eng

namespace wg {

class Account;
struct GearData;

class UIEquip : public eng::Component, public ITrophySlot {
public:
    static constexpr const char* kInformationPrefab = "UI/Prefabs/UIEquipInformation";

    eng::Ref<eng::Image> icon, frame, plus;
    eng::Ref<eng::Button> buyButton;
    std::int32_t id = 0;  // gear id; 0 = no gear in this slot at the rank
    std::int32_t heroId = 0;
    std::shared_ptr<Hero> hero;
    bool gray = false;  // not owned yet
    std::int32_t slot = 0;
    eng::Ref<eng::GameObject> fire;  // played by the purchase
    bool canBeBougth = false;

    // Where the coins come from (the live account when null).
    Account* account = nullptr;

    void Init(std::int32_t gearId, bool grey, std::shared_ptr<Hero> hero, std::int32_t index) override;
    bool CanBuy() const override { return canBeBougth; }
    eng::GameObject* Effect() const override;

    // The "+" for `coinAmount` coins.
    void updPlusSign(std::int32_t coinAmount);
    // The slot's tap: the information popup, under the battle master's overlay when it has one.
    // Returns the popup's root (null when its template is missing or the slot is empty).
    eng::GameObject* OpenInformation();

    void Awake() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    Account& TheAccount() const;
    const GearData* Gear() const;
    Subscription coinSubscription_;
};

void RegisterHeroScreens();

} // namespace wg
