#pragma once
// The store: the exchanges of gems for gold and runes (Store::kOffers, in that order), and the gem
// packs of the in-app purchase catalogue with their names and prices in the player's language.
// An exchange asks through the blocking dialog first; a pack opens the purchase service's flow.
// It carries the currency bar, and closes with its X (or when a battle starts, as every pop-up).
//
// Template "UI/Prefabs/UIStore": Window/Offers/Offer<i> (Amount, Buy, Buy/Label),
// Window/Packs/Pack<i> (Name, Gems, Buy, Buy/Label), Window/Close, Window/NoPacks.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Button;
class GameObject;
class Label;
} // namespace eng

namespace wg {

class UIStore : public eng::Component {
public:
    // The shown store, or nullptr.
    static UIStore* Open();

    // Writes the offers and the packs (the catalogue's first ones, as many as there are slots).
    void Refresh();
    void BuyOffer(int index);
    void BuyPack(int index);
    void Close();

    // The product ids behind the pack slots, in catalogue order (empty slots are hidden).
    const std::vector<std::string>& PackIds() const { return packIds_; }

    void Awake() override;
    void OnEnable() override;

private:
    std::vector<std::string> packIds_;
    float packSpacing_ = 330;
};

void RegisterStoreScreens();

} // namespace wg
