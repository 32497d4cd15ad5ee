/*
 * Carries an ad service's reports over to the game's own update loop and pays out what was earned.
 * The callbacks set up with the ad write into a shared inbox under its lock. Update empties that
 * inbox, logs the messages, and on a raised reward flag calls Grant and then prepares the next ad.
 * The button's look is derived again from the ad's loaded state in each update.
 */
#include "ui/RewardedAdButton.h"

#include "account/Account.h"
#include "battle/GameMaster.h"
#include "battle/TextFormat.h"
#include "combat/Role.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "runtime/Debug.h"
#include "runtime/ObjectPoolManager.h"
#include "ui/BattleHud.h"
#include "ui/DesktopAdScreen.h"
#include "ui/UIBattleResult.h"

namespace wg {

// Grant compares these names with the type the service reports, so they must match the service's
// spelling exactly. A value outside the enum gives an empty name.
const char* RewardedAdButton::RewardName(RewardType t) {
    switch (t) {
        case RewardType::Crystal: return "Crystal";
        case RewardType::Resurrect: return "Resurrect";
        case RewardType::DoubleReward: return "DoubleReward";
    }
    return "";
}

void RewardedAdButton::Awake() {
    m_MyButton = eng::Ref<eng::Button>(gameObject().GetComponent<eng::Button>());
    if (eng::Button* b = m_MyButton.Get()) b->onClick.AddListener([this] { UserChoseToWatchAd(); });
}

void RewardedAdButton::Start() {
    RefreshLook();
    CreateAndLoadRewardedAd();
}

// A missing ad counts as not loaded, so a true result also proves that m_MyRewardedAd is not null;
// UserChoseToWatchAd relies on that.
bool RewardedAdButton::Interactable() const { return m_MyRewardedAd && m_MyRewardedAd->IsLoaded(); }

void RewardedAdButton::RefreshLook() {
    const bool ready = Interactable();
    if (eng::Button* b = m_MyButton.Get()) b->interactable = ready;
    if (eng::GameObject* p = NotLoadedPanel.Get()) p->SetActive(!ready);
}

void RewardedAdButton::CreateAndLoadRewardedAd() {
    const int t = static_cast<int>(MyRewardType);
    if (t < 0 || t > 2) {
        Debug::LogError("RewardedAdButton: reward type " + std::to_string(t) + " is out of range");
        return;
    }
    if (m_MyRewardedAd) m_MyRewardedAd->Destroy();
    // Recorded before Create can come back empty: Update compares the two types, and a stale value
    // here would make it ask for a new ad every frame.
    loadedType_ = MyRewardType;
    m_MyRewardedAd = platform::RewardedAds().Create(platform::AdSettings::Get().adUnits[static_cast<std::size_t>(t)]);
    if (!m_MyRewardedAd) return;
    // The callbacks hold the inbox weakly and never the button itself, so once OnDestroy drops the
    // inbox they find nothing to write to.
    std::weak_ptr<Inbox> weak = inbox_;
    auto note = [weak](std::string message) {
        if (auto in = weak.lock()) {
            std::lock_guard<std::mutex> g(in->lock);
            in->messages.push_back(std::move(message));
        }
    };
    platform::RewardedAdEvents& e = m_MyRewardedAd->events;
    // The handlers are all in place before Load, so a report raised during loading is not missed.
    e.loaded = [note] { note("HandleRewardedAdLoaded event received"); };
    e.earned = [weak, note](const platform::AdReward& r) {
        // note takes and releases the inbox lock by itself. It must stay outside the locked block
        // below, because locking a std::mutex twice on one thread is not allowed.
        note("HandleRewardedAdRewarded event received for " + NumberText(r.amount) + " " + r.type);
        if (auto in = weak.lock()) {
            {
                std::lock_guard<std::mutex> g(in->lock);
                in->reward = r;
            }
            in->rewarded.store(true, std::memory_order_release);  // published after the reward
        }
    };
    // Only logged: the reward is granted from `earned` alone.
    e.rewarded = [note](const platform::AdReward& r) {
        note("HandleRewarded event received: amount = " + NumberText(r.amount) + ", type = " + r.type);
    };
    e.closed = [note] { note("HandleMyRewardedAdClosed event received"); };
    e.dismissed = [note] { note("HandleRewardedAdDismissed event received"); };
    e.failedToLoad = [note](const std::string& m) { note("HandleRewardedAdFailedToLoad event received with message: " + m); };
    e.failedToShow = [note](const std::string& m) { note("HandleRewardedAdFailedToShow event received with message: " + m); };
    e.shown = [note] { note("HandleRewardedAdShown event received"); };
    e.returnedToApplication = [note] { note("HandleReturnedToApplication event received"); };
    e.leftApplication = [note] { note("HandleLeftApplication event received"); };
    e.clicked = [note] { note("HandleAdClicked event received"); };
    e.impression = [note](const std::string& data) { note("HandleImpression event received with data: " + data); };
    m_MyRewardedAd->Load();
    DisplayMessage("AdRequest");
}

void RewardedAdButton::UserChoseToWatchAd() {
    const bool loaded = Interactable();
    DisplayMessage(std::string("UserChoseToWatchAd ") + (loaded ? "True" : "False"));
    if (loaded) m_MyRewardedAd->Show();
}

// After "A" and then "B" the log reads B, a dashed line, A.
void RewardedAdButton::DisplayMessage(const std::string& message) {
    Debug::Log(message);
    m_Message = m_Message.empty() ? message : message + "\n--------\n" + m_Message;
}

void RewardedAdButton::Update() {
    std::vector<std::string> messages;
    {
        std::lock_guard<std::mutex> g(inbox_->lock);
        // Swapping keeps the lock short: the logging happens after it is released, so a reporting
        // thread does not wait for it.
        messages.swap(inbox_->messages);
    }
    for (const auto& m : messages) DisplayMessage(m);
    // A pooled screen may have changed what it offers since the ad was made.
    if (MyRewardType != loadedType_) CreateAndLoadRewardedAd();
    RefreshLook();
    // The exchange reads and clears the flag in one step, so one raised flag leads to one grant.
    // The acquire pairs with the release in the callback and makes the stored reward visible here.
    if (!inbox_->rewarded.exchange(false, std::memory_order_acquire)) return;
    platform::AdReward reward;
    {
        std::lock_guard<std::mutex> g(inbox_->lock);
        reward = inbox_->reward;
    }
    m_MyReward = reward;
    Grant(reward);
    // The ad that paid out is replaced at once, and the second RefreshLook shows the new ad's
    // state in this same frame.
    CreateAndLoadRewardedAd();
    RefreshLook();
}

void RewardedAdButton::Grant(const platform::AdReward& reward) {
    if (reward.type != RewardName(MyRewardType)) {
        DisplayMessage("Reward " + reward.type + " ignored: this button offers " + RewardName(MyRewardType));
        return;
    }
    GameMaster* gm = GameMaster::gm.Get();
    if (reward.type == "Crystal") {
        Account& a = Account::Instance();
        a.AddGem(static_cast<std::int32_t>(reward.amount));
        // Saved straight away, so the paid gems do not depend on a later save.
        a.Save();
    } else if (reward.type == "Resurrect") {
        // Outside a battle there is nobody to revive; the flag is already cleared, so the reward
        // is not tried again later.
        if (!gm || !gm->InBattle()) return;
        GameMaster::RespawnPlayer();
        if (UIBattle* b = gm->uiBattle.Get()) b->gameObject().SetActive(true);
        for (UIBattleResult* r : eng::World::FindObjectsOfType<UIBattleResult>()) r->ReturnToPool();
    } else if (reward.type == "DoubleReward") {
        if (!gm || !gm->InBattle()) return;
        Role* hero = gm->PlayerRole.Get();
        // A copy, so the loop runs over the amounts as they stood before AddBattleReward was
        // called. An entry of 30 is added once more as 30.
        const std::vector<std::pair<Common::REWARD_TYPE, std::int32_t>> gathered(GameMaster::BattleRewards.begin(),
                                                                                GameMaster::BattleRewards.end());
        for (const auto& [type, amount] : gathered) GameMaster::AddBattleReward(hero, {type, 0, amount});
        // Leaving comes after the additions, because exitGame reads the gathered amounts for its
        // effects and then ends the battle.
        if (UIBattleResult* r = eng::World::FindObjectOfType<UIBattleResult>()) r->exitGame();
    }
}

void RewardedAdButton::OnDestroy() {
    if (m_MyRewardedAd) m_MyRewardedAd->Destroy();
    m_MyRewardedAd.reset();
    inbox_.reset();  // a report that comes now finds nobody
}

// The button reference is absent here because Awake finds it on the same object.
void RewardedAdButton::Fields(eng::FieldVisitor& v) {
    v.Field("MyRewardType", MyRewardType);
    v.Field("NotLoadedPanel", NotLoadedPanel);
}

void RegisterAdComponents() {
    using eng::ComponentRegistry;
    ComponentRegistry::Register<RewardedAdButton>("RewardedAdButton");
    ComponentRegistry::Register<DesktopAdScreen>("DesktopAdScreen");
    ComponentRegistry::Method<DesktopAdScreen>("DesktopAdScreen", "Close", [](DesktopAdScreen& s, const eng::MethodArg&) { s.Close(); });
}

} // namespace wg
