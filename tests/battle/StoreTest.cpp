// The store's exchanges and the crediting of in-app purchases: each exchange of the table with too
// few, exactly enough and more than enough gems, confirmed and refused; only currency payouts of
// subtype "gem" are credited, each saved; purchase reports from other threads are credited on the
// main thread in the next frame, every one exactly once; the product catalogue and its prices.
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "battle/MainSceneFixture.h"
#include "battle/Store.h"
#include "platform/Purchases.h"

namespace {

using namespace wg;
using wgtest::BattleMaster;

// A purchase service whose reports the test makes.
struct FakePurchases : platform::IPurchases {
    // A test that needs products fills this before it calls Start.
    platform::ProductCatalog catalog;
    const platform::ProductCatalog& Catalog() const override { return catalog; }
    // Starting a purchase does nothing here; the tests call Report themselves, with the outcome
    // and from the thread they want to try.
    void Buy(const std::string&) override {}
};

// Leaves the payout's data text empty, as crediting is tested by type, subtype and quantity.
platform::ProductPayout Payout(platform::PayoutType type, const char* subtype, double quantity) {
    return {type, subtype, quantity, ""};
}

class StoreTest : public BattleMaster {
protected:
    void SetUp() override {
        // The service is registered before any test builds the scene, so the game finds this one
        // when it starts.
        fake = std::make_shared<FakePurchases>();
        platform::SetPurchases(fake);
    }
    void TearDown() override {
        // Takes the fake out of the global registration and puts the screens back, because one
        // test here removes the confirm handler.
        platform::SetPurchases(nullptr);
        BattleScreens::Reset();
    }
    // Builds the scene first, because the account has to exist before the tip hook and the gem
    // subscription can be attached. Gem changes made during Build are therefore not recorded.
    void Start() {
        Build();
        account().Hooks.quickTip = [this](const std::string& t) { tips.push_back(t); };
        subs.push_back(account().onGemChanged.Subscribe([this](std::int32_t v) {
            // What the save file holds when the change is announced: each change is saved first.
            auto saved = wgtest::LoadUserFile();
            // A save that cannot be read is recorded as -1, which matches none of the expected
            // amounts and so fails the comparison.
            gemChanges.push_back({v, saved ? saved->gem : -1});
            gemThreads.push_back(std::this_thread::get_id());
        }));
    }
    // Sets the account's currencies the way the game changes them (saved, with check values).
    void Have(std::int32_t gems, std::int64_t gold, std::int32_t runes) {
        // The account is changed by differences, so each call passes target minus current value:
        // going from 250 to 1000 gems adds 750. The gold difference is narrowed to 32 bits and
        // must fit. A failed assertion leaves this helper, not the test that called it.
        ASSERT_TRUE(account().AddGem(gems - account().Data->gem));
        ASSERT_TRUE(account().AddGold(static_cast<std::int32_t>(gold - account().Data->money)));
        ASSERT_TRUE(account().AddRune(runes - account().Data->rune));
        // The set-up changes are forgotten, so what is recorded from here on comes from the action
        // under test.
        gemChanges.clear();
        tips.clear();
    }
    std::int32_t Gems() { return account().Data->gem; }

    // Pairs the amount announced with the amount in the save file at that moment; the two are
    // equal when saving comes before announcing.
    struct Change {
        std::int32_t shown, saved;
        bool operator==(const Change&) const = default;
    };
    std::shared_ptr<FakePurchases> fake;
    std::vector<std::string> tips;
    std::vector<Change> gemChanges;
    std::vector<std::thread::id> gemThreads;
    // Declared after the lists that the gem callback writes to, so the subscriptions are destroyed
    // before those lists.
    std::vector<Subscription> subs;
};

TEST_F(StoreTest, ExchangesFollowTheTableAndPayOnlyWhenConfirmedWithEnoughGems) {
    struct Case {
        const char* product;
        std::int32_t gems;
        bool ok;  // the player's answer
        // Number of questions shown. It is 1 even when the gems do not suffice, since the purse is
        // checked after the player's answer.
        int dialogs;
        std::int32_t gemsAfter;
        std::int64_t goldAfter;
        std::int32_t runesAfter;
        bool tip;  // the gem tip shows
    };
    // The rows test each side of a price: 15000 gems pay for gold.5000000 and leave 0, while 14999
    // leave everything unchanged and show the tip. gold.500000 costs 1750, so 2000 gems leave 250.
    // An unknown gold product is still asked about, but takes and gives nothing.
    const Case cases[] = {
        {"gold.500000", 2000, true, 1, 250, 500000 + 7, 3, false},
        {"gold.500000", 1000, true, 1, 1000, 7, 3, true},
        {"rune.50", 100, true, 1, 0, 7, 53, false},
        {"rune.50", 99, true, 1, 99, 7, 3, true},
        {"gold.1000", 5, true, 1, 0, 1007, 3, false},
        {"gold.5000", 20, true, 1, 0, 5007, 3, false},
        {"gold.50000", 201, true, 1, 1, 50007, 3, false},
        {"gold.5000000", 14999, true, 1, 14999, 7, 3, true},
        {"gold.5000000", 15000, true, 1, 0, 5000007, 3, false},
        {"gold.1000", 500, false, 1, 500, 7, 3, false},  // Cancel
        {"gold.777", 40, true, 1, 40, 7, 3, false},      // not in the table: 0 for 0
        {"gem.100", 40, true, 0, 40, 7, 3, false},       // not an exchange: not even asked
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " with " + std::to_string(c.gems) + " gems");
        // Each row sets its own start, as the rows share one account. The 7 gold and 3 runes show
        // that an exchange adds to what is there: 7 becomes 1007, not 1000.
        Have(c.gems, 7, 3);
        dialogs = 0;
        answerOk = c.ok;
        Store::storeBuyGold(c.product);
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(Gems(), c.gemsAfter);
        EXPECT_EQ(account().Data->money, c.goldAfter);
        EXPECT_EQ(account().Data->rune, c.runesAfter);
        EXPECT_EQ(!tips.empty(), c.tip);
        // Read back from the file for refused rows as well, where it must still hold the starting
        // amounts.
        auto saved = wgtest::LoadUserFile();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->gem, c.gemsAfter) << "the save holds the exchange";
        EXPECT_EQ(saved->money, c.goldAfter);
        EXPECT_EQ(saved->rune, c.runesAfter);
    }
}

TEST_F(StoreTest, TheQuestionNamesThePriceAndWhatItBuys) {
    Start();
    EXPECT_EQ(Store::Question("gold.500000"),
              "Do you really want to spent <sprite name=\"Icon_Gem\">1750 to get <sprite name=\"Icon_Coin\">500000?");
    EXPECT_EQ(Store::Question("rune.50"), "Do you really want to spent <sprite name=\"Icon_Gem\">100 to get <sprite name=\"Rune\">50?");
    // A product missing from the table gives a question with price 0 and amount 0 instead of an
    // empty text.
    EXPECT_EQ(Store::Question("gold.3"), "Do you really want to spent <sprite name=\"Icon_Gem\">0 to get <sprite name=\"Icon_Coin\">0?");
    Store::storeBuyGold("gold.50000");
    // The dialog must show exactly the text Question returns for the same product.
    EXPECT_EQ(dialogText, Store::Question("gold.50000"));
}

TEST_F(StoreTest, WithoutAnyoneToConfirmNothingIsBought) {
    Start();
    Have(5000, 0, 0);
    // The product costs 5 gems and the purse holds 5000, so the missing confirm handler alone
    // stops the exchange. It must count as a refusal and not as a yes.
    BattleScreens::confirm = nullptr;
    Store::storeBuyGold("gold.1000");
    EXPECT_EQ(Gems(), 5000);
    EXPECT_EQ(account().Data->money, 0);
}

TEST_F(StoreTest, OnlyCurrencyPayoutsOfSubtypeGemAreCreditedEachSaved) {
    using T = platform::PayoutType;
    Start();
    Have(1000, 0, 0);
    // Two of the seven payouts qualify, 100 and 50. Three others have the subtype "gem" but
    // another type, one is gold, and "Gem" fails because the comparison is case-sensitive.
    platform::Product p{"mixed", "", "", 1.99, "EUR",
                        {Payout(T::Currency, "gem", 100), Payout(T::Currency, "gold", 5000), Payout(T::Item, "gem", 70),
                         Payout(T::Resource, "gem", 30), Payout(T::Other, "gem", 20), Payout(T::Currency, "Gem", 10),
                         Payout(T::Currency, "gem", 50)}};
    GameMaster::IAPBuyProduct(p);
    EXPECT_EQ(Gems(), 1150);
    EXPECT_EQ(account().Data->money, 0) << "a gold payout is not credited";
    // Each qualifying payout is its own change, 1000 to 1100 to 1150, not one sum of 150; both
    // times the file already held the new amount when listeners were told.
    EXPECT_EQ(gemChanges, (std::vector<Change>{{1100, 1100}, {1150, 1150}})) << "two steps, each saved";
}

TEST_F(StoreTest, GemPayoutsThatAreNoWholeAmountCreditNothing) {
    using T = platform::PayoutType;
    Start();
    Have(10, 0, 0);
    // 0.5 is cut to 0 gems, 3e9 lies above the 32-bit maximum of 2147483647, and neither NaN nor
    // infinity has an integer value. All of these have to be turned away before the conversion to
    // an integer.
    for (double q : {-50.0, 0.0, 0.5, std::nan(""), std::numeric_limits<double>::infinity(), 3e9}) {
        GameMaster::IAPBuyProduct({"odd", "", "", 1, "EUR", {Payout(T::Currency, "gem", q)}});
        EXPECT_EQ(Gems(), 10) << q;
    }
    // 42.9 is cut to 42, not rounded to 43, so 10 gems become 52.
    GameMaster::IAPBuyProduct({"fraction", "", "", 1, "EUR", {Payout(T::Currency, "gem", 42.9)}});
    EXPECT_EQ(Gems(), 52) << "a fraction is cut to whole gems";
}

TEST_F(StoreTest, ReportsFromOtherThreadsAreCreditedOnTheMainThreadEachOnce) {
    using T = platform::PayoutType;
    // Reports carry just a product id, so the payouts to credit are looked up in this catalogue.
    fake->catalog.products = {{"gems.small", "", "", 0.99, "EUR", {Payout(T::Currency, "gem", 3)}},
                              {"gems.big", "", "", 9.99, "EUR", {Payout(T::Currency, "gem", 100)}}};
    Start();
    Have(0, 0, 0);
    // Have does not clear this list, so the changes it caused are removed here.
    gemThreads.clear();
    const auto mainThread = std::this_thread::get_id();

    // Joining at once means the report has fully arrived before the check below; gems still at 0
    // then prove that it was queued and not handled on the reporting thread.
    std::thread([] { platform::Purchases().Report({platform::PurchaseReport::Kind::Completed, "gems.big", ""}); }).join();
    EXPECT_EQ(Gems(), 0) << "nothing is credited in the report itself";
    // One frame is enough to work off the queue.
    Step(1);
    EXPECT_EQ(Gems(), 100);

    // Many purchases finishing at once on four threads, with failures and an unknown product among them.
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    // Holds the threads back until all of them exist, so that their reports really overlap.
    std::atomic<bool> go{false};
    std::atomic<int> finished{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&go, &finished, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                platform::Purchases().Report({platform::PurchaseReport::Kind::Completed, "gems.small", ""});
                // Runs for i = 0, 10, 20, 30 and 40, which makes five failures per thread. They
                // name the 100 gem product, so one credited by mistake would show clearly in the
                // total.
                if (i % 10 == 0) platform::Purchases().Report({platform::PurchaseReport::Kind::Failed, "gems.big", "declined"});
                // Sent once by the first thread; a completed purchase of an id the catalogue lacks
                // must credit nothing and must not stop the reports behind it.
                if (t == 0 && i == 0) platform::Purchases().Report({platform::PurchaseReport::Kind::Completed, "gems.gone", ""});
            }
            // Raised after the thread's last report, so once the count reaches kThreads nothing
            // more is on its way.
            ++finished;
        });
    go = true;
    // Frames run while the reports come in; none is lost or credited twice.
    for (int f = 0; f < 2000 && finished < kThreads; ++f) Step(1);
    for (auto& th : threads) th.join();
    // Reports may have arrived after the last frame of the loop had emptied the queue; with all
    // threads joined, one more frame takes the rest.
    Step(1);
    EXPECT_EQ(fake->Pending(), 0u);
    // 100 from the single purchase plus 4 * 50 * 3 = 600 makes 700. A lost or doubled report would
    // move the total by 3.
    EXPECT_EQ(Gems(), 100 + kThreads * kEach * 3);
    // Listeners may touch game state, so each announcement has to come on the thread that runs the
    // frames.
    for (const auto& id : gemThreads) EXPECT_EQ(id, mainThread);
    auto saved = wgtest::LoadUserFile();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->gem, Gems());
}

TEST(ProductCatalog, ReadsProductsAndRefusesWhatItCannotUse) {
    std::string error;
    // One unusable entry does not spoil the rest: the product without an id and the second p1 are
    // dropped, while p2 is kept with nothing but its id, which leaves two products. The numeric
    // payout types 1 and 2 are read as Currency and Item.
    auto c = platform::ProductCatalog::Parse(R"({"products": [
        {"id": "p1", "name": "KEY.A", "description": "KEY.B", "price": 1.99, "currency": "EUR",
         "payouts": [{"type": 1, "subtype": "gem", "quantity": 100}, {"type": 2, "subtype": "sword", "quantity": 1, "data": "x"}]},
        {"name": "no id"},
        {"id": "p1", "name": "again"},
        {"id": "p2"}]})",
                                             &error);
    ASSERT_TRUE(c.has_value()) << error;
    ASSERT_EQ(c->products.size(), 2u);
    const platform::Product* p1 = c->Find("p1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->nameKey, "KEY.A") << "the first of two with one id is kept";
    EXPECT_EQ(p1->descriptionKey, "KEY.B");
    EXPECT_DOUBLE_EQ(p1->price, 1.99);
    EXPECT_EQ(p1->currency, "EUR");
    ASSERT_EQ(p1->payouts.size(), 2u);
    EXPECT_EQ(p1->payouts[0].type, platform::PayoutType::Currency);
    EXPECT_EQ(p1->payouts[0].subtype, "gem");
    EXPECT_DOUBLE_EQ(p1->payouts[0].quantity, 100);
    EXPECT_EQ(p1->payouts[1].type, platform::PayoutType::Item);
    EXPECT_EQ(p1->payouts[1].data, "x");
    EXPECT_EQ(c->Find("p3"), nullptr);

    // Cut-off text, an array at the top, a missing product list and a list that is a number each
    // refuse the whole catalogue and must say why.
    for (const char* bad : {"{\"products\": [", "[]", "{\"items\": []}", "{\"products\": 3}"}) {
        // Emptied each time, so that a message left by the previous text cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(platform::ProductCatalog::Parse(bad, &error).has_value()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ProductCatalog, PricesReadAsThePlayersLanguageWritesThem) {
    // English puts the symbol in front and uses a point, German puts it behind after a blank and
    // uses a comma. A currency shown by its code has the code after the number, and a negative
    // price reads as zero.
    struct Case {
        double price;
        const char* currency;
        const char* language;
        const char* shown;
    };
    for (const Case& c : {Case{0.99, "EUR", "en-US", "€0.99"}, Case{0.99, "EUR", "de-DE", "0,99 €"},
                          Case{49.5, "USD", "en-US", "$49.50"}, Case{4.99, "GBP", "de-DE", "4,99 £"},
                          Case{120, "JPY", "en-US", "120.00 JPY"}, Case{-3, "EUR", "en-US", "€0.00"}})
        EXPECT_EQ(platform::FormatPrice(c.price, c.currency, c.language), c.shown) << c.price << " " << c.currency << " " << c.language;
}

} // namespace
