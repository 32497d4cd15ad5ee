/*
 * Plays the part of a rewarded-ad network on the desktop: an ad "loads" by waiting, shows a screen
 * for a set time and then pays out through its event callbacks. The order is Create, Load,
 * IsLoaded until it is true, then Show; the screen's callback ends in Finished. One showing uses
 * up a load. The ad unit names come from settings with built-in defaults.
 */
#include "platform/RewardedAds.h"

#include <mutex>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/serial/Json.h"
#include "runtime/Debug.h"
#include "ui/DesktopAdScreen.h"

namespace wg::platform {

namespace {

std::shared_ptr<IRewardedAds>& Installed() {
    static std::shared_ptr<IRewardedAds> service = std::make_shared<DesktopRewardedAds>();
    return service;
}

class DesktopAd final : public IRewardedAd, public std::enable_shared_from_this<DesktopAd> {
public:
    // The reward is the part after the last slash: "desktop/Crystal" gives "Crystal", and a name
    // without a slash is used whole.
    explicit DesktopAd(std::string unit) : unit_(std::move(unit)) {
        const auto slash = unit_.rfind('/');
        rewardType_ = slash == std::string::npos ? unit_ : unit_.substr(slash + 1);
    }

    // Nothing is fetched; only a ready time is set. Calling it again restarts the wait and lets
    // the loaded event fire once more.
    void Load() override {
        requested_ = true;
        readyAt_ = eng::Time::realtimeSinceStartup() + DesktopRewardedAds::kLoadSeconds;
        announced_ = false;
    }

    bool IsLoaded() const override {
        if (!requested_ || destroyed_ || showing_ || eng::Time::realtimeSinceStartup() < readyAt_) return false;
        if (!announced_) {
            // Set before the callback so that a handler calling IsLoaded does not fire the event
            // again. The event comes from this check, so it waits until IsLoaded or Show is
            // called.
            announced_ = true;
            if (events.loaded) events.loaded();
        }
        return true;
    }

    void Show() override {
        if (!IsLoaded()) {
            if (events.failedToShow) events.failedToShow("the ad is not loaded");
            return;
        }
        auto t = eng::Resources::LoadTemplate("UI/Prefabs/UIDesktopAd");
        eng::GameObject* screen = t ? t->Instantiate() : nullptr;
        DesktopAdScreen* ui = screen ? screen->GetComponentInChildren<DesktopAdScreen>() : nullptr;
        if (!ui) {
            if (screen) eng::World::Destroy(screen);
            if (events.failedToShow) events.failedToShow("no ad screen \"UI/Prefabs/UIDesktopAd\"");
            return;
        }
        // Both flags change before the events go out, so handlers already see the ad as not
        // loaded.
        showing_ = true;
        requested_ = false;  // an ad is shown once
        if (events.shown) events.shown();
        if (events.impression) events.impression("desktop " + unit_);
        // The screen holds only a weak reference, so an ad released meanwhile gives no reward.
        // This needs an ad owned by a shared_ptr, as Create makes it.
        std::weak_ptr<DesktopAd> self = weak_from_this();
        ui->Begin(DesktopRewardedAds::kWatchSeconds, [self] {
            if (auto ad = self.lock()) ad->Finished();
        });
    }

    void Destroy() override {
        destroyed_ = true;
        requested_ = false;
    }

private:
    void Finished() {
        showing_ = false;
        // Destroy leaves an open screen alone; its end is ignored here, without reward or closing
        // events.
        if (destroyed_) return;
        const AdReward reward{rewardType_, rewardType_ == "Crystal" ? 5.0 : 1.0};
        // The reward events precede the closing ones, so a close handler can tell whether it was
        // earned.
        if (events.earned) events.earned(reward);
        if (events.rewarded) events.rewarded(reward);
        if (events.closed) events.closed();
        if (events.dismissed) events.dismissed();
    }

    std::string unit_, rewardType_;
    bool requested_ = false, destroyed_ = false, showing_ = false;
    mutable bool announced_ = false;
    float readyAt_ = 0;
};

} // namespace

std::shared_ptr<IRewardedAd> DesktopRewardedAds::Create(const std::string& adUnitId) {
    return std::make_shared<DesktopAd>(adUnitId);
}

const AdSettings& AdSettings::Get() {
    static const AdSettings settings = [] {
        AdSettings s;
        s.gameId = "desktop";
        s.adUnits = {"desktop/Crystal", "desktop/Resurrect", "desktop/DoubleReward"};
        if (auto text = eng::Resources::LoadText("Settings/Ads")) {
            try {
                const eng::Json j = eng::Json::parse(*text);
                if (j.contains("gameId") && j["gameId"].is_string()) s.gameId = j["gameId"].get<std::string>();
                // The list counts only with exactly three entries, and a non-string keeps its
                // default: ["a", 5, "c"] gives "a", "desktop/Resurrect", "c".
                if (j.contains("adUnits") && j["adUnits"].is_array() && j["adUnits"].size() == 3)
                    for (std::size_t i = 0; i < 3; ++i)
                        if (j["adUnits"][i].is_string()) s.adUnits[i] = j["adUnits"][i].get<std::string>();
            } catch (const std::exception& e) {
                Debug::LogError(std::string("Settings/Ads: ") + e.what() + "; the desktop ad units are used");
            }
        }
        return s;
    }();
    return settings;
}

IRewardedAds& RewardedAds() { return *Installed(); }

void SetRewardedAds(std::shared_ptr<IRewardedAds> service) {
    Installed() = service ? std::move(service) : std::make_shared<DesktopRewardedAds>();
}

} // namespace wg::platform
