// The store as a player reaches it: tapping the add buttons beside the gems and the coins of the
// currency bar (on the preparation screen and the chapter selector) opens it, its exchanges show
// the table's amounts and prices and ask through the dialog before paying, its gem packs come from
// the catalogue with their names and prices in the player's language, and a pack goes through the
// desktop's test purchase, which completes or fails as the player chooses. Drawn at 1920x1080,
// 2400x1080 and 1280x720 in en-US and de-DE to <build>/screens/store*-<language>-<w>x<h>.png.
#include <filesystem>
#include <tuple>

#include "battle/MainSceneFixture.h"
#include "battle/Store.h"
#include "engine/app/AppHost.h"
#include "engine/core/GameSpeed.h"
#include "engine/core/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "platform/Purchases.h"
#include "runtime/Local.h"
#include "ui/ScreenHooks.h"
#include "ui/UIBattleResult.h"
#include "ui/UIChapterSelector.h"
#include "ui/UICurrency.h"
#include "ui/UIDialog.h"
#include "ui/UIStore.h"
#include "ui/UITestPurchase.h"

namespace {

using namespace wg;
namespace fs = std::filesystem;
using Shape = std::tuple<int, int, const char*>;

// The catalogue the tests sell from: two packs, one also paying out a non-gem currency.
platform::ProductCatalog TestCatalog() {
    using T = platform::PayoutType;
    // Both packs are priced in EUR, so the tests can expect fixed price strings. The chest pays
    // out two currencies on purpose: a store that added up all payouts would show 2,199, one that
    // counts gems alone shows 1,200.
    platform::ProductCatalog c;
    c.products = {{"gems.handful", "KEY.StorePackHandful", "KEY.StorePackHandfulInfo", 0.99, "EUR", {{T::Currency, "gem", 100, ""}}},
                  {"gems.chest", "KEY.StorePackChest", "KEY.StorePackChestInfo", 9.99, "EUR",
                   {{T::Currency, "gem", 1200, ""}, {T::Currency, "gold", 999, ""}}}};
    return c;
}

// Fixture for the store tests: an engine host without a window, at the size and in the language of
// a Shape. A test calls BuildPlayer first, opens the store by a tap or through ShowStore, and then
// works through Tap and Text with object paths relative to a screen's root.
class StoreScreen : public wgtest::BattleMaster {
protected:
    // The host is built from the parameter, not from shape_, so its size does not depend on the
    // order of the members.
    explicit StoreScreen(Shape shape) : shape_(shape), host({.headless = true, .width = std::get<0>(shape), .height = std::get<1>(shape)}) {}
    StoreScreen() : StoreScreen(Shape{1920, 1080, "en-US"}) {}
    void SetUp() override {
        // A failure here ends SetUp and keeps the test body from running, but TearDown still runs.
        ASSERT_TRUE(host.Ok()) << host.Error();
        // The language has to be stored before BuildPlayer builds the scene, because the tests
        // compare the finished texts on the labels.
        eng::Prefs::SetString("Language", std::get<2>(shape_));
        eng::Prefs::SetInt("UseSystemLanguage", 0);
        eng::Prefs::SetString("DoNotShowPatchNotes", "x");
        // The clock follows the frame counter, not the machine's time: frame 90 gives start + 90 *
        // 1000 / 60 = start + 1500 ms. Results therefore do not depend on how fast the test runs.
        // The lambda copies start because it outlives SetUp.
        const std::int64_t start = 1'900'000'000'000;
        Local::SetClock([start] { return start + static_cast<std::int64_t>(eng::Time::frameCount() * 1000 / 60); });
        platform::SetPurchases(std::make_shared<platform::DesktopPurchases>(TestCatalog()));
    }
    // Purchases, pointer state, clock, language, screen hooks and game speed are shared by the
    // whole process, so each is put back here, or a later test would start with them.
    void TearDown() override {
        platform::SetPurchases(nullptr);
        eng::EventSystem::Reset();
        Local::SetClock({});
        eng::Prefs::DeleteKey("Language");
        BattleScreens::Reset();
        eng::GameSpeed::Reset();
    }
    // Compares as std::string, since comparing two const char* would compare addresses instead of
    // letters.
    bool German() const { return std::string(std::get<2>(shape_)) == "de-DE"; }

    // The main scene of a player with some loot, the game's own screens answering.
    void BuildPlayer(std::int32_t gems) {
        // Set before Build so that the account is already filled when the scene comes up. The
        // tests later compare against these balances, for example 48200 + 500000 money after an
        // exchange.
        prepareAccount = [gems](Server::User& u) {
            u.gem = gems;
            u.money = 48200;
            u.rune = 36;
        };
        Build();
        // The reset comes before the installation; the other way round it would throw away the
        // hooks just installed.
        BattleScreens::Reset();
        InstallScreenHooks();
        Step(70);
        host.Frame();
    }
    // A tap at the centre of the object at `path` under `root`, as the event system gets it.
    void Tap(eng::GameObject& root, const std::string& path) {
        // The ASSERT checks leave Tap only, not the calling test, which goes on to its next check.
        // The path in the message tells which tap went wrong.
        eng::Transform* t = root.transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        ASSERT_TRUE(t->gameObject().ActiveInHierarchy()) << path;
        // The tap goes to a position on the screen, not to the object itself. Whatever lies on top
        // at that point receives it, and the tests about the store opening above other screens
        // rely on this.
        const eng::Vec2 c = t->gameObject().GetComponent<eng::RectTransform>()->ScreenRect().Center();
        eng::EventSystem::PointerDown(eng::EventSystem::kMousePointer, c);
        // Pressed and released at the same point, so it counts as a tap and not a drag. The step
        // and the frame after it let the result show before the caller looks.
        eng::EventSystem::PointerUp(eng::EventSystem::kMousePointer, c);
        Step(1);
        host.Frame();
    }
    static std::string Text(eng::GameObject& root, const std::string& path) {
        eng::Transform* t = root.transform().Find(path);
        eng::Label* l = t ? t->gameObject().GetComponent<eng::Label>() : nullptr;
        return l ? l->text() : "<no label " + path + ">";
    }
    // Searches below the given screen only: the store and the screen beneath it each have a bar,
    // and the tap must go to the intended one.
    eng::GameObject& BarOf(eng::GameObject& screen) {
        UICurrency* bar = UICurrency::Find(screen);
        EXPECT_NE(bar, nullptr);
        return bar->gameObject();
    }
    // Null while no store is open, which the tests use to check that it has closed.
    eng::GameObject* StoreShown() {
        UIStore* s = UIStore::Open();
        return s ? &s->gameObject() : nullptr;
    }
    // Returns the root object, because the paths used with it start at "Window".
    eng::GameObject* TestPurchaseShown() {
        UITestPurchase* t = eng::World::FindObjectOfType<UITestPurchase>();
        return t ? &t->transform().Root()->gameObject() : nullptr;
    }
    // Takes the parent of the dialog's object and not its root, as paths like "Window/Ok" start
    // there. Null when no dialog is open.
    eng::GameObject* DialogShown() {
        // The dialog's own screen (a pooled one sits under the pool's object).
        UIDialog* d = UIDialog::Open();
        eng::Transform* screen = d ? d->transform().Parent() : nullptr;
        return screen ? &screen->gameObject() : nullptr;
    }
    void Shot(const std::string& name) {
        // Draws once more so that the picture shows the state after the last tap.
        host.Frame();
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/") + name + "-" + std::get<2>(shape_) + "-" +
                                 std::to_string(std::get<0>(shape_)) + "x" + std::to_string(std::get<1>(shape_)) + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        // A picture of one flat colour compresses to less than this, so the size tells a drawn
        // screen from an empty one.
        EXPECT_GT(fs::file_size(file), 20000u) << file;
    }

    Shape shape_;
    eng::AppHost host;
};

TEST_F(StoreScreen, TheBarsAddButtonsOpenTheStoreByATap) {
    BuildPlayer(1250);
    eng::GameObject& prepare = gm().uiPrepare->gameObject();
    for (const char* add : {"Bar/Gem/Add", "Bar/Coin/Add"}) {
        SCOPED_TRACE(add);
        // Each pass has to start with the store closed, or the second button would seem to work
        // because of the first.
        ASSERT_EQ(StoreShown(), nullptr);
        Tap(BarOf(prepare), add);
        eng::GameObject* store = StoreShown();
        ASSERT_NE(store, nullptr) << "the tap opened the store";
        // Its own bar's add button leaves the one store there is.
        Tap(BarOf(*store), add);
        // Counts the objects in the world, because StoreShown returns a single store and would not
        // reveal a second one.
        EXPECT_EQ(eng::World::FindObjectsOfType<UIStore>().size(), 1u);
        Tap(*store, "Window/Close");
        EXPECT_EQ(StoreShown(), nullptr);
    }
    // The chapter selector carries the bar too, and its buttons work the same.
    gm().ShowChapterSelector();
    Step(2);
    host.Frame();
    eng::GameObject* selector = engine.Find("UIChapterSelector");
    ASSERT_NE(selector, nullptr);
    Tap(BarOf(*selector), "Bar/Gem/Add");
    eng::GameObject* store = StoreShown();
    ASSERT_NE(store, nullptr);
    // It opens above the selector: a tap on its exchange reaches it, not the selector beneath.
    Tap(*store, "Window/Offers/Offer0/Buy");
    EXPECT_NE(DialogShown(), nullptr);
}

TEST_F(StoreScreen, TheResultScreensBarOpensTheStoreAboveIt) {
    BuildPlayer(1250);
    SetBread(50);
    gm().SetBattleStage(*DataManager::Instance().Waves().get(7), 1);
    ASSERT_TRUE(gm().StartBattle());
    Step(5);
    // Ends the wave by a direct call, so the battle need not be fought to reach the result screen.
    gm().enemySpawner->WaveCompleted();
    ASSERT_TRUE(StepUntil([] { return eng::World::FindObjectOfType<UIBattleResult>() != nullptr; }, 300));
    Step(30);
    host.Frame();
    UIBattleResult* result = eng::World::FindObjectOfType<UIBattleResult>();
    Tap(BarOf(result->gameObject()), "Bar/Coin/Add");
    eng::GameObject* store = StoreShown();
    ASSERT_NE(store, nullptr);
    Tap(*store, "Window/Offers/Offer5/Buy");
    EXPECT_NE(DialogShown(), nullptr) << "the store's buttons answer above the result screen";
}

TEST_F(StoreScreen, ItListsTheExchangesAndThePacksOfTheCatalogue) {
    BuildPlayer(1250);
    gm().ShowStore();
    Step(1);
    eng::GameObject* store = StoreShown();
    ASSERT_NE(store, nullptr);
    // The two arrays run in parallel with the offer slots: Offer3, for instance, gives 500,000
    // coins for 1,750 gems. The commas are the English grouping.
    const char* amounts[] = {"<sprite name=\"Icon_Coin\"> 1,000", "<sprite name=\"Icon_Coin\"> 5,000", "<sprite name=\"Icon_Coin\"> 50,000",
                             "<sprite name=\"Icon_Coin\"> 500,000", "<sprite name=\"Icon_Coin\"> 5,000,000", "<sprite name=\"Rune\"> 50"};
    const char* prices[] = {"5", "20", "200", "1,750", "15,000", "100"};
    for (int i = 0; i < 6; ++i) {
        const std::string offer = "Window/Offers/Offer" + std::to_string(i);
        EXPECT_EQ(Text(*store, offer + "/Amount"), amounts[i]);
        EXPECT_EQ(Text(*store, offer + "/Buy/Label"), std::string("<sprite name=\"Icon_Gem\"> ") + prices[i]);
    }
    EXPECT_EQ(Text(*store, "Window/Packs/Pack0/Name"), "Handful of gems");
    EXPECT_EQ(Text(*store, "Window/Packs/Pack0/Gems"), "<sprite name=\"Icon_Gem\"> 100");
    EXPECT_EQ(Text(*store, "Window/Packs/Pack0/Buy/Label"), "€0.99");
    EXPECT_EQ(Text(*store, "Window/Packs/Pack1/Gems"), "<sprite name=\"Icon_Gem\"> 1,200") << "only the gems count";
    EXPECT_EQ(Text(*store, "Window/Packs/Pack1/Buy/Label"), "€9.99");
    // The slot object exists even without a pack to show, so it is looked up and checked for being
    // switched off, not for being absent.
    EXPECT_FALSE(store->transform().Find("Window/Packs/Pack2")->gameObject().ActiveSelf()) << "slots beyond the catalogue are hidden";
    EXPECT_FALSE(store->transform().Find("Window/NoPacks")->gameObject().ActiveSelf());
}

TEST_F(StoreScreen, AnExchangeAsksThroughTheDialogAndPaysOnOk) {
    BuildPlayer(2000);
    gm().ShowStore();
    Step(1);
    host.Frame();
    eng::GameObject* store = StoreShown();
    ASSERT_NE(store, nullptr);

    Tap(*store, "Window/Offers/Offer3/Buy");  // 500000 gold for 1750 gems
    eng::GameObject* dialog = DialogShown();
    ASSERT_NE(dialog, nullptr);
    // The expected question comes from the store itself by the exchange's key, so this checks that
    // the right exchange is asked about, whatever its wording.
    EXPECT_EQ(Text(*dialog, "Window/Text"), Store::Question("gold.500000"));
    EXPECT_EQ(account().Data->gem, 2000) << "nothing is paid before OK";
    Tap(*dialog, "Window/Ok");
    EXPECT_EQ(DialogShown(), nullptr);
    // 2000 - 1750 = 250, too little for a second exchange of the same kind, which the next step
    // uses.
    EXPECT_EQ(account().Data->gem, 250);
    EXPECT_EQ(account().Data->money, 48200 + 500000);

    // The same again with 250 gems: asked, refused by the account, nothing changes.
    Tap(*store, "Window/Offers/Offer3/Buy");
    // The dialog opens although 250 gems do not cover 1750: the refusal comes after OK, not before
    // the question.
    ASSERT_NE(DialogShown(), nullptr);
    Tap(*DialogShown(), "Window/Ok");
    EXPECT_EQ(account().Data->gem, 250);
    EXPECT_EQ(account().Data->money, 48200 + 500000);

    // Cancel pays nothing.
    Tap(*store, "Window/Offers/Offer0/Buy");
    // Offer0 costs 5 gems, which the player has, so only Cancel can be the reason that the balance
    // stays at 250.
    ASSERT_NE(DialogShown(), nullptr);
    Tap(*DialogShown(), "Window/Cancel");
    EXPECT_EQ(account().Data->gem, 250);
}

TEST_F(StoreScreen, APackGoesThroughTheTestPurchaseAndCreditsOnlyWhenCompleted) {
    BuildPlayer(10);
    gm().ShowStore();
    Step(1);
    host.Frame();
    eng::GameObject* store = StoreShown();
    ASSERT_NE(store, nullptr);

    // The chest is the pack with a second payout, so the same purchase can also show what happens
    // to the gold.
    Tap(*store, "Window/Packs/Pack1/Buy");
    eng::GameObject* test = TestPurchaseShown();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(Text(*test, "Window/Banner/Label"), "TEST PURCHASE");
    EXPECT_NE(Text(*test, "Window/Note").find("No money is charged"), std::string::npos);
    EXPECT_EQ(Text(*test, "Window/Product"), "Chest of gems: <sprite name=\"Icon_Gem\">1200 for €9.99");
    Tap(*test, "Window/Fail");
    EXPECT_EQ(TestPurchaseShown(), nullptr);
    // Two more steps before looking, so that a credit arriving late would still be caught.
    Step(2);
    EXPECT_EQ(account().Data->gem, 10) << "a failed purchase credits nothing";

    Tap(*store, "Window/Packs/Pack1/Buy");
    ASSERT_NE(TestPurchaseShown(), nullptr);
    Tap(*TestPurchaseShown(), "Window/Complete");
    Step(2);
    // 10 + 1200: one credit, from the completed purchase alone.
    EXPECT_EQ(account().Data->gem, 1210);
    EXPECT_EQ(account().Data->money, 48200) << "the gold payout is not credited";
    // Read back from the file to show that the credit was also saved, not just held in memory.
    auto saved = wgtest::LoadUserFile();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->gem, 1210);
}

TEST(StoreCatalogue, TheShippedCatalogueSellsGemPacksWithNamesInEveryLanguage) {
    const platform::ProductCatalog& c = platform::ProductCatalog::Get();
    // With an empty catalogue the loops below would check nothing and the test would pass.
    ASSERT_FALSE(c.products.empty());
    for (const char* language : {"en-US", "de-DE"}) {
        eng::Prefs::SetString("Language", language);
        eng::Prefs::SetInt("UseSystemLanguage", 0);
        // Loads the texts again for the language just set; without it the second pass would still
        // read the first language.
        LocalizationManager::Instance().Init();
        for (const platform::Product& p : c.products) {
            SCOPED_TRACE(p.id + " in " + language);
            // A text equal to its key is taken as missing from the language.
            EXPECT_NE(Localization::GetString(p.nameKey), p.nameKey);
            EXPECT_NE(Localization::GetString(p.descriptionKey), p.descriptionKey);
            EXPECT_GT(p.price, 0);
            // Adds up gem payouts alone, as the store does, so a pack that paid only in another
            // currency would fail here.
            double gems = 0;
            for (const auto& o : p.payouts)
                if (o.type == platform::PayoutType::Currency && o.subtype == "gem") gems += o.quantity;
            EXPECT_GE(gems, 1);
        }
    }
    eng::Prefs::DeleteKey("Language");
}

class StoreShots : public StoreScreen, public ::testing::WithParamInterface<Shape> {
protected:
    StoreShots() : StoreScreen(GetParam()) {}
    // The base SetUp has to run first: it installs the test catalogue, which the null then takes
    // out again.
    void SetUp() override {
        StoreScreen::SetUp();
        platform::SetPurchases(nullptr);  // the shipped catalogue, as a player sees it
    }
};

TEST_P(StoreShots, StoreDialogAndTestPurchase) {
    BuildPlayer(1250);
    gm().ShowStore();
    Step(1);
    host.Frame();
    eng::GameObject* store = StoreShown();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(Text(*store, "Window/Title"), German() ? "Shop" : "Store");
    // This and the price below tie the test to the shipped catalogue: its first pack has to be the
    // handful at 0.99.
    EXPECT_EQ(Text(*store, "Window/Packs/Pack0/Name"), German() ? "Handvoll Edelsteine" : "Handful of gems");
    EXPECT_EQ(Text(*store, "Window/Packs/Pack0/Buy/Label"), German() ? "0,99 €" : "€0.99");
    EXPECT_EQ(Text(*store, "Window/Offers/Offer4/Amount"), German() ? "<sprite name=\"Icon_Coin\"> 5.000.000" : "<sprite name=\"Icon_Coin\"> 5,000,000");
    // The window stays on the screen, clear of the currency bar above it.
    const eng::Rect w = store->transform().Find("Window")->gameObject().GetComponent<eng::RectTransform>()->ScreenRect();
    const eng::Rect b = BarOf(*store).GetComponent<eng::RectTransform>()->ScreenRect();
    EXPECT_GE(w.x, 0);
    EXPECT_LE(w.x + w.w, std::get<0>(GetParam()));
    // Accepts the window on either side of the bar, so the check holds whichever way the screen's
    // y axis runs.
    EXPECT_TRUE(w.y >= b.y + b.h || w.y + w.h <= b.y) << "the window covers the bar";
    EXPECT_LE(w.y + w.h, std::get<1>(GetParam()));
    Shot("store");

    Tap(*store, "Window/Offers/Offer5/Buy");
    eng::GameObject* dialog = DialogShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(Text(*dialog, "Window/Text").find(German() ? "Möchtest du wirklich" : "Do you really want to spent"), std::string::npos);
    Shot("store-dialog");
    // Closed before the next tap, which would otherwise land on the dialog above the store.
    Tap(*dialog, "Window/Cancel");

    Tap(*store, "Window/Packs/Pack0/Buy");
    eng::GameObject* test = TestPurchaseShown();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(Text(*test, "Window/Banner/Label"), German() ? "TESTKAUF" : "TEST PURCHASE");
    Shot("store-test-purchase");
    // Ends the purchase, so none is left pending when the fixture is taken down.
    Tap(*test, "Window/Fail");
}

INSTANTIATE_TEST_SUITE_P(Shapes, StoreShots,
                         ::testing::Values(Shape{1920, 1080, "en-US"}, Shape{2400, 1080, "en-US"}, Shape{1280, 720, "en-US"},
                                           Shape{1920, 1080, "de-DE"}, Shape{2400, 1080, "de-DE"}, Shape{1280, 720, "de-DE"}),
                         [](const auto& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // hyphen goes: 1920x1080enUS.
                             std::string lang = std::get<2>(param.param);
                             lang.erase(lang.find('-'), 1);
                             return std::to_string(std::get<0>(param.param)) + "x" + std::to_string(std::get<1>(param.param)) + lang;
                         });

} // namespace
