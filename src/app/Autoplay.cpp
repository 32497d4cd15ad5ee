#include "app/Autoplay.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>

#include "account/Account.h"
#include "app/Scenes.h"
#include "battle/GameMaster.h"
#include "ui/UIDialog.h"
#include "battle/StageProgress.h"
#include "camera/Tiling.h"
#include "combat/Role.h"
#include "data/DataManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/UIBattleResult.h"
#include "ui/DesktopAdScreen.h"
#include "ui/RewardedAdButton.h"
#include "ui/UIPatchNotes.h"
#include "ui/UIPowerWheel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ParticleEmitter.h"
#include "ui/UIPrepare.h"
#include "waves/EnemySpawner.h"

namespace wg {

namespace {

constexpr int kResultFrames = 90;   // the result screen stays this long before its exit is taken
constexpr int kRetryFrames = 60;    // a refused start is tried again this much later
constexpr int kSettleFrames = 30;   // the hero row stands this long before start is pressed
constexpr int kAdPatienceFrames = 600;  // an ad that has not loaded by then is given up

struct AutoplayState {
    bool enabled = false;
    AutoplaySetup setup;
    eng::Json battles = eng::Json::array();
    std::int64_t goldSpent = 0;  // on upgrades between battles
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

// Raises the clicks of the button at `path` under `root`; false when there is no such button.
bool Press(eng::GameObject* root, const char* path) {
    eng::Transform* t = root ? root->transform().Find(path) : nullptr;
    eng::Button* b = t ? t->gameObject().GetComponent<eng::Button>() : nullptr;
    if (!b || !b->interactable) return false;
    b->onClick.Invoke();
    return true;
}

class AutoplayDriver : public eng::Component {
public:
    void Start() override {
        // Questions are asked through the dialog, and the dialog's OK is pressed.
        previousConfirm_ = BattleScreens::confirm;
        BattleScreens::confirm = [](const std::string& text, std::function<void()> onOk) {
            UIDialog* d = UIDialog::Show(text, std::move(onOk), nullptr, true);
            if (eng::Button* ok = d ? d->btnOk.Get() : nullptr) ok->onClick.Invoke();
        };
        BattleScreens::resultShown = [this](BattleResult r) { OnResult(r); };
    }

    void OnDestroy() override {
        BattleScreens::confirm = previousConfirm_;
        BattleScreens::resultShown = nullptr;
    }

    void Update() override {
        GameMaster* gm = GameMaster::gm.Get();
        if (!gm) return;
        // The scene is searched only where the thing looked for can be: the wheel in a battle,
        // the patch notes between battles.
        if (gm->InBattle() && !pendingResult_) PickPowerUp();
        if (pendingResult_) {
            if (WatchAdToRespawn()) return;
            if (--resultWait_ > 0) return;
            TakeExit();
            return;
        }
        if (gm->InBattle()) return;
        for (UIPatchNotes* notes : eng::World::FindObjectsOfType<UIPatchNotes>()) notes->Close();
        if (!gm->RowReady()) {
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
                st.wallEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - st.wallStart).count();
                eng::Application::Quit();
                return;
            }
        }
        if (--settle_ > 0) return;
        if (gm->upgrades.Busy()) return;
        SettleSpending();
        if (Upgrade(*gm)) return;
        if (!Begin(*gm)) settle_ = kRetryFrames;
    }

private:
    // After the first defeat of a battle the rewarded ad is watched, once, to bring the hero back:
    // the ad button is pressed as soon as its ad has loaded, and the ad closed when it allows.
    // True while this goes on.
    bool WatchAdToRespawn() {
        if (lastResult_ != BattleResult::Lose || respawnTried_) return false;
        for (DesktopAdScreen* ad : eng::World::FindObjectsOfType<DesktopAdScreen>()) {
            ad->Close();
            return true;
        }
        UIBattleResult* screen = eng::World::FindObjectOfType<UIBattleResult>();
        if (!screen) {
            // The result screen went away: the reward brought the hero back.
            respawnTried_ = true;
            pendingResult_ = false;
            State().battles.erase(State().battles.size() - 1);  // the battle goes on; it is noted when it ends
            ++respawns_;
            return true;
        }
        RewardedAdButton* button = screen->adsButton ? screen->adsButton->GetComponent<RewardedAdButton>() : nullptr;
        if (!button || ++adWait_ > kAdPatienceFrames) {
            respawnTried_ = true;  // no ad came: the defeat stands
            return false;
        }
        if (button->Interactable() && !adPressed_) {
            adPressed_ = true;
            button->UserChoseToWatchAd();
        }
        return true;
    }

    // On the power wheel, the first reel that stopped is taken, as a player taps the first offer.
    void PickPowerUp() {
        for (UIPowerWheel* wheel : eng::World::FindObjectsOfType<UIPowerWheel>()) {
            if (wheel->Chosen() || !wheel->Filled()) continue;
            for (int i = 0; i < UIPowerWheel::kReels; ++i)
                if (eng::Button* b = wheel->powerButton[static_cast<std::size_t>(i)].Get(); b && b->interactable) {
                    wheel->ChoosePowerUp(i + 1);
                    ++powerUpsTaken_;
                    break;
                }
        }
    }

    // Between battles the loot is spent as a player would: the next trophy the gold pays for, a
    // promotion once the trophies are complete, a star the runes pay for. True while one runs.
    // The gold an upgrade took, once it is over.
    void SettleSpending() {
        const Account& account = Account::Instance();
        if (goldBefore_ >= 0 && account.Data) State().goldSpent += goldBefore_ - account.Data->money;
        goldBefore_ = -1;
    }

    bool Upgrade(GameMaster& gm) {
        Account& account = Account::Instance();
        goldBefore_ = account.Data ? account.Data->money : -1;
        const Role* unit = gm.PlayerRole.Get();
        std::shared_ptr<Hero> hero = unit ? gm.upgrades.FindHero(unit->ID()) : nullptr;
        if (!hero || !hero->HeroData || !account.Data) return false;
        const Common::Hero& h = *hero->HeroData;
        const GearTable& gears = DataManager::Instance().Gears();
        for (int slot = 0; slot < 6; ++slot) {
            if (hero->ItemAt(slot)) continue;
            const GearData* gear = gears.get(hero->ExpectEquip(slot));
            if (gear && h.level >= gear->LevelRequirement && account.Data->money >= gear->BuyPrice) {
                gm.BuyTrophy(hero, slot, {});
                ++upgradesBought_;
                return true;
            }
        }
        if (!hero->isFullQuality() && HeroUpgrades::HasRequiredTrophies(*hero) &&
            account.Data->gem >= HeroUpgrades::PromoteCost(h.rank)) {
            gm.PromoteHero(hero, {});
            ++upgradesBought_;
            return true;
        }
        if (h.stars < HeroUpgrades::kMaxStars && account.Data->rune >= HeroUpgrades::StarCost(h.stars)) {
            gm.PromoteHeroStars();
            ++upgradesBought_;
            return true;
        }
        goldBefore_ = -1;
        return false;
    }

    bool Begin(GameMaster& gm) {
        AutoplayState& st = State();
        const Account& account = Account::Instance();
        const WaveTable& waves = DataManager::Instance().Waves();
        const auto* progress = account.Data ? account.Data->userStage.get() : nullptr;
        StageChoice c = StageProgress::Choose(0, 1, progress, waves);
        if (st.battles.empty() && st.setup.stage > 0 && waves.get(st.setup.stage))
            c = {st.setup.stage, st.setup.difficulty};
        const WaveGroup* group = waves.get(c.id);
        if (!group) return false;
        // As the chapter selector would: the choice is stored and the stage set.
        eng::Prefs::SetInt("SelectedStage", c.id);
        eng::Prefs::SetInt("SelectedDifficulty", c.difficulty);
        eng::Prefs::Save();
        gm.SetBattleStage(*group, c.difficulty);
        // The start button is pressed as a player presses it (the call the screen binds).
        if (!Press(gm.uiPrepare ? &gm.uiPrepare->gameObject() : nullptr, "StageBar/Start")) gm.StartBattle();
        if (!gm.InBattle()) return false;
        kills_ = 0;
        powerUpsTaken_ = 0;
        respawns_ = 0;
        respawnTried_ = false;
        startTime_ = eng::Time::time();
        killSub_ = gm.onKillRoleToggle.Subscribe([this](Role& r) {
            if (r.Side == RoleSide::Enemy) ++kills_;
        });
        return true;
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

    void TakeExit() {
        pendingResult_ = false;
        upgradesBought_ = 0;
        killSub_.Reset();
        UIBattleResult* screen = nullptr;
        for (UIBattleResult* r : eng::World::FindObjectsOfType<UIBattleResult>()) screen = r;
        if (screen && !Press(&screen->gameObject(), "Window/Exit")) screen->exitGame();
        else if (!screen)
            if (GameMaster* gm = GameMaster::gm.Get()) gm->ExitBattle();
        exited_ = true;
        settle_ = kSettleFrames;
    }

    Subscription killSub_;
    int kills_ = 0;
    int powerUpsTaken_ = 0;
    int upgradesBought_ = 0;  // before the battle that follows
    int respawns_ = 0;
    bool respawnTried_ = false, adPressed_ = false;
    int adWait_ = 0;
    BattleResult lastResult_ = BattleResult::Won;
    std::int64_t goldBefore_ = -1;
    float startTime_ = 0;
    bool pendingResult_ = false;
    int resultWait_ = 0;
    bool exited_ = false;
    int settle_ = kSettleFrames;

private:
    std::function<void(const std::string&, std::function<void()>)> previousConfirm_;
};

} // namespace

void EnableAutoplay(const AutoplaySetup& setup) {
    AutoplayState& st = State();
    st.enabled = true;
    st.setup = setup;
    st.battles = eng::Json::array();
    st.rssAfter.clear();
    st.goldSpent = 0;
    st.wallStart = std::chrono::steady_clock::now();
    SetMainSceneOptions(true, [](GameMaster& gm) { gm.gameObject().AddComponent<AutoplayDriver>(); });
}

bool AutoplayEnabled() { return State().enabled; }

eng::Json AutoplayBattles() { return State().battles; }

std::int64_t AutoplayGoldSpent() { return State().goldSpent; }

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
