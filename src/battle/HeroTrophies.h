#pragma once
// The trophy panel of the preparation screen: the six trophy slots of the controlled hero's
// current rank and the promote button. It marks a red dot when a trophy can be bought or the
// promotion can be paid, and offers the promotion only when the rank's trophies are complete
// (below rank 12 all six; from rank 12 on slot 0 may stay empty) and the gems suffice; a hero at
// full quality gets no button. The slot objects carry a component implementing ITrophySlot.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "account/Event.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Label;
} // namespace eng

namespace wg {

class Account;
class Hero;
class HeroUpgrades;
class Role;

class HeroTrophies : public eng::Component {
public:
    // The caption before the price, as en-US reads it; the word comes from "KEY.HeroPromote".
    static constexpr const char* kPromoteText = "<sprite name=\"UpArrow\">Promote     <sprite name=\"Icon_Gem\">";
    // The caption before the price in the player's language, with `icon` the price's sprite.
    static std::string PromoteText(const char* icon = "Icon_Gem");

    std::vector<eng::Ref<eng::GameObject>> trophies;  // the six slot objects
    eng::Ref<eng::Button> promoteButton;
    eng::Ref<eng::Label> promoteButtonText;
    eng::Ref<eng::Label> promoteTooltip;
    std::shared_ptr<Hero> hero;
    bool canPromote = false;
    bool redDot = false;

    // Where gems and hero wrappers come from (the live account when null) and who runs the
    // promotion (HeroUpgrades::Current() when null).
    Account* account = nullptr;
    HeroUpgrades* upgrades = nullptr;

    // Sets the panel up for the controlled unit: its rank's gear in each slot, the promote button.
    void Init(const Role* role);
    // The button's caption and state for `gemAmount` gems (nothing without a hero).
    void PromoteButtonUpdate(std::int32_t gemAmount);
    // The button's click: starts the promotion on this panel's object.
    void Promote();

    void Start() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    Account& TheAccount() const;
    Subscription gemSubscription_;
    bool trophyOnSale_ = false;  // a slot offers its trophy for sale
};

} // namespace wg
