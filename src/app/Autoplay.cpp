#include "app/Autoplay.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>

#include "account/Account.h"
#include "app/Scenes.h"
#include "app/ScreenTap.h"
#include "battle/GameMaster.h"
#include "battle/StageProgress.h"
#include "battle/Store.h"
#include "battle/TutorialManager.h"
#include "camera/Tiling.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Toggle.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/DesktopAdScreen.h"
#include "ui/UIBattleResult.h"
#include "ui/UIChapterSelector.h"
#include "ui/UIDialog.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipInformation.h"
#include "ui/UIPowerWheel.h"
#include "ui/UIStarUpgrade.h"
#include "waves/EnemySpawner.h"

namespace wg {

namespace {

constexpr int kResultFrames = 90;   // the result screen stays this long before Continue is tapped
constexpr int kRetryFrames = 60;    // a refused start is tried again this much later
constexpr int kSettleFrames = 30;   // the hero row stands this long before the first tap
constexpr int kAdPatienceFrames = 600;  // an ad that has not loaded by then is given up

struct AutoplayState {
    bool enabled = false;
    AutoplaySetup setup;
    eng::Json battles = eng::Json::array();
    std::int64_t goldSpent = 0;  // on upgrades between battles
    eng::Json actions = eng::Json::object();  // taps by kind of action
    std::vector<std::string> missing;         // controls looked for and not found, in order
    std::vector<long> rssAfter;  // resident memory (KiB) after each battle's exit
    std::chrono::steady_clock::time_point wallStart{};
    double wallEnd = 0;
};

AutoplayState& State() {
    static AutoplayState s;
    return s;
}

const char* KindName(Common::REWARD_TYPE t) {
    switch (t) {
        case Common::REWARD_TYPE::REWARD_TYPE_DIAMOND: return "gems";
        case Common::REWARD_TYPE::REWARD_TYPE_GOLD: return "gold";
        case Common::REWARD_TYPE::REWARD_TYPE_MERCURY: return "runes";
        case Common::REWARD_TYPE::REWARD_TYPE_AVATAR: return "exp";
        default: return nullptr;
    }
}

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int LivePooled() {
    int n = 0;
    for (const auto* set : {&ObjectPoolManager::roleGameObjPool, &ObjectPoolManager::gameObjPool})
        for (const auto& [name, pool] : *set)
            for (const auto& ref : pool.allObject)
                if (ref.Get()) ++n;
    return n;
}

// ---- the controls autoplay taps ------------------------------------------------------------------

constexpr const char* kPatchNotesClose = "UIPatchNotes/Window/Close";
constexpr const char* kTutorialOk = "UITutoStep/Window/Ok";
constexpr const char* kDialogOk = "UIDialog/Window/Ok";
constexpr const char* kDialogCancel = "UIDialog/Window/Cancel";
constexpr const char* kTrophySlot = "UIPrepare/UITrophies/Slot";  // + the slot's number
constexpr const char* kTrophyOk = "UIEquipInformation/Window/Ok";
constexpr const char* kTrophyCancel = "UIEquipInformation/Window/Cancel";
constexpr const char* kPromote = "UIPrepare/UITrophies/Promote";
constexpr const char* kStars = "UIPrepare/HeroPanel/Stars";
constexpr const char* kStarPromote = "UIStarUpgrade/Window/Promote";
constexpr const char* kStarClose = "UIStarUpgrade/Window/Close";
constexpr const char* kCoinAdd = "UICurrency/Bar/Coin/Add";
constexpr const char* kStore = "UIStore";
constexpr const char* kStoreOffer = "UIStore/Window/Offers/Offer";  // + the offer's number + "/Buy"
constexpr const char* kStoreClose = "UIStore/Window/Close";
constexpr const char* kChapters = "UIPrepare/StageBar/Chapters";
constexpr const char* kChapterTab = "UIChapterSelector/Window/Tabs/";  // + Normal, Elite or Epic
constexpr const char* kChapterEntry = "UIChapterSelector/Window/List/Container/UIChapterSelectItem/Start";
constexpr const char* kChapterClose = "UIChapterSelector/Window/Close";
constexpr const char* kFight = "UIPrepare/StageBar/Start";
constexpr const char* kWheelReel = "UIPowerWheel/Window/Reel";  // + 1, 2 or 3
constexpr const char* kAds = "UIBattleResult/Window/Ads";
constexpr const char* kAdClose = "UIDesktopAd/Close";
constexpr const char* kContinue = "UIBattleResult/Window/Exit";

// The kinds of action counted in the summary, all present from the start.
constexpr const char* kActionKinds[] = {"patch_notes", "tutorial", "trophy", "promote", "star", "exchange",
                                        "bread", "stage", "fight", "wheel", "ad", "continue"};

constexpr int kLookFrames = 6;        // frames between two looks at the screen (and so between taps)
constexpr int kPatienceFrames = 300;  // a control shown but not usable this long counts as missing
constexpr int kOpenerTaps = 12;       // taps of one screen's opener between two battles, at most
constexpr int kBreadWaitFrames = 3600;  // without bread or the gems to buy it, Fight is tried again this much later


const char* DifficultyTab(int d) { return d == 3 ? "Epic" : d == 2 ? "Elite" : "Normal"; }

int ChapterOf(int stage) {
    const WaveGroup* g = DataManager::Instance().Waves().get(stage);
    return g ? g->Chapter : 0;
}

class AutoplayDriver : public eng::Component {
public:
    void Start() override {
        BattleScreens::resultShown = [this](BattleResult r) { OnResult(r); };
        firstChoicePending_ = State().setup.stage > 0;
    }

    void OnDestroy() override { BattleScreens::resultShown = nullptr; }

    void Update() override {
        GameMaster* gm = GameMaster::gm.Get();
        if (!gm) return;
        NoteSpending();
        if (gm->InBattle() && !inBattle_) OnBattleStarted();
        // The screen is looked at every few frames, as a person's eyes and finger go; the
        // counters below are in frames all the same.
        if (++frame_ % kLookFrames != 0) return;
        if (wait_ > 0) {
            wait_ -= kLookFrames;
            return;
        }
        // The tutorial's tips come between battles and in them, and stop the game until answered.
        if (AnswerTutorialTip()) return;
        if (pendingResult_) {
            OnResultScreen();
            return;
        }
        if (gm->InBattle()) {
            TakePowerWheelOffer();
            return;
        }
        BetweenBattles(*gm);
    }

private:
    enum class Try { Tapped, Wait, Missing };
    // What autoplay is in the middle of between battles, so that the screen that answers a tap
    // (a popup, a dialog) is taken for what it is.
    enum class Flow { None, Trophy, Star, Exchange, Stage, Fight };

    void Count(const char* kind) {
        eng::Json& n = State().actions[kind];
        n = n.get<int>() + 1;
    }

    void NoteMissing(const std::string& path, TapOutcome why) {
        AutoplayState& st = State();
        for (const auto& p : st.missing)
            if (p == path) return;
        st.missing.push_back(path);
        Debug::LogWarning("Autoplay: the control " + path + " cannot be tapped (" + TapOutcomeName(why) + ")");
    }

    // Taps the control at `path` (or `control`, reported by `path`). A control that is not there
    // is noted missing at once; one that is there but cannot be tapped yet is tried again on the
    // next frames, and noted missing when that lasts.
    Try TryTap(const std::string& path, eng::GameObject* control = nullptr) {
        const TapOutcome o = control ? TapControl(control) : TapControl(path);
        if (o == TapOutcome::Tapped) {
            stuck_.erase(path);
            return Try::Tapped;
        }
        if (o != TapOutcome::NotFound && (stuck_[path] += kLookFrames) < kPatienceFrames) return Try::Wait;
        stuck_.erase(path);
        NoteMissing(path, o);
        return Try::Missing;
    }

    bool Tappable(const char* path) { return CheckTap(FindControl(path)) == TapOutcome::Tapped; }

    // A tap that opens a screen (a slot's popup, the star screen, the store, the chapter
    // selector). One whose screen keeps not doing its part is given up until the next battle
    // rather than tapped for ever.
    Try OpenerTap(const std::string& path, eng::GameObject* control = nullptr) {
        if (openerTaps_[path] >= kOpenerTaps) {
            Debug::LogWarning("Autoplay: " + path + " was tapped " + std::to_string(kOpenerTaps) + " times since the last battle; it is left");
            return Try::Missing;
        }
        const Try t = TryTap(path, control);
        if (t == Try::Tapped) ++openerTaps_[path];
        return t;
    }

    // Nothing more can happen on the screen: the run ends with what it has.
    void Finish() {
        AutoplayState& st = State();
        st.wallEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - st.wallStart).count();
        eng::Application::Quit();
    }

    // ---- anywhere ----

    // A tutorial tip on screen is confirmed with its OK. While the tutorial waits for its first
    // tip on the opening preparation screen, nothing else is pressed: a player reads it first,
    // and Fight pressed before it shows would skip the tutorial's first step.
    bool AnswerTutorialTip() {
        eng::GameObject* ok = FindControl(kTutorialOk);
        if (!ok) {
            const TutorialManager* tutorial = eng::World::FindObjectOfType<TutorialManager>();
            return tutorial && tutorial->AwaitsFirstTip();
        }
        if (TryTap(kTutorialOk, ok) == Try::Tapped) Count("tutorial");
        return true;
    }

    // ---- in a battle ----

    // On the power wheel, the first reel that stopped is taken, as a player taps the first offer.
    void TakePowerWheelOffer() {
        UIPowerWheel* wheel = eng::World::FindObjectOfType<UIPowerWheel>();
        if (!wheel || wheel->Chosen() || !wheel->Filled()) return;
        bool spinning = false;
        for (int i = 1; i <= UIPowerWheel::kReels; ++i) {
            const std::string path = kWheelReel + std::to_string(i);
            const TapOutcome o = CheckTap(FindControl(path));
            spinning = spinning || o == TapOutcome::Disabled;  // a reel takes a tap once it stops
            if (o != TapOutcome::Tapped) continue;
            TryTap(path);
            Count("wheel");
            ++powerUpsTaken_;
            return;
        }
        if (spinning) return;
        // No reel can be tapped at all. The wheel holds the game still: without it the battle
        // cannot go on.
        if (TryTap(std::string(kWheelReel) + "1") == Try::Missing) Finish();
    }

    // ---- the result screen ----

    void OnResultScreen() {
        if (WatchAdToRespawn() || WatchAdToDouble()) return;
        if ((resultWait_ -= kLookFrames) > 0) return;
        const Try t = TryTap(kContinue);
        if (t == Try::Wait) return;
        if (t == Try::Missing) {
            Finish();
            return;
        }
        Count("continue");
        LeftBattle();
    }

    // While an ad is shown, taps its close button once the countdown has run; true while one is.
    bool CloseOpenAd() {
        if (!eng::World::FindObjectOfType<DesktopAdScreen>()) return false;
        eng::GameObject* close = FindControl(kAdClose);
        if (!close) {
            // The ad holds the game still: without its close nothing can go on.
            NoteMissing(kAdClose, TapOutcome::NotFound);
            Finish();
        } else if (close->ActiveInHierarchy()) {
            TryTap(kAdClose, close);
        }
        return true;
    }

    // After the first defeat of a battle the rewarded ad is watched, once, to bring the hero back:
    // the ad button is tapped as soon as its ad has loaded, and the ad closed when it allows.
    // True while this goes on.
    bool WatchAdToRespawn() {
        if (lastResult_ != BattleResult::Lose || respawnTried_) return false;
        if (CloseOpenAd()) return true;
        if (!eng::World::FindObjectOfType<UIBattleResult>()) {
            // The result screen went away: the reward brought the hero back.
            respawnTried_ = true;
            pendingResult_ = false;
            State().battles.erase(State().battles.size() - 1);  // the battle goes on; it is noted when it ends
            ++respawns_;
            return true;
        }
        eng::GameObject* ads = FindControl(kAds);
        if (!ads) {
            NoteMissing(kAds, TapOutcome::NotFound);
            respawnTried_ = true;
            return false;
        }
        if ((adWait_ += kLookFrames) > kAdPatienceFrames) {
            respawnTried_ = true;  // no ad came: the defeat stands
            return false;
        }
        // Until its ad has loaded the button takes no tap.
        if (!adPressed_ && CheckTap(ads) == TapOutcome::Tapped && TryTap(kAds, ads) == Try::Tapped) {
            adPressed_ = true;
            Count("ad");
        }
        return true;
    }

    // After a won battle the rewarded ad is watched, once, for the doubled loot: its reward leaves
    // the battle by itself, as Continue would. True while this goes on.
    bool WatchAdToDouble() {
        if (lastResult_ != BattleResult::Won || doubleTried_) return false;
        if (CloseOpenAd()) return true;
        if (adPressed_ && !eng::World::FindObjectOfType<UIBattleResult>()) {
            // The reward doubled the loot and left the battle.
            doubleTried_ = true;
            AutoplayState& st = State();
            if (!st.battles.empty()) {
                eng::Json& b = st.battles.back();
                for (auto& [kind, amount] : b["rewards"].items()) amount = amount.get<std::int64_t>() * 2;
                b["doubled"] = true;
            }
            LeftBattle();
            return true;
        }
        eng::GameObject* ads = FindControl(kAds);
        if (!ads) {
            NoteMissing(kAds, TapOutcome::NotFound);
            doubleTried_ = true;
            return false;
        }
        if ((adWait_ += kLookFrames) > kAdPatienceFrames) {
            doubleTried_ = true;  // no ad came: Continue
            return false;
        }
        if (!adPressed_ && CheckTap(ads) == TapOutcome::Tapped && TryTap(kAds, ads) == Try::Tapped) {
            adPressed_ = true;
            Count("ad");
        }
        return true;
    }

    // The battle is over and its loot credited: back to the preparation screen.
    void LeftBattle() {
        const bool won = lastResult_ == BattleResult::Won;
        defeatsInRow_ = won ? 0 : defeatsInRow_ + 1;
        if (battleDifficulty_ == 2 && battleAtFrontier_) {
            eliteDefeats_ = won ? 0 : eliteDefeats_ + 1;
            if (!won) eliteDefeatLevel_ = HeroLevel();
        }
        pendingResult_ = false;
        inBattle_ = false;
        upgradesBought_ = 0;
        killSub_.Reset();
        exited_ = true;
        settle_ = kSettleFrames;
    }

    // ---- between battles ----

    void BetweenBattles(GameMaster& gm) {
        if (FindControl(kPatchNotesClose)) {
            if (TryTap(kPatchNotesClose) == Try::Tapped) Count("patch_notes");
            return;
        }
        if (!gm.RowReady()) {
            settle_ = kSettleFrames;
            return;
        }
        if (exited_) {
            // The battle's removals are over and the row stands again; once the loot's collect
            // effects have flown, the pools and the scene are at rest.
            if (!eng::World::FindObjectsOfType<eng::ParticleEmitter>().empty()) return;
            exited_ = false;
            AutoplayState& st = State();
            if (!st.battles.empty()) {
                st.battles.back()["pooled_after"] = LivePooled();
                st.battles.back()["objects_after"] = eng::Engine::Get().ObjectCount();
                // The background grows tiles as far as the camera has gone; they are counted apart.
                st.battles.back()["background_tiles_after"] = eng::World::FindObjectsOfType<Tiling>().size();
                st.rssAfter.push_back(ResidentKiB());
            }
            if (st.setup.battles > 0 && static_cast<int>(st.battles.size()) >= st.setup.battles) {
                Finish();
                return;
            }
        }
        if ((settle_ -= kLookFrames) > 0) return;
        if (gm.upgrades.Busy()) return;
        if (AnswerOpenScreen()) return;
        ChooseNextAction(gm);
    }

    // A screen that autoplay opened (or that opened by itself) is answered.
    bool AnswerOpenScreen() {
        if (UIDialog::Open()) {
            // The question that follows a tap: the bread after Fight, the exchange after an offer.
            const Flow asked = flow_;
            const Account& account = Account::Instance();
            if (asked == Flow::Fight && account.Data && account.Data->gem < GameMaster::kBreadGemPrice + GemsToKeep()) {
                // Bread comes back by itself; gems are kept for the next promotion. So no, unless
                // gems are left over, and Fight again once some bread has come back.
                if (TryTap(kDialogCancel) != Try::Wait) {
                    flow_ = Flow::None;
                    wait_ = kBreadWaitFrames;
                }
                return true;
            }
            if (TryTap(kDialogOk) == Try::Tapped) {
                if (asked == Flow::Fight) Count("bread");
                if (asked == Flow::Exchange) {
                    Count("exchange");
                    offerTapped_ = false;
                    flow_ = Flow::None;
                }
            }
            return true;
        }
        if (eng::World::FindObjectOfType<UIEquipInformation>()) {
            const bool buy = flow_ == Flow::Trophy && Tappable(kTrophyOk);
            const Try t = TryTap(buy ? kTrophyOk : kTrophyCancel);
            if (t == Try::Tapped && buy) {
                Count("trophy");
                ++upgradesBought_;
            }
            if (t != Try::Wait) flow_ = Flow::None;
            if (t == Try::Missing) blocked_.insert(kTrophySlot);
            return true;
        }
        if (eng::World::FindObjectOfType<UIStarUpgrade>()) {
            // Stars are raised while the runes pay for them; then the screen is closed.
            const bool more = flow_ == Flow::Star && Tappable(kStarPromote);
            const Try t = TryTap(more ? kStarPromote : kStarClose);
            if (t == Try::Tapped && more) {
                Count("star");
                ++upgradesBought_;
            }
            if (t == Try::Missing || (t == Try::Tapped && !more)) flow_ = Flow::None;
            if (t == Try::Missing) blocked_.insert(kStars);
            return true;
        }
        if (UIChapterSelector* selector = eng::World::FindObjectOfType<UIChapterSelector>()) {
            ChooseChapter(*selector);
            return true;
        }
        if (eng::GameObject* store = FindControl(kStore); store && store->ActiveInHierarchy()) {
            if (flow_ == Flow::Exchange && !offerTapped_) {
                const std::string offer = kStoreOffer + std::to_string(offer_) + "/Buy";
                const Try t = TryTap(offer);
                if (t == Try::Tapped) {
                    offerTapped_ = true;
                    offerWait_ = kPatienceFrames;
                } else if (t == Try::Missing) {
                    flow_ = Flow::None;
                    blocked_.insert(kCoinAdd);
                }
                return true;
            }
            // The exchange's question comes after the offer's tap; without it (too few gems) the
            // store is closed after a while.
            if (flow_ == Flow::Exchange && (offerWait_ -= kLookFrames) > 0) return true;
            if (TryTap(kStoreClose) != Try::Wait) flow_ = Flow::None;
            offerTapped_ = false;
            return true;
        }
        return false;
    }

    // In the chapter selector: the difficulty's tab, then the wanted chapter's start.
    void ChooseChapter(UIChapterSelector& selector) {
        if (flow_ != Flow::Stage) {
            if (TryTap(kChapterClose) == Try::Missing) blocked_.insert(kChapters);
            return;
        }
        const eng::Ref<eng::Toggle>* tabs[] = {&selector.normalToggle, &selector.eliteToggle, &selector.epicToggle};
        const int d = std::clamp(wanted_.difficulty, 1, 3);
        eng::Toggle* tab = tabs[d - 1]->Get();
        const std::string tabPath = kChapterTab + std::string(DifficultyTab(d));
        if (!tab || !tab->isOn()) {
            if (TryTap(tabPath, tab ? &tab->gameObject() : nullptr) == Try::Missing) GiveUpChapter(selector);
            return;
        }
        // The entries read "Chapter <n>"; the wanted one is tapped.
        eng::GameObject* start = nullptr;
        if (eng::GameObject* c = selector.container.Get())
            for (eng::Transform* child : c->transform().Children()) {
                const auto* item = child->gameObject().GetComponent<UIChapterSelectItem>();
                if (!item || !child->gameObject().ActiveInHierarchy() || !item->stageStart) continue;
                const bool match = exactStage_ ? item->stageID == wanted_.id : ChapterOf(item->stageID) == ChapterOf(wanted_.id);
                if (match) {
                    start = &item->stageStart->gameObject();
                    break;
                }
            }
        const std::string entry = std::string(kChapterEntry) + " (stage " + std::to_string(wanted_.id) + ")";
        if (!start) {
            NoteMissing(entry, TapOutcome::NotFound);
            GiveUpChapter(selector);
            return;
        }
        const Try t = TryTap(entry, start);
        if (t == Try::Tapped) {
            Count("stage");
            flow_ = Flow::None;
        } else if (t == Try::Missing) {
            GiveUpChapter(selector);
        }
    }

    void GiveUpChapter(UIChapterSelector&) {
        blocked_.insert(kChapters);
        flow_ = Flow::None;
    }

    // The gems the controlled hero's next promotion costs (0 at full quality).
    static std::int64_t GemsToKeep() {
        const GameMaster* gm = GameMaster::gm.Get();
        const Hero* hero = gm ? gm->ControlledHero() : nullptr;
        if (!hero || !hero->HeroData || hero->isFullQuality()) return 0;
        return HeroUpgrades::PromoteCost(hero->HeroData->rank);
    }

    // Whether the gems fall short of the controlled hero's next promotion.
    static bool PromotionWantsGems() {
        const GameMaster* gm = GameMaster::gm.Get();
        const Hero* hero = gm ? gm->ControlledHero() : nullptr;
        const Account& account = Account::Instance();
        if (!hero || !hero->HeroData || !account.Data || hero->isFullQuality()) return false;
        return account.Data->gem < HeroUpgrades::PromoteCost(hero->HeroData->rank);
    }

    static int HeroLevel() {
        const GameMaster* gm = GameMaster::gm.Get();
        const Hero* hero = gm ? gm->ControlledHero() : nullptr;
        return hero && hero->HeroData ? hero->HeroData->level : 0;
    }

    // A stage of the chapter `back` chapters before the one of `stage` (its chapter selector
    // entry), or of the first chapter; 0 when `stage` is in the first chapter already.
    static int EarlierChapterStage(int stage, int back) {
        const int c = ChapterOf(stage);
        if (c <= 1) return 0;
        const int want = std::max(1, c - back);
        for (const auto& [id, g] : DataManager::Instance().Waves())
            if (g.Chapter == want) return id;
        return 0;
    }

    // The stage autoplay wants next. As a player would: the first unplayed stage of the lowest
    // difficulty not yet finished (Elite and Epic as their tabs open), or else the last Normal
    // stage again; but
    // - while the gems fall short of the hero's next promotion, Elite, where the gems are, comes
    //   first: its newest chapter, or after two defeats there in a row the Elite chapter before it
    //   (the newest one is tried again once the hero has grown three levels);
    // - after two defeats in a row the chapter before the chosen one is played again, for the
    //   experience, gold and runes that get the hero past it, and one chapter further back for
    //   the next defeat; Elite or Epic that keeps beating the hero gives way to Normal after the
    //   third.
    StageChoice WantedStage() const {
        const Account& account = Account::Instance();
        const auto* p = account.Data ? account.Data->userStage.get() : nullptr;
        const WaveTable& waves = DataManager::Instance().Waves();
        const int normal = StageProgress::Cleared(p, 1);
        StageChoice choice{StageProgress::ExistingAtOrBelow(StageProgress::Frontier(p, 1), 1, waves), 1};
        for (int d = 1; d <= 3; ++d) {
            if ((d == 2 && normal <= UIChapterSelector::kEliteAfter) || (d == 3 && normal <= UIChapterSelector::kEpicAfter)) break;
            const int f = StageProgress::Frontier(p, d);
            if (waves.get(f)) {
                choice = {f, d};
                break;
            }
        }
        const int eliteFrontier = StageProgress::Frontier(p, 2);
        if (choice.difficulty == 1 && normal > UIChapterSelector::kEliteAfter && waves.get(eliteFrontier) && PromotionWantsGems()) {
            const bool newestTooHard = eliteDefeats_ >= 2 && HeroLevel() < eliteDefeatLevel_ + 3;
            if (!newestTooHard) choice = {eliteFrontier, 2};
            else if (const int before = EarlierChapterStage(eliteFrontier, 1)) choice = {before, 2};
        }
        if (defeatsInRow_ >= 2) {
            int back = defeatsInRow_ - 1;
            if (choice.difficulty != 1 && defeatsInRow_ >= 3) {
                // Elite (or Epic) keeps beating the hero, even a chapter back: Normal, whose bosses drop
                // the runes for stars.
                choice = {StageProgress::ExistingAtOrBelow(StageProgress::Frontier(p, 1), 1, waves), 1};
                back = defeatsInRow_ - 3;
            }
            // The chapter selector shows the newest three chapters without scrolling.
            if (const int before = EarlierChapterStage(choice.id, std::min(back, 2)); before && back > 0) choice.id = before;
        }
        return choice;
    }

    // Between battles on the preparation screen: spend, choose the stage, fight.
    void ChooseNextAction(GameMaster& gm) {
        const Hero* hero = gm.ControlledHero();
        const Account& account = Account::Instance();
        if (hero && hero->HeroData && account.Data) {
            const Common::Hero& h = *hero->HeroData;
            // A trophy slot that shows its "+" (the level and the coins allow it).
            if (!blocked_.count(kTrophySlot))
                for (int i = 0; i < Hero::kSlots; ++i) {
                    const std::string path = kTrophySlot + std::to_string(i);
                    eng::GameObject* slot = FindControl(path);
                    const UIEquip* e = slot ? slot->GetComponent<UIEquip>() : nullptr;
                    if (!e || !e->plus || !e->plus->gameObject().ActiveInHierarchy()) continue;
                    const Try t = OpenerTap(path, slot);
                    if (t == Try::Tapped) flow_ = Flow::Trophy;
                    if (t == Try::Missing) blocked_.insert(kTrophySlot);
                    return;
                }
            // The promote button, usable once the trophies are complete and the gems suffice.
            if (!blocked_.count(kPromote) && Tappable(kPromote)) {
                if (TryTap(kPromote) == Try::Tapped) {
                    Count("promote");
                    ++upgradesBought_;
                }
                return;
            }
            // The star screen, when the runes pay for the next star.
            if (!blocked_.count(kStars) && h.stars < HeroUpgrades::kMaxStars && account.Data->rune >= HeroUpgrades::StarCost(h.stars)) {
                const Try t = OpenerTap(kStars);
                if (t == Try::Tapped) flow_ = Flow::Star;
                if (t == Try::Missing) blocked_.insert(kStars);
                if (t != Try::Missing) return;
            }
            // Gems the promotion does not need buy the gold a trophy lacks.
            if (const int offer = OfferThatHelps(*hero); offer >= 0 && !blocked_.count(kCoinAdd)) {
                const Try t = OpenerTap(kCoinAdd);
                if (t == Try::Tapped) {
                    flow_ = Flow::Exchange;
                    offer_ = offer;
                    offerTapped_ = false;
                }
                if (t == Try::Missing) blocked_.insert(kCoinAdd);
                if (t != Try::Missing) return;
            }
        }
        // The stage: the preparation screen names the one the next battle plays; another is
        // chosen in the chapter selector.
        if (!blocked_.count(kChapters)) {
            AutoplayState& st = State();
            const bool requested = firstChoicePending_ && st.battles.empty();
            const StageChoice want = requested ? StageChoice{st.setup.stage, st.setup.difficulty} : WantedStage();
            // What the stage line shows: the spawner's stage for the next battle.
            const EnemySpawner* spawner = gm.enemySpawner.Get();
            const bool offered = spawner && spawner->currentDifficulty == want.difficulty &&
                                 ChapterOf(spawner->currentLevelID) == ChapterOf(want.id);
            if (want.id > 0 && (requested || !offered)) {
                const Try t = OpenerTap(kChapters);
                if (t == Try::Tapped) {
                    flow_ = Flow::Stage;
                    wanted_ = want;
                    exactStage_ = requested;
                    firstChoicePending_ = false;
                }
                if (t == Try::Missing) blocked_.insert(kChapters);
                if (t != Try::Missing) return;
            }
        }
        const Try t = TryTap(kFight);
        if (t == Try::Missing) {
            Finish();
            return;
        }
        if (t == Try::Tapped) {
            Count("fight");
            flow_ = Flow::Fight;
            // A refused start (bread short: its question follows) is tried again a little later.
            wait_ = kRetryFrames;
        }
    }

    // The gold offer (its button's number) that pays the cheapest trophy the hero's level allows
    // but the coins do not, from gems beyond the next promotion and a bread purchase; -1 for none.
    static int OfferThatHelps(const Hero& hero) {
        const Account& account = Account::Instance();
        const Common::Hero& h = *hero.HeroData;
        const GearTable& gears = DataManager::Instance().Gears();
        std::int64_t lacking = -1;
        for (int slot = 0; slot < Hero::kSlots; ++slot) {
            if (hero.ItemAt(slot)) continue;
            const GearData* gear = gears.get(hero.ExpectEquip(slot));
            if (!gear || h.level < gear->LevelRequirement || account.Data->money >= gear->BuyPrice) continue;
            const std::int64_t need = gear->BuyPrice - account.Data->money;
            if (lacking < 0 || need < lacking) lacking = need;
        }
        if (lacking < 0) return -1;
        // Gold is never worth a promotion's gems: only what the next two promotions leave is spent.
        const std::int64_t reserve = hero.isFullQuality() ? 0 : HeroUpgrades::PromoteCost(h.rank) + HeroUpgrades::PromoteCost(h.rank + 1);
        // The store's offers, in the order of its buttons, as their prices read on screen.
        for (int k = 0; k < static_cast<int>(Store::kOffers.size()); ++k) {
            const ExchangeOffer& o = Store::kOffers[static_cast<size_t>(k)];
            if (Store::IsGold(o.id) && o.amount >= lacking && account.Data->gem - o.cost >= reserve) return k;
        }
        return -1;
    }

    // The gold that left the account between battles went to upgrades.
    void NoteSpending() {
        const Account& account = Account::Instance();
        if (!account.Data) return;
        const std::int64_t money = account.Data->money;
        if (lastMoney_ >= 0 && money < lastMoney_) State().goldSpent += lastMoney_ - money;
        lastMoney_ = money;
    }

    void OnBattleStarted() {
        inBattle_ = true;
        wait_ = 0;  // a retry of Fight is over
        flow_ = Flow::None;
        blocked_.clear();
        stuck_.clear();
        openerTaps_.clear();
        firstChoicePending_ = false;
        kills_ = 0;
        powerUpsTaken_ = 0;
        respawns_ = 0;
        respawnTried_ = false;
        doubleTried_ = false;
        {
            const Account& account = Account::Instance();
            const auto* p = account.Data ? account.Data->userStage.get() : nullptr;
            battleDifficulty_ = GameMaster::gm->BattleDifficulty();
            const int stage = GameMaster::gm->BattleStage();
            battleAtFrontier_ = ChapterOf(stage) == ChapterOf(StageProgress::Frontier(p, battleDifficulty_));
        }
        startTime_ = eng::Time::time();
        killSub_ = GameMaster::gm->onKillRoleToggle.Subscribe([this](Role& r) {
            if (r.Side == RoleSide::Enemy) ++kills_;
        });
    }
    void OnResult(BattleResult r) {
        lastResult_ = r;
        adWait_ = 0;
        adPressed_ = false;
        GameMaster* gm = GameMaster::gm.Get();
        eng::Json b = eng::Json::object();
        b["stage"] = gm ? gm->BattleStage() : 0;
        const int d = gm ? gm->BattleDifficulty() : 1;
        b["difficulty"] = d == 3 ? "epic" : d == 2 ? "elite" : "normal";
        b["result"] = r == BattleResult::Won ? "won" : "lost";
        b["game_seconds"] = std::round((eng::Time::time() - startTime_) * 100) / 100;
        b["kills"] = kills_;
        b["power_ups"] = powerUpsTaken_;
        b["respawns"] = respawns_;
        b["upgrades_before"] = upgradesBought_;
        const EnemySpawner* s = gm ? gm->enemySpawner.Get() : nullptr;
        b["last_stage"] = s ? s->currentLevelID : 0;
        eng::Json rewards = eng::Json::object();
        for (const auto& [type, amount] : GameMaster::BattleRewards)
            if (const char* name = KindName(type)) rewards[name] = amount;
        b["rewards"] = std::move(rewards);
        // The account as the battle ends, before its loot is credited: what the upgrades left.
        b["account"] = AccountSummary();
        State().battles.push_back(std::move(b));
        pendingResult_ = true;
        resultWait_ = kResultFrames;
    }

    Subscription killSub_;
    int kills_ = 0;
    int powerUpsTaken_ = 0;
    int upgradesBought_ = 0;  // before the battle that follows
    int respawns_ = 0;
    bool respawnTried_ = false, doubleTried_ = false, adPressed_ = false;
    int defeatsInRow_ = 0;        // battles lost one after the other
    int battleDifficulty_ = 1;    // of the battle under way
    bool battleAtFrontier_ = false;  // it plays the chapter of its difficulty's newest stage
    int eliteDefeats_ = 0;        // battles lost in a row in the newest Elite chapter
    int eliteDefeatLevel_ = 0;    // the hero's level at the last of them
    int adWait_ = 0;
    BattleResult lastResult_ = BattleResult::Won;
    std::int64_t lastMoney_ = -1;
    float startTime_ = 0;
    bool pendingResult_ = false;
    int resultWait_ = 0;
    bool exited_ = false;
    bool inBattle_ = false;
    int settle_ = kSettleFrames;
    int wait_ = 0;  // frames before the next tap
    int frame_ = 0;

    Flow flow_ = Flow::None;
    std::set<std::string> blocked_;        // actions given up until the next battle (by their control)
    std::map<std::string, int> stuck_;     // frames a shown control has refused its tap
    bool firstChoicePending_ = false;      // the --stage of the first battle is still to be chosen
    StageChoice wanted_;                   // the stage the chapter selector is opened for ...
    bool exactStage_ = false;              // ... its entry exactly, or just its chapter
    int offer_ = 0;                        // the store offer being bought
    bool offerTapped_ = false;
    int offerWait_ = 0;
    std::map<std::string, int> openerTaps_;  // since the last battle
};

} // namespace

void EnableAutoplay(const AutoplaySetup& setup) {
    AutoplayState& st = State();
    st.enabled = true;
    st.setup = setup;
    st.battles = eng::Json::array();
    st.rssAfter.clear();
    st.goldSpent = 0;
    st.actions = eng::Json::object();
    for (const char* kind : kActionKinds) st.actions[kind] = 0;
    st.missing.clear();
    st.wallStart = std::chrono::steady_clock::now();
    SetMainSceneOptions(true, [](GameMaster& gm) { gm.gameObject().AddComponent<AutoplayDriver>(); });
}

bool AutoplayEnabled() { return State().enabled; }

eng::Json AutoplayBattles() { return State().battles; }

std::int64_t AutoplayGoldSpent() { return State().goldSpent; }

eng::Json AutoplayActions() { return State().actions; }

eng::Json AutoplayMissingControls() { return State().missing; }

eng::Json AccountSummary() {
    const Account& a = Account::Instance();
    if (!a.IsLoaded() || !a.Data) return nullptr;
    const Server::User& u = *a.Data;
    eng::Json out = eng::Json::object();
    out["gold"] = u.money;
    out["gems"] = u.gem;
    out["runes"] = u.rune;
    out["bread"] = u.vitality ? u.vitality->current : 0;
    eng::Json heroes = eng::Json::array();
    if (u.heroes)
        for (const auto& h : *u.heroes)
            if (h)
                heroes.push_back({{"tid", h->tid}, {"level", h->level}, {"rank", h->rank}, {"stars", h->stars}, {"exp", h->exp},
                                  {"items", h->items ? h->items->size() : 0}});
    out["heroes"] = std::move(heroes);
    const auto* p = u.userStage.get();
    out["progress"] = {{"normal", StageProgress::Cleared(p, 1)}, {"elite", StageProgress::Cleared(p, 2)},
                       {"epic", StageProgress::Cleared(p, 3)}};
    return out;
}

eng::Json AutoplayWallFigures() {
    const AutoplayState& st = State();
    eng::Json out = eng::Json::object();
    if (!st.enabled) return out;
    const double wall = st.wallEnd > 0 ? st.wallEnd
                                       : std::chrono::duration<double>(std::chrono::steady_clock::now() - st.wallStart).count();
    out["wall_seconds"] = std::round(wall * 100) / 100;
    out["wall_battles_per_minute"] = wall > 0 ? std::round(static_cast<double>(st.battles.size()) * 60 / wall * 100) / 100 : 0;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    out["wall_peak_rss_kb"] = ru.ru_maxrss;
    out["wall_rss_kb_after_each_battle"] = st.rssAfter;
    return out;
}

} // namespace wg
