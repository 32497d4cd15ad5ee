// The hero screens drawn from the main scene at 1920x1080, 2400x1080 and 1280x720 in English and
// German: the preparation screen with bought and unbought trophies, a trophy's popup when it can
// be bought and when it cannot, the promote button short of gems and ready, a hero at a high tier,
// and the star screen. Each is checked for what the player must see and written to
// <build>/screens/hero-<screen>-<language>-<w>x<h>.png to be looked at.
#include <filesystem>
#include <tuple>

#include "battle/HeroTrophies.h"
#include "battle/MainSceneFixture.h"
#include "battle/QualityFlag.h"
#include "engine/app/AppHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipInformation.h"
#include "ui/UIStarUpgrade.h"

namespace {

using namespace wg;
namespace fs = std::filesystem;

using Shape = std::tuple<int, int, const char*>;

class HeroScreensShot : public wgtest::BattleMaster, public ::testing::WithParamInterface<Shape> {
protected:
    HeroScreensShot() : host({.headless = true, .width = std::get<0>(GetParam()), .height = std::get<1>(GetParam())}) {}
    void SetUp() override {
        ASSERT_TRUE(host.Ok()) << host.Error();
        eng::Prefs::SetInt("UseSystemLanguage", 0);
        eng::Prefs::SetString("Language", std::get<2>(GetParam()));
        QualityFlag::ResetTables();
    }
    void TearDown() override { QualityFlag::ResetTables(); }

    void BuildWith(int level, int rank, int stars, std::vector<int> owned, std::int64_t coins, int gems) {
        prepareAccount = [=](Server::User& u) {
            Common::Hero& h = *u.heroes->front();
            h.level = level;
            h.rank = rank;
            h.stars = stars;
            h.items->clear();
            const auto* rows = DataManager::Instance().RoleGears().get(46);
            const RoleGearData* row = rows ? rows->get(rank) : nullptr;
            for (int s : owned) h.items->push_back({s, row ? row->EquipID(s + 1) : 0, 0});
            u.money = coins;
            u.gem = gems;
            u.rune = 95;
        };
        Build();
        SetBread(60);
        Step(110);  // the black hole has closed
    }
    void Shot(const std::string& name) {
        for (int i = 0; i < 3; ++i) host.Frame();
        fs::create_directories(WG_BINARY_DIR "/screens");
        const std::string file = std::string(WG_BINARY_DIR "/screens/hero-") + name + "-" + std::get<2>(GetParam()) + "-" +
                                 std::to_string(std::get<0>(GetParam())) + "x" + std::to_string(std::get<1>(GetParam())) + ".png";
        ASSERT_TRUE(host.SaveScreenshot(file));
        EXPECT_GT(fs::file_size(file), 20000u) << file;
    }
    HeroTrophies& Trophies() { return *gm().uiPrepare->heroTrophies.Get(); }
    UIEquip& Slot(int i) { return *Trophies().trophies.at(static_cast<std::size_t>(i))->GetComponent<UIEquip>(); }
    UIEquipInformation* Open(int slot) {
        Slot(slot).buyButton->onClick.Invoke();
        return eng::World::FindObjectOfType<UIEquipInformation>();
    }

    eng::AppHost host;
};

TEST_P(HeroScreensShot, TrophiesPopupPromoteAndStars) {
    // Rank 3 at level 8: two trophies bought, the third affordable, the fifth above the level.
    BuildWith(8, 3, 13, {0, 2}, 1200, 10);
    EXPECT_FALSE(Slot(0).gray);
    EXPECT_TRUE(Slot(1).gray);
    EXPECT_TRUE(Slot(1).canBeBougth);
    Shot("trophies");

    UIEquipInformation* info = Open(1);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->btnOk->interactable);
    Shot("popup-affordable");
    info->Close();
    Step(1);
    account().AddGold(-1100);
    info = Open(4);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->btnOk->interactable);
    EXPECT_EQ(info->price->color, (eng::Color{1, 0, 0, 1}));
    Shot("popup-short");
    info->Close();
    Step(1);

    gm().ShowStarUpgrade();
    Step(2);
    UIStarUpgrade* stars = eng::World::FindObjectOfType<UIStarUpgrade>();
    ASSERT_NE(stars, nullptr);
    EXPECT_NE(stars->currentStat->text().find("Star1"), std::string::npos);
    Shot("stars");
    stars->Close();
    Step(1);

    // A hero at the gold tier with its trophies complete: the promote button short of gems, then ready.
    BuildWith(60, 20, 25, {0, 1, 2, 3, 4, 5}, 500, 150);
    EXPECT_FALSE(Trophies().promoteButton->interactable);
    EXPECT_NE(Trophies().promoteButtonText->text().find("#FF0000"), std::string::npos);
    Shot("promote-short");
    account().AddGem(100);
    Step(1);
    EXPECT_TRUE(Trophies().promoteButton->interactable);
    Shot("promote-ready");
}

INSTANTIATE_TEST_SUITE_P(Shapes, HeroScreensShot,
                         ::testing::Values(Shape{1920, 1080, "en-US"}, Shape{2400, 1080, "en-US"}, Shape{1280, 720, "en-US"},
                                           Shape{1920, 1080, "de-DE"}, Shape{2400, 1080, "de-DE"}, Shape{1280, 720, "de-DE"}),
                         [](const auto& info) {
                             std::string lang = std::get<2>(info.param);
                             lang.erase(lang.find('-'), 1);
                             return std::to_string(std::get<0>(info.param)) + "x" + std::to_string(std::get<1>(info.param)) + "_" + lang;
                         });

} // namespace
