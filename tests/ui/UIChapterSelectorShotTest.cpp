// The chapter selector drawn at phone shapes, each difficulty in turn: every entry's texts fit
// their boxes and stay clear of each other and of the start button, the lock notes stay inside
// the window, and a picture of each is written to <build>/screens/chapters-<difficulty>-<w>x<h>.png.
#include <filesystem>
#include <string>
#include <vector>

#include "../engine/render/RenderFixture.h"
#include "account/Account.h"
#include "app/Sandbox.h"
#include "data/DataManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "runtime/LocalizationManager.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIChapterSelector.h"
#include "waves/WaveCompiler.h"

using namespace wg;

namespace {

// One run of the selector test. The size goes to the render fixture's constructor, normal becomes
// the length of the account's Normal star list in SetUp, and difficulty, counted from 1, picks the
// toggle to switch on and the word in the picture's name. SetUp swaps this progress into the
// shared account and TearDown puts the saved one back.
struct ShotCase {
    int w, h, difficulty;
    int normal = 41;  // cleared Normal stages
};

// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x =
// 100 is clear of one starting at 100.
bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
bool Inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
           inner.yMax() <= outer.yMax() + 0.5f;
}
eng::Rect RectOf(eng::Component& c) { return c.gameObject().GetComponent<eng::RectTransform>()->ScreenRect(); }
// The part of a label's box its text covers, by its alignment's side (left or centred).
eng::Rect TextRect(eng::Label& l) {
    eng::Rect r = RectOf(l);
    const eng::Vec2 s = l.RenderedSize();
    const bool left = l.alignment == eng::TextAnchor::MiddleLeft || l.alignment == eng::TextAnchor::UpperLeft;
    // For a box at x = 100 that is 200 wide and a text 80 wide, a left-aligned text starts at 100
    // and a centred one at 200 - 40 = 160.
    return {left ? r.x : r.Center().x - s.x / 2, r.Center().y - s.y / 2, s.x, s.y};
}

class ChapterSelectorShot : public wgtest::RenderFixture, public ::testing::WithParamInterface<ShotCase> {
protected:
    ChapterSelectorShot() : RenderFixture(GetParam().w, GetParam().h) {}
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(LoadTablesNow());
        // The returned optional holds a value only when loading failed, so an empty one is the
        // good result.
        ASSERT_FALSE(LoadWaves(DataManager::Instance()).has_value());
        LocalizationManager::Instance().Init();
        ObjectPoolManager::Init();
        Account& a = Account::Instance();
        a.Init();
        ASSERT_TRUE(a.Data);
        // A deep copy of the progress, or null if there was none, so that TearDown can restore
        // either state.
        saved_ = a.Data->userStage ? std::make_unique<Server::UserStage>(*a.Data->userStage) : nullptr;
        a.Data->userStage = std::make_unique<Server::UserStage>();
        // Parentheses matter here: they give a list of that many entries, each 3, while braces
        // would give a list of just two numbers.
        a.Data->userStage->normalStageStars = std::vector<std::uint32_t>(GetParam().normal, 3);
        a.Data->userStage->eliteStageStars = std::vector<std::uint32_t>(9, 3);
        a.Data->userStage->epicStageStars = std::vector<std::uint32_t>(1, 3);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that stopped early, when the account may have no data
        // yet.
        if (Account::Instance().Data) Account::Instance().Data->userStage = std::move(saved_);
        eng::EventSystem::Reset();
        ObjectPoolManager::ClearPool();
    }
    std::unique_ptr<Server::UserStage> saved_;
};

TEST_P(ChapterSelectorShot, EntriesAndLocksFitTheirPlaces) {
    const ShotCase c = GetParam();
    eng::GameObject* screen = ObjectPoolManager::Take("UI/Prefabs/", "UIChapterSelector");
    ASSERT_NE(screen, nullptr);
    auto* s = screen->GetComponent<UIChapterSelector>();
    ASSERT_NE(s, nullptr);
    // In difficulty order, so difficulty - 1 is the index here and in the names used for the
    // picture.
    eng::Toggle* toggles[] = {s->normalToggle.Get(), s->eliteToggle.Get(), s->epicToggle.Get()};
    ASSERT_TRUE(toggles[c.difficulty - 1]);
    toggles[c.difficulty - 1]->SetIsOn(true);
    // A locked toggle can be switched on without changing the list, so the selection itself is
    // confirmed before anything is measured.
    ASSERT_EQ(s->SelectedDifficulty(), c.difficulty);
    for (int i = 0; i < 12; ++i) host.Frame();  // the toggle animations run out

    const eng::Rect window = RectOf(*screen->transform().Find("Window")->gameObject().GetComponent<eng::RectTransform>());
    EXPECT_GE(window.x, 0);
    EXPECT_LE(window.xMax(), static_cast<float>(c.w));
    const eng::Rect list = RectOf(*screen->transform().Find("Window/List")->gameObject().GetComponent<eng::RectTransform>());
    for (eng::Toggle* t : toggles) {
        eng::Transform* lock = t->transform().Find("Lock");
        // An open difficulty shows no lock note. With 41 cleared Normal stages there is none to
        // measure; the run with 5 shows both Elite's and Epic's.
        if (!lock || !lock->gameObject().ActiveSelf()) continue;
        auto* l = lock->gameObject().GetComponent<eng::Label>();
        EXPECT_TRUE(Inside(TextRect(*l), window)) << t->gameObject().Name();
        EXPECT_FALSE(Overlap(TextRect(*l), list)) << t->gameObject().Name();
    }

    int entries = 0;
    eng::Transform& box = s->container->transform();
    for (size_t i = 0; i < box.ChildCount(); ++i) {
        auto* item = box.GetChild(i)->gameObject().GetComponent<UIChapterSelectItem>();
        // The container also has children that are not entries, its first child among them.
        if (!item || !item->gameObject().ActiveSelf()) continue;
        ++entries;
        const eng::Rect entry = RectOf(*item);
        // An entry cut by the list's edge is skipped too, because its texts are judged only when
        // the whole entry is visible.
        if (!Inside(entry, list)) continue;  // scrolled out of sight
        std::vector<eng::Rect> texts;
        for (auto* l : {item->stageNum.Get(), item->stageName.Get(), item->stageInfo.Get(), item->stageCost.Get()}) {
            ASSERT_NE(l, nullptr);
            EXPECT_LE(l->RenderedSize().x, RectOf(*l).w + 0.5f) << l->text();
            texts.push_back(TextRect(*l));
            EXPECT_TRUE(Inside(texts.back(), entry)) << l->text();
            // The text's own extent is compared with the whole button, so a label's box may reach
            // under the button as long as its words do not.
            EXPECT_FALSE(Overlap(texts.back(), RectOf(*item->stageStart))) << l->text();
        }
        // Starting b after a tests each pair once: four texts make six pairs. The indices in a
        // failure follow the order number, name, info, cost.
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) EXPECT_FALSE(Overlap(texts[a], texts[b])) << a << " " << b;
    }
    EXPECT_GT(entries, 0);

    const char* names[] = {"normal", "elite", "epic"};
    std::filesystem::create_directories(WG_BINARY_DIR "/screens");
    // The run with 5 cleared stages has the same size and difficulty as one with 41, and without
    // the suffix one picture would overwrite the other. Elite opens at 13, hence the limit.
    const std::string file = std::string(WG_BINARY_DIR "/screens/chapters-") + names[c.difficulty - 1] + "-" +
                             std::to_string(c.w) + "x" + std::to_string(c.h) + (c.normal < 13 ? "-locked" : "") + ".png";
    EXPECT_TRUE(host.SaveScreenshot(file));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ChapterSelectorShot,
                         ::testing::Values(ShotCase{1920, 1080, 1}, ShotCase{1920, 1080, 2}, ShotCase{1920, 1080, 3},
                                           ShotCase{2400, 1080, 1}, ShotCase{2400, 1080, 2}, ShotCase{2400, 1080, 3}, ShotCase{1920, 1080, 1, 5}));

} // namespace
