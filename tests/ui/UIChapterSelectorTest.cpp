// The chapter selector in the main scene: which difficulties are open for the Normal progress,
// the entries listed (most recent chapter first) and their progress and cost lines, the start
// button's stage choice, and a fully cleared difficulty, whose next stage does not exist.
#include <gtest/gtest.h>

#include "battle/MainSceneFixture.h"

#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "ui/UIChapterSelector.h"

namespace {

using namespace wg;

// The group ids of every stage of a difficulty, in order (Epic: chapters above 6).
std::vector<int> StagesOf(int difficulty) {
    std::vector<int> ids;
    for (const auto& [id, g] : DataManager::Instance().Waves()) {
        if (difficulty == 3 ? (id >= StageProgress::kEpicFirstGroup && g.Chapter > UIChapterSelector::kEpicMinChapter)
                            : true)
            ids.push_back(id);
    }
    return ids;
}

class ChapterSelector : public wgtest::BattleMaster {
protected:
    void SetUp() override {
        BattleScreens::open = nullptr;
        eng::Prefs::DeleteKey(UIChapterSelectItem::kStagePref);
        eng::Prefs::DeleteKey(UIChapterSelectItem::kDifficultyPref);
    }
    void TearDown() override {
        eng::Prefs::DeleteKey(UIChapterSelectItem::kStagePref);
        eng::Prefs::DeleteKey(UIChapterSelectItem::kDifficultyPref);
    }
    // Builds the scene with `normal`, `elite` and `epic` cleared stages.
    void BuildWith(int normal, int elite = 0, int epic = 0) {
        prepareAccount = [=](Server::User& u) {
            if (!u.userStage) u.userStage = std::make_unique<Server::UserStage>();
            u.userStage->normalStageStars = std::vector<std::uint32_t>(normal, 3);
            u.userStage->eliteStageStars = std::vector<std::uint32_t>(elite, 3);
            u.userStage->epicStageStars = std::vector<std::uint32_t>(epic, 3);
        };
        Build();
    }
    // Opens the selector at `difficulty`, as the spawner's current one.
    UIChapterSelector* Open(int difficulty = 1) {
        gm().enemySpawner->currentDifficulty = difficulty;
        gm().ShowChapterSelector();
        Step(1);
        eng::GameObject* o = engine.Find("UIChapterSelector");
        return o ? o->GetComponent<UIChapterSelector>() : nullptr;
    }
    static std::vector<UIChapterSelectItem*> Items(UIChapterSelector& s) {
        std::vector<UIChapterSelectItem*> out;
        eng::Transform& c = s.container->transform();
        for (size_t i = 0; i < c.ChildCount(); ++i) {
            eng::GameObject& o = c.GetChild(i)->gameObject();
            if (auto* item = o.GetComponent<UIChapterSelectItem>(); item && o.ActiveSelf()) out.push_back(item);
        }
        return out;
    }
    static std::string Text(const eng::Ref<eng::Label>& l) { return l.Get() ? l->text() : "<no label>"; }
    static bool LockShown(eng::Toggle& t) {
        eng::Transform* lock = t.transform().Find("Lock");
        return lock && lock->gameObject().ActiveSelf();
    }
};

TEST_F(ChapterSelector, NewAccountListsOnlyChapterOneWithEliteAndEpicLocked) {
    BuildWith(0);
    UIChapterSelector* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->normalToggle->isOn());
    EXPECT_TRUE(s->normalToggle->interactable);
    EXPECT_FALSE(LockShown(*s->normalToggle));
    for (eng::Toggle* t : {s->eliteToggle.Get(), s->epicToggle.Get()}) {
        EXPECT_FALSE(t->interactable);
        EXPECT_TRUE(LockShown(*t)) << "a locked toggle explains its lock";
    }
    auto items = Items(*s);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->stageID, 1);
    EXPECT_EQ(items[0]->stageDifficulty, 1);
    EXPECT_EQ(Text(items[0]->stageNum), "Chapter 1");
    EXPECT_EQ(Text(items[0]->stageCost),
              "Cost: <sprite name=\"Icon_Bread\">" + std::to_string(DataManager::Instance().Waves().get(1)->ExpReward));
    EXPECT_EQ(Text(items[0]->stageInfo).rfind("Max proggress: 0/", 0), 0u) << Text(items[0]->stageInfo);

    // A locked toggle switched on anyway leaves the list alone.
    s->eliteToggle->SetIsOn(true);
    items = Items(*s);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->stageID, 1);
}

struct LockCase {
    int normal;
    bool elite, epic;
};
class ChapterSelectorLocks : public ChapterSelector, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ChapterSelectorLocks, EliteOpensBeyondTwelveNormalEntriesAndEpicBeyondForty) {
    const LockCase c = GetParam();
    BuildWith(c.normal);
    UIChapterSelector* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->eliteToggle->interactable, c.elite);
    EXPECT_EQ(LockShown(*s->eliteToggle), !c.elite);
    EXPECT_EQ(s->epicToggle->interactable, c.epic);
    EXPECT_EQ(LockShown(*s->epicToggle), !c.epic);
}
INSTANTIATE_TEST_SUITE_P(Entries, ChapterSelectorLocks,
                         ::testing::Values(LockCase{12, false, false}, LockCase{13, true, false}, LockCase{40, true, false},
                                           LockCase{41, true, true}));

// Chapter 6 of the shipped content has six stages (groups 36 to 41); chapter 7 follows at 42.
struct ProgressCase {
    int normal;
    int chapter;
    const char* info;
};
class ChapterSelectorProgress : public ChapterSelector, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ChapterSelectorProgress, ListsTheMostRecentChapterFirstWithItsProgress) {
    const ProgressCase c = GetParam();
    BuildWith(c.normal);
    const WaveTable& waves = DataManager::Instance().Waves();
    ASSERT_EQ(waves.get(36)->Chapter, 6);
    ASSERT_EQ(waves.get(36)->Stage, 1);
    ASSERT_EQ(waves.get(41)->Chapter, 6);
    ASSERT_EQ(waves.get(42)->Chapter, 7);
    UIChapterSelector* s = Open();
    ASSERT_NE(s, nullptr);
    auto items = Items(*s);
    const int newest = waves.get(c.normal + 1)->Chapter;
    ASSERT_EQ(items.size(), static_cast<size_t>(newest));
    // Most recent first, one entry per chapter, each on its chapter's first stage.
    for (size_t i = 0; i < items.size(); ++i) {
        const WaveGroup* g = waves.get(items[i]->stageID);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Chapter, newest - static_cast<int>(i));
        EXPECT_EQ(g->Stage, 1);
        EXPECT_EQ(Text(items[i]->stageNum), "Chapter " + std::to_string(g->Chapter));
    }
    const UIChapterSelectItem* item = items[static_cast<size_t>(newest - c.chapter)];
    EXPECT_EQ(Text(item->stageInfo), c.info);
    EXPECT_EQ(s->container->transform().GetChild(0)->gameObject().GetComponent<UIChapterSelectItem>(), nullptr)
        << "entries come after the container's first child";
}
INSTANTIATE_TEST_SUITE_P(Chapters, ChapterSelectorProgress,
                         ::testing::Values(ProgressCase{0, 1, "Max proggress: 0/7"}, ProgressCase{37, 6, "Max proggress: 2/6"},
                                           ProgressCase{41, 6, "Finished 6/6"}, ProgressCase{41, 5, "Finished 7/7"}));

TEST_F(ChapterSelector, StartButtonChoosesTheStageAndCloseButtonOnlyCloses) {
    BuildWith(41);
    UIChapterSelector* s = Open();
    ASSERT_NE(s, nullptr);
    // Switching to Elite lists Elite's chapters: only chapter 1 with no Elite progress.
    s->eliteToggle->SetIsOn(true);
    EXPECT_FALSE(s->normalToggle->isOn());
    auto items = Items(*s);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->stageDifficulty, 2);
    items[0]->stageStart->onClick.Invoke();
    EXPECT_EQ(gm().enemySpawner->currentLevelID, 1);
    EXPECT_EQ(gm().enemySpawner->currentDifficulty, 2);
    EXPECT_EQ(eng::Prefs::GetInt(UIChapterSelectItem::kStagePref), 1);
    EXPECT_EQ(eng::Prefs::GetInt(UIChapterSelectItem::kDifficultyPref), 2);
    Step(1);
    EXPECT_EQ(engine.Find("UIChapterSelector"), nullptr) << "the selector went back to its pool";

    // Opened again from the pool: a fresh list for the spawner's difficulty, no entry left over.
    s = Open(2);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->eliteToggle->isOn());
    EXPECT_EQ(Items(*s).size(), 1u);

    // The close button puts it away without choosing anything.
    eng::Transform* close = s->transform().Find("Window/Close");
    ASSERT_NE(close, nullptr);
    eng::Prefs::DeleteKey(UIChapterSelectItem::kStagePref);
    close->gameObject().GetComponent<eng::Button>()->onClick.Invoke();
    Step(1);
    EXPECT_EQ(engine.Find("UIChapterSelector"), nullptr);
    EXPECT_EQ(eng::Prefs::GetInt(UIChapterSelectItem::kStagePref, -1), -1);
}

// Every stage of a difficulty cleared: its frontier names no group. The list ends at the last
// chapter, which shows as finished, and its start button still chooses an existing stage.
class ChapterSelectorCleared : public ChapterSelector, public ::testing::WithParamInterface<int> {};

TEST_P(ChapterSelectorCleared, ListsTheLastChapterAsFinished) {
    const int d = GetParam();
    ASSERT_TRUE(LoadTablesNow());
    ASSERT_FALSE(LoadWaves(DataManager::Instance()).has_value());
    const int all = static_cast<int>(StagesOf(d).size());
    const int normalAll = static_cast<int>(StagesOf(1).size());
    BuildWith(normalAll, d == 2 ? all : 0, d == 3 ? all : 0);
    UIChapterSelector* s = Open(d);
    ASSERT_NE(s, nullptr);
    auto items = Items(*s);
    ASSERT_FALSE(items.empty());
    const WaveGroup* newest = DataManager::Instance().Waves().get(items[0]->stageID);
    ASSERT_NE(newest, nullptr);
    int lastChapter = 0;
    for (const auto& [id, g] : DataManager::Instance().Waves()) lastChapter = std::max(lastChapter, g.Chapter);
    EXPECT_EQ(newest->Chapter, lastChapter);
    EXPECT_EQ(Text(items[0]->stageInfo).rfind("Finished ", 0), 0u) << Text(items[0]->stageInfo);
    items[0]->stageStart->onClick.Invoke();
    EXPECT_EQ(gm().enemySpawner->currentLevelID, items[0]->stageID);
    EXPECT_EQ(gm().enemySpawner->currentDifficulty, d);
}
INSTANTIATE_TEST_SUITE_P(Difficulties, ChapterSelectorCleared, ::testing::Values(1, 2, 3));

} // namespace
