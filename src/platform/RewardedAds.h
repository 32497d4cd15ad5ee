#pragma once
// Rewarded advertisements: the interface the game shows them through, the settings that name the
// ad units, and the desktop stand-in.
//
// On a phone the service is the advertising SDK; its notifications may arrive on any thread. On
// the desktop an ad "loads" a moment after it is asked for and, when shown, covers the screen with
// a countdown; once the countdown has run the player may close it and the reward is reported.
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace wg::platform {

struct AdReward {
    std::string type;  // the reward text configured at the service: "Crystal", "Resurrect", "DoubleReward"
    double amount = 0;
};

// The notifications of one ad. Any of them may be called from another thread.
struct RewardedAdEvents {
    std::function<void()> loaded;
    std::function<void(const AdReward&)> earned;
    std::function<void(const AdReward&)> rewarded;  // the older reward report, beside `earned`
    std::function<void()> closed;                   // the older closing report, beside `dismissed`
    std::function<void()> dismissed;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> shown;
    std::function<void()> returnedToApplication;
    std::function<void()> leftApplication;
    std::function<void()> clicked;
    std::function<void(const std::string& data)> impression;
};

class IRewardedAd {
public:
    virtual ~IRewardedAd() = default;
    virtual void Load() = 0;  // with a default request
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    RewardedAdEvents events;
};

class IRewardedAds {
public:
    virtual ~IRewardedAds() = default;
    virtual std::shared_ptr<IRewardedAd> Create(const std::string& adUnitId) = 0;
};

// The ad unit of each reward type (Crystal, Resurrect, DoubleReward) and the service's game id:
// settings of the app's account at the advertising service, read from the resource
// "Settings/Ads" ({"gameId": "...", "adUnits": ["...", "...", "..."]}); without it, the desktop
// stand-in's units.
struct AdSettings {
    std::string gameId;
    std::array<std::string, 3> adUnits;
    static const AdSettings& Get();
};

// Desktop stand-in. An ad unit "desktop/<Type>" rewards <Type>; Crystal pays 5, the others 1.
class DesktopRewardedAds final : public IRewardedAds {
public:
    static constexpr float kLoadSeconds = 1.5f;   // real seconds until an ad is ready
    static constexpr float kWatchSeconds = 5.f;   // the countdown before the ad can be closed
    std::shared_ptr<IRewardedAd> Create(const std::string& adUnitId) override;
};

// The service the game uses: the desktop stand-in unless another was installed.
IRewardedAds& RewardedAds();
void SetRewardedAds(std::shared_ptr<IRewardedAds> service);

} // namespace wg::platform
