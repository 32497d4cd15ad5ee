#pragma once
// The store's exchanges of gems for gold or runes. Each exchange button passes its product id;
// the player is asked through the blocking confirmation (BattleScreens::confirm) and, on OK, the
// gems are paid and the currency credited, each change saved by the account. Too few gems show
// the account's gem tip and change nothing. Without a confirmation hook nothing is bought.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wg {

struct ExchangeOffer {
    std::string_view id;
    std::int32_t cost = 0;    // gems paid
    std::int32_t amount = 0;  // gold or runes received
};

class Store {
public:
    // In the order the store shows them.
    static constexpr std::array<ExchangeOffer, 6> kOffers{{
        {"gold.1000", 5, 1000},
        {"gold.5000", 20, 5000},
        {"gold.50000", 200, 50000},
        {"gold.500000", 1750, 500000},
        {"gold.5000000", 15000, 5000000},
        {"rune.50", 100, 50},
    }};

    // The offer of `product`; cost and amount 0 for an id not in the table.
    static ExchangeOffer Find(std::string_view product);
    static bool IsGold(std::string_view product) { return product.rfind("gold.", 0) == 0; }
    static bool IsRune(std::string_view product) { return product.rfind("rune.", 0) == 0; }
    // The question of the confirmation, in the player's language.
    static std::string Question(std::string_view product);

    // An exchange button: asks, and exchanges when the player confirms. An id that is neither
    // gold nor runes is logged and ignored.
    static void storeBuyGold(const std::string& product);
    // The confirmed exchange: pays the gems and credits the currency. False when the gems were
    // short (the tip shows) or the id is neither gold nor runes.
    static bool Exchange(std::string_view product);
};

} // namespace wg
