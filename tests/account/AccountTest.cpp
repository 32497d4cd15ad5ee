// The account service: the start-up load, the new account, currencies with their check values,
// bread with its cap and refusals, hero wrappers, and damaged saves at start.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "account/AccountFixtures.h"
#include "account/SaveCodec.h"
#include "engine/audio/Audio.h"
#include "engine/core/Prefs.h"

namespace {

using wg::Account;
using wg::VitalityResult;

// A fixed instant in milliseconds; with the clock held there, tests can expect exact time values.
constexpr std::int64_t kNow = 1'700'000'000'000LL;

// An account loaded from the test's user folder, with recorded tips and notifications.
class AccountTest : public ::testing::Test {
protected:
    explicit AccountTest(const char* folder = "account") : folder_(folder), clock(kNow) {}
    // Sets up hooks and listeners but loads nothing, so a test can first prepare files or tables
    // and then call Start.
    void SetUp() override {
        tables = std::make_shared<wgtest::FakeTables>();
        acc.Hooks.tables = tables;
        acc.Hooks.quickTip = [this](const std::string& t) { tips.push_back(t); };
        subs.push_back(acc.onGemChanged.Subscribe([this](std::int32_t v) { gemEvents.push_back(v); }));
        subs.push_back(acc.onCoinChanged.Subscribe([this](std::int32_t v) { coinEvents.push_back(v); }));
        subs.push_back(acc.onVitalityChanged.Subscribe([this](std::int64_t v) { breadEvents.push_back(v); }));
    }
    // Loads through the file store as the game start does. The counter shows that the completion
    // ran exactly once and before Load returned. A failed ASSERT leaves just this helper, not the
    // calling test.
    void Start() {
        int completions = 0;
        acc.SaveLoad = std::make_shared<wg::FileSaveLoad>(acc);
        acc.SaveLoad->Load([&] {
            ++completions;
            acc.OnLoad();
        });
        ASSERT_EQ(completions, 1);
        ASSERT_TRUE(acc.IsLoaded());
    }
    // Writes `u` as the save file of the folder, as the game would.
    void WriteSave(const wg::Server::User& u) {
        // Goes straight to the file store, so acc does not know of this save until it loads.
        auto bytes = wg::EncodeContainer(&u);
        wg::FileStore::SetFileContents(wg::kSaveName, bytes);
    }
    // Decodes the file anew, so checks on the result prove what was written and not what acc holds
    // in memory.
    std::unique_ptr<wg::Server::User> ReadSaveFile() {
        auto r = wg::FileSaveLoad::Read(wg::kSaveName, false);
        return std::move(r.user);
    }

    // The member order matters: the folder and clock are in place before acc is constructed and
    // remain until after it is destroyed.
    wgtest::UserFolder folder_;
    wgtest::TestClock clock;
    Account acc;
    std::shared_ptr<wgtest::FakeTables> tables;
    std::vector<std::string> tips;
    std::vector<std::int32_t> gemEvents, coinEvents;
    std::vector<std::int64_t> breadEvents;
    // Declared last and so destroyed first: the listeners, which write to the vectors above, end
    // before those vectors and acc go away.
    std::vector<wg::Subscription> subs;
};

TEST_F(AccountTest, FreshStartMakesTheStartingAccountAndWritesNothing) {
    // Left-over progress of an earlier account; the checks below expect the new account to have
    // removed both keys.
    eng::Prefs::SetInt("Tutorial", 100);
    eng::Prefs::SetInt("SelectedStage", 4);
    Start();
    const auto& u = *acc.Data;
    EXPECT_EQ(u.userid, 1);
    EXPECT_EQ(u.level, 115);
    EXPECT_EQ(u.exp, 1);
    EXPECT_EQ(u.money, 0);
    EXPECT_EQ(u.gem, 0);
    EXPECT_EQ(u.vitality->current, 1);
    EXPECT_EQ(u.vitality->lastChange, 0);
    ASSERT_EQ(acc.Heroes.size(), 1u);
    // Compares addresses: the wrapper must point at the record inside the account, not at a copy.
    EXPECT_EQ(acc.Heroes[0]->HeroData, u.heroes->at(0).get());
    EXPECT_EQ(u.heroes->at(0)->tid, 46);
    EXPECT_EQ(u.heroes->at(0)->rank, 1);
    EXPECT_EQ(u.heroes->at(0)->level, 1);
    EXPECT_EQ(u.heroes->at(0)->stars, 1);
    EXPECT_TRUE(u.userStage->normalStageStars->empty());
    EXPECT_FALSE(u.linkData);
    EXPECT_FALSE(eng::Prefs::HasKey("Tutorial"));
    EXPECT_FALSE(eng::Prefs::HasKey("SelectedStage"));
    EXPECT_FALSE(wg::files::Exists(folder_.SavePath()));
    ASSERT_TRUE(acc.AddGem(0));  // a zero change still saves
    EXPECT_TRUE(wg::files::Exists(folder_.SavePath()));
}

TEST_F(AccountTest, CurrencyRules) {
    Start();
    EXPECT_FALSE(acc.AddGem(-10));
    EXPECT_EQ(tips, std::vector<std::string>{"No enough <sprite name=\"Icon_Gem\">"});
    EXPECT_TRUE(gemEvents.empty());
    EXPECT_FALSE(wg::files::Exists(folder_.SavePath()));  // a refused change saves nothing

    EXPECT_TRUE(acc.AddGem(5));
    EXPECT_TRUE(acc.AddGold(100));
    // Spending exactly what is held is allowed and leaves 0; the refusal below needs one coin more
    // than that.
    EXPECT_TRUE(acc.AddGold(-100));
    EXPECT_EQ(acc.Data->money, 0);
    EXPECT_FALSE(acc.AddRune(-1));
    EXPECT_EQ(tips.back(), "No enough <sprite name=\"Rune\">");
    EXPECT_FALSE(acc.AddGold(-1));
    EXPECT_EQ(tips.back(), "No enough <sprite name=\"Icon_Coin\">");
    // Events carry the new balance, not the change, and refused calls raise none: the coins go to
    // 100 and then to 0.
    EXPECT_EQ(gemEvents, std::vector<std::int32_t>{5});
    EXPECT_EQ(coinEvents, (std::vector<std::int32_t>{100, 0}));
    // Every change reached the file.
    EXPECT_EQ(ReadSaveFile()->gem, 5);
}

TEST_F(AccountTest, SpendingSoundsAPurchaseARefusalSoundsNoMoney) {
    Start();
    std::vector<std::string> heard;
    // The hook is global and captures a local vector, so it has to be cleared before this test
    // ends.
    eng::audio::request = [&](std::string_view name) { heard.emplace_back(name); };
    EXPECT_TRUE(acc.AddGold(50));   // loot coming in is no purchase
    EXPECT_TRUE(acc.AddGold(-20));
    EXPECT_FALSE(acc.AddGem(-1));
    EXPECT_TRUE(acc.AddRune(3));
    EXPECT_TRUE(acc.AddRune(-3));
    EXPECT_FALSE(acc.AddRune(-1));
    eng::audio::request = nullptr;
    // Six calls make four sounds, because the two gains, 50 gold and 3 runes, are silent.
    EXPECT_EQ(heard, (std::vector<std::string>{"Audio/UI/Purchase", "Audio/UI/Refuse", "Audio/UI/Purchase", "Audio/UI/Refuse"}));
}

TEST_F(AccountTest, AmountsBeyondInt32SaturateInsteadOfWrapping) {
    Start();
    // A balance set directly needs its matching check value and a save. Without them the next
    // change would treat the amount as altered and go back to the saved one.
    acc.Data->money = 3'000'000'000LL;
    acc.Data->moneyCount = Account::CheckValue(acc.Data->money);
    acc.Save();
    ASSERT_TRUE(acc.AddGold(5));
    EXPECT_EQ(acc.Data->money, 3'000'000'005LL);
    // The event carries an int32, so it reports the largest value that fits, while the account and
    // the file keep the exact amount.
    EXPECT_EQ(coinEvents.back(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ReadSaveFile()->money, 3'000'000'005LL);

    acc.Data->gem = std::numeric_limits<std::int32_t>::max() - 1;
    acc.Data->gemCount = Account::CheckValue(acc.Data->gem);
    acc.Save();
    // The sum is far above the int32 range. It stops at the maximum, where wrapping would have
    // given a negative balance and a refusal.
    ASSERT_TRUE(acc.AddGem(std::numeric_limits<std::int32_t>::max()));  // a huge credit is not "no enough"
    EXPECT_EQ(acc.Data->gem, std::numeric_limits<std::int32_t>::max());

    acc.Data->money = std::numeric_limits<std::int64_t>::max() - 1;
    acc.Data->moneyCount = Account::CheckValue(acc.Data->money);
    acc.Save();
    // Same limit for the 64-bit gold: one below the maximum plus 10 ends at the maximum.
    ASSERT_TRUE(acc.AddGold(10));
    EXPECT_EQ(acc.Data->money, std::numeric_limits<std::int64_t>::max());
}

TEST(AccountCheckValue, ExactInFloatAndSensitiveToEveryAmount) {
    const std::int64_t amounts[] = {0, 1, 2, 16777216, 16777217, 2147483647, 2147483648LL, 5'000'000,
                                    5'000'001, -1, std::numeric_limits<std::int64_t>::max()};
    for (std::int64_t a : amounts) {
        float v = Account::CheckValue(a);
        EXPECT_EQ(v, std::floor(v)) << a;
        EXPECT_GE(v, 0.f);
        // A float holds every whole number below 2^24 = 16777216 exactly, so a value in this range
        // survives being stored and read back.
        EXPECT_LT(v, 16777216.f);
        EXPECT_EQ(v, Account::CheckValue(a));
        // Through the save document's double and back, unchanged.
        EXPECT_EQ(static_cast<float>(static_cast<double>(v)), v);
    }
    // Neighbouring amounts, including those 2^24 apart, get different values.
    EXPECT_NE(Account::CheckValue(5'000'000), Account::CheckValue(5'000'001));
    // 1 and 16777217 are equal in their low 24 bits, so a check value made from those bits alone
    // would not tell them apart.
    EXPECT_NE(Account::CheckValue(1), Account::CheckValue(1 + (1LL << 24)));
    EXPECT_NE(Account::CheckValue(2147483647), Account::CheckValue(2147483648LL));
}

TEST_F(AccountTest, TamperedAmountIsRestoredAloneAndTheGraphKept) {
    Start();
    ASSERT_TRUE(acc.AddGem(50));
    ASSERT_TRUE(acc.AddGold(70));
    wg::Common::Hero* heroRecord = acc.Heroes[0]->HeroData;
    heroRecord->level = 9;  // an unsaved change elsewhere in the account
    // The check value is left as it was, so it no longer fits the amount.
    acc.Data->gem = 999999;  // changed behind the account's back
    ASSERT_TRUE(acc.AddGem(1));
    // The saved 50 comes back and the 1 is added to it, giving 51 and not 1000000.
    EXPECT_EQ(acc.Data->gem, 51);
    EXPECT_EQ(acc.Data->money, 70);
    EXPECT_EQ(acc.Heroes[0]->HeroData, heroRecord);
    // Restoring the gems must not reload the account: the hero record is the same object and keeps
    // its unsaved level, which the save for the added gem then writes out.
    EXPECT_EQ(heroRecord->level, 9);
    EXPECT_EQ(ReadSaveFile()->heroes->at(0)->level, 9);
}

TEST_F(AccountTest, BreadRules) {
    // With 40 groups and no stage cleared the cap is 60, which the cases below build on.
    tables->groups = 40;
    Start();
    auto& v = *acc.Data->vitality;
    // Each case sets current and lastChange, calls AddVitality(amount, setChange) and checks all
    // that follows. A setChange of 0 gives no time: below the cap the old lastChange stays, and a
    // spend from the cap or above starts at the clock's now. In "cut down to the cap", 58 + 5 = 63
    // becomes 60 and the given time is taken.
    struct Case {
        const char* name;
        std::int64_t current, lastChange, amount, setChange;
        VitalityResult result;
        std::int64_t currentAfter, lastChangeAfter;
    } cases[] = {
        {"add at the cap restarts the interval now", 60, kNow - 5000, 1, kNow - 100, VitalityResult::Capped, 60, kNow},
        {"spend from the cap", 60, kNow - 5000, -6, 0, VitalityResult::Applied, 54, kNow},
        {"add below the cap keeps the interval", 10, kNow - 5000, 5, 0, VitalityResult::Applied, 15, kNow - 5000},
        {"setChange below the cap", 10, kNow - 5000, 2, kNow - 10, VitalityResult::Applied, 12, kNow - 10},
        {"cut down to the cap", 58, kNow - 5000, 5, kNow - 1, VitalityResult::Capped, 60, kNow - 1},
        {"clock before the last change", 10, kNow + 1, 1, kNow, VitalityResult::Refused, 10, kNow + 1},
        {"same millisecond is not refused", 10, kNow, 1, 0, VitalityResult::Applied, 11, kNow},
        {"spending more than held", 3, kNow - 5000, -6, 0, VitalityResult::Refused, 3, kNow - 5000},
        // Bread held above the cap (bought) is kept: a spend takes only the price, a gain adds nothing.
        {"spend from above the cap", 100, kNow - 5000, -6, 0, VitalityResult::Applied, 94, kNow},
        {"regeneration above the cap", 100, kNow - 5000, 1, kNow, VitalityResult::Capped, 100, kNow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v.current = c.current;
        v.lastChange = c.lastChange;
        breadEvents.clear();
        EXPECT_EQ(acc.AddVitality(c.amount, c.setChange), c.result);
        EXPECT_EQ(v.current, c.currentAfter);
        EXPECT_EQ(v.lastChange, c.lastChangeAfter);
        // A refusal raises no event. Applied and Capped both raise one and save, even when the
        // amount did not move, as with 60 staying at 60.
        if (c.result == VitalityResult::Refused) {
            EXPECT_TRUE(breadEvents.empty());
        } else {
            EXPECT_EQ(breadEvents, std::vector<std::int64_t>{c.currentAfter});
            EXPECT_EQ(ReadSaveFile()->vitality->current, c.currentAfter);
        }
    }
}

TEST_F(AccountTest, BreadCapGrowsWithProgress) {
    Start();
    struct Case {
        std::int32_t groups;
        size_t cleared;
        // The larger cap applies once all groups but one are cleared: of 40 groups, 38 cleared
        // gives 60 and 39 gives 140. With one group, 0 cleared is already enough; with no groups
        // the cap stays at 60.
        std::int32_t cap;
    } cases[] = {{40, 38, 60}, {40, 39, 140}, {40, 80, 140}, {0, 5, 60}, {1, 0, 140}};
    for (const auto& c : cases) {
        tables->groups = c.groups;
        acc.Data->userStage->normalStageStars->assign(c.cleared, 1u);
        EXPECT_EQ(acc.GetMaxVitality(), c.cap) << c.groups << "/" << c.cleared;
    }
}

TEST_F(AccountTest, HeroesUnknownToTheTablesStayInTheSaveButAreNotShown) {
    auto u = wgtest::MakeState(3);  // heroes 46, 33, 35, 100050
    // Just two of the four saved heroes are known, so two wrappers are expected, in the order of
    // the save.
    tables->heroes = {46, 35};
    WriteSave(*u);
    Start();
    ASSERT_EQ(acc.Heroes.size(), 2u);
    EXPECT_EQ(acc.Heroes[0]->HeroData->tid, 46);
    EXPECT_EQ(acc.Heroes[1]->HeroData->tid, 35);
    EXPECT_EQ(acc.FindHero(35), acc.Heroes[1].get());
    // Hero 33 is in the save but has no wrapper, so the lookup treats it like an id that does not
    // exist.
    EXPECT_EQ(acc.FindHero(33), nullptr);
    EXPECT_EQ(acc.FindHero(12345), nullptr);
    ASSERT_TRUE(acc.AddGem(1));
    // The save after the gem change must write all four heroes; saving from the wrappers would
    // lose two.
    EXPECT_EQ(ReadSaveFile()->heroes->size(), 4u);
}

TEST_F(AccountTest, BadValuesInTheSaveAreRepaired) {
    auto u = wgtest::MakeState(5);
    u->level = -3;
    u->heroes->at(0)->rank = 0;
    u->heroes->at(1)->stars = 500;
    u->heroes->at(2)->level = -1;
    // MakeState fills slots 0 to 5, so this seventh item is the one that must be gone after
    // loading.
    u->heroes->at(3)->items->push_back({9, 1, 0});  // no slot 9
    u->vitality->current = -5;
    // A missing block must come back with its star lists, so that later code can use them without
    // null checks.
    u->userStage.reset();
    WriteSave(*u);
    Start();
    EXPECT_EQ(acc.Data->level, 1);
    EXPECT_EQ(acc.Data->heroes->at(0)->rank, 1);
    EXPECT_EQ(acc.Data->heroes->at(1)->stars, 70);
    EXPECT_EQ(acc.Data->heroes->at(2)->level, 1);
    EXPECT_EQ(acc.Data->heroes->at(3)->items->size(), 6u);
    EXPECT_EQ(acc.Data->vitality->current, 0);
    ASSERT_TRUE(acc.Data->userStage);
    EXPECT_TRUE(acc.Data->userStage->normalStageStars && acc.Data->userStage->epicStageStars);
}

TEST_F(AccountTest, SavedAccountLoadsBackEqual) {
    auto u = wgtest::MakeState(42);
    WriteSave(*u);
    Start();
    EXPECT_TRUE(wg::SameUser(*acc.Data, *u));
    // The fake tables list no heroes, which counts as knowing every hero, so all four get
    // wrappers.
    EXPECT_EQ(acc.Heroes.size(), 4u);
}

// What the start-up does with damaged files: (save, backup) contents and what must follow.
TEST_F(AccountTest, DamagedSaveFallsBackToTheBackupThenANewAccount) {
    const std::string path = folder_.SavePath();
    auto good = wgtest::MakeState(7);
    WriteSave(*wgtest::MakeState(6));
    WriteSave(*good);  // the first one is now the backup
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << "garbage";
    }
    Start();
    // The account equals state 6, the older save, because state 7 was in the file that was
    // overwritten with garbage.
    EXPECT_TRUE(wg::SameUser(*acc.Data, *wgtest::MakeState(6)));
    // The unreadable save is set aside under a new name rather than deleted.
    EXPECT_EQ(wgtest::FilesWith(folder_.Dir(), ".corrupt-").size(), 1u);
}

TEST(AccountStart, NothingReadableGivesANewAccountAndKeepsTheDamagedFiles) {
    wgtest::UserFolder folder("account_nothing");
    wgtest::TestClock clock(kNow);
    const std::string path = folder.SavePath();
    // Both the save and its backup are unreadable, so there is nothing left to fall back to.
    for (const std::string& p : {path, path + ".bak"}) {
        std::ofstream f(p, std::ios::binary);
        f << "not a save";
    }
    Account acc;
    int completions = 0;
    acc.SaveLoad = std::make_shared<wg::FileSaveLoad>(acc);
    acc.SaveLoad->Load([&] {
        ++completions;
        acc.OnLoad();
    });
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(acc.Data);
    // Level 115 marks the starting account, as in the fresh start test.
    EXPECT_EQ(acc.Data->level, 115);
    // Two files set aside: the save and the backup.
    EXPECT_EQ(wgtest::FilesWith(folder.Dir(), ".corrupt-").size(), 2u);
}

TEST(AccountStart, InitUsesTheCloudOnlyWhenSignedIn) {
    // Stands in for the cloud: it counts loads and reports completion at once, without supplying
    // any account data.
    struct CountingStore : wg::ISaveLoad {
        int loads = 0;
        void Save() override {}
        void Load(std::function<void()> done) override {
            ++loads;
            if (done) done();
        }
    };
    for (bool signedIn : {false, true}) {
        wgtest::UserFolder folder(signedIn ? "init_cloud" : "init_file");
        Account acc;
        auto cloud = std::make_shared<CountingStore>();
        acc.Hooks.isSignedIn = [signedIn] { return signedIn; };
        acc.Hooks.cloudSave = [cloud] { return cloud; };
        int loaded = 0;
        // The subscription has to be kept in a variable, because it ends when its object is
        // destroyed.
        auto sub = acc.onLoaded.Subscribe([&] { ++loaded; });
        acc.Init();
        acc.Init();  // a second call is ignored
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(cloud->loads, signedIn ? 1 : 0);
        // Compares pointers: the cloud store must be the one in use when signed in, and some other
        // store when not.
        EXPECT_EQ(acc.SaveLoad == cloud, signedIn);
        EXPECT_TRUE(acc.IsLoaded());
    }
}

TEST_F(AccountTest, UpdateDataReplacesTheAccountAndRebuildsTheWrappers) {
    Start();
    std::shared_ptr<wg::Hero> old = acc.Heroes[0];
    auto u = wgtest::MakeState(11);
    auto bytes = wg::EncodeContainer(u.get());
    acc.UpdateData(&bytes);
    EXPECT_TRUE(wg::SameUser(*acc.Data, *u));
    EXPECT_EQ(acc.Heroes.size(), 4u);
    // The shared pointer keeps the old wrapper, and its record must outlive the replaced account;
    // 46 is the hero of the starting account.
    EXPECT_EQ(old->HeroData->tid, 46);  // the old wrapper still points at a live record
    std::vector<std::uint8_t> junk = {1, 2, 3};
    // Neither unreadable bytes nor a null pointer may change the account that is already loaded.
    acc.UpdateData(&junk);
    acc.UpdateData(nullptr);
    EXPECT_TRUE(wg::SameUser(*acc.Data, *u));
}

TEST(AccountEvents, SubscriptionsEndWithTheirOwner) {
    wg::Event<int> e;
    std::vector<int> got;
    {
        auto a = e.Subscribe([&](int v) { got.push_back(v); });
        auto b = e.Subscribe([&](int v) { got.push_back(v * 10); });
        e(1);
        // Ends b early, so the second event reaches a alone and adds 2 without a 20.
        b.Reset();
        e(2);
    }
    // Both subscriptions went out of scope with the block, so this event reaches nobody.
    e(3);
    EXPECT_EQ(got, (std::vector<int>{1, 10, 2}));
    EXPECT_EQ(e.SubscriberCount(), 0u);
}

} // namespace
