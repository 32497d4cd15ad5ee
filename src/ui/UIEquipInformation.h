#pragma once
// The information popup of a trophy slot: the item's icon in its frame, its name, the level it
// requires (green when the hero meets it, red when not), its price (white when the coins cover
// it, red when not) and its stat bonuses. OK (only for an item not owned, usable only when both
// requirements are met) is given its action by the slot that opened the popup; Cancel and Back
// close it, and it closes itself when hidden.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Label;
} // namespace eng

namespace wg {

class Account;
class Hero;
struct GearData;

class UIEquipInformation : public eng::Component {
public:
    eng::Ref<eng::Image> icon, frame;
    eng::Ref<eng::GameObject> buyButton;
    eng::Ref<eng::Label> equipName, level, price, stats;
    eng::Ref<eng::Button> btnOk, btnCancel, btnBack;
    std::shared_ptr<Hero> hero;
    std::int32_t slot = 0;
    const GearData* gearData = nullptr;

    // Where the coins come from (the live account when null).
    Account* account = nullptr;

    void Init(const GearData& gear, std::shared_ptr<Hero> hero, std::int32_t slot, bool notEquiped);
    void Close();

    // The item's stat lines in the fixed stat order, joined with line breaks.
    static std::string Description(const GearData& gear);
    // A price with thousands separators in the player's language ("12,500"; "12.500" in German).
    static std::string PriceText(std::int32_t price);

    void Awake() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    bool closing_ = false;
};

} // namespace wg
