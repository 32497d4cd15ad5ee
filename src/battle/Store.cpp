/*
 * Sells gold and runes for gems in two stages. storeBuyGold checks the product id and passes a
 * question and a callback to the confirmation hook; the callback runs Exchange, which does the
 * paying and crediting. Both stages look up price and amount in kOffers through Find, so the
 * question shows the figures that are charged.
 */
#include "battle/Store.h"

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "runtime/Debug.h"
#include "runtime/Words.h"

namespace wg {

ExchangeOffer Store::Find(std::string_view product) {
    for (const ExchangeOffer& o : kOffers)
        if (o.id == product) return o;
    // The returned id still views the caller's text, which must outlive the offer.
    return {product, 0, 0};
}

std::string Store::Question(std::string_view product) {
    const ExchangeOffer o = Find(product);
    std::string text = IsRune(product)
                           ? Words("KEY.StoreRuneQuestion",
                                   "Do you really want to spent <sprite name=\"Icon_Gem\">{0} to get <sprite name=\"Rune\">{1}?")
                           : Words("KEY.StoreGoldQuestion",
                                   "Do you really want to spent <sprite name=\"Icon_Gem\">{0} to get <sprite name=\"Icon_Coin\">{1}?");
    text = Fill(std::move(text), std::to_string(o.cost));
    if (auto at = text.find("{1}"); at != std::string::npos) text.replace(at, 3, std::to_string(o.amount));
    return text;
}

void Store::storeBuyGold(const std::string& product) {
    if (!IsGold(product) && !IsRune(product)) {
        Debug::LogWarning("Store: " + product + " is not an exchange; nothing is offered");
        return;
    }
    if (!BattleScreens::confirm) {
        Debug::Log("Store: no one to confirm " + product + "; nothing is bought");
        return;
    }
    // The product is captured by value, so the callback does not depend on the caller's string.
    BattleScreens::confirm(Question(product), [product] { Exchange(product); });
}

bool Store::Exchange(std::string_view product) {
    const bool gold = IsGold(product), rune = IsRune(product);
    if (!gold && !rune) return false;
    const ExchangeOffer o = Find(product);
    Account& account = Account::Instance();
    // Payment comes first, so a refusal returns before anything is credited. For "gold.1000" this
    // takes 5 gems, then 1000 gold is added.
    if (!account.AddGem(-o.cost)) return false;  // the account shows the gem tip
    const std::string amount = std::to_string(o.amount), cost = std::to_string(o.cost);
    if (gold) {
        Debug::Log("Purchased gold: " + amount + " for " + cost + "gems");
        account.AddGold(o.amount);
    } else {
        Debug::Log("Purchased rune: " + amount + " for " + cost + "gems");
        account.AddRune(o.amount);
    }
    account.Save();
    return true;
}

} // namespace wg
