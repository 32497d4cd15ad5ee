#pragma once
// A button that offers a rewarded advertisement: it keeps one ad of its reward type loaded, is
// usable only while that ad is ready (its NotLoadedPanel shows otherwise), shows the ad when
// pressed and grants the reward on the main thread in the frame after the service reports it:
// gems for Crystal, the controlled hero back in the fight for Resurrect, the battle's loot doubled
// and the battle left for DoubleReward.
//
// The ad is loaded again whenever the reward type changes (a pooled result screen serves a defeat
// after a victory), and a reward is granted only when its type is the button's current one. The
// service may report from any thread: the report only stores the reward and raises a flag, and a
// report that comes after the button is gone grants nothing.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "data/Enums.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "platform/RewardedAds.h"

namespace eng {
class Button;
}

namespace wg {

class RewardedAdButton : public eng::Component {
public:
    RewardType MyRewardType = RewardType::Crystal;
    eng::Ref<eng::GameObject> NotLoadedPanel;
    eng::Ref<eng::Button> m_MyButton;
    std::shared_ptr<platform::IRewardedAd> m_MyRewardedAd;
    platform::AdReward m_MyReward;
    std::string m_Message;

    static const char* RewardName(RewardType t);

    void CreateAndLoadRewardedAd();
    void UserChoseToWatchAd();
    // The message log, newest first.
    void DisplayMessage(const std::string& message);
    bool Interactable() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    // What the service's notifications may touch, kept alive by the button only.
    struct Inbox {
        std::mutex lock;
        platform::AdReward reward;
        std::atomic<bool> rewarded{false};
        std::vector<std::string> messages;  // reported off the main thread, logged in Update
    };
    void Grant(const platform::AdReward& reward);
    void RefreshLook();

    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    RewardType loadedType_ = RewardType::Crystal;
};

void RegisterAdComponents();

} // namespace wg
