#pragma once
// The bread counter: the interface component that shows the bread amount and drives its
// regeneration. When it starts it credits the bread earned while the game was away; while it runs
// it adds one unit every `tick` seconds (a timed call in game time, which keeps running while the
// counter's object is hidden). Every change below the cap reschedules the "bread is full" reminder.
//
// The texts are kept here and handed to the scene's label and tooltip through the view hooks; the
// clock is the game clock (Local), which tests replace.
#include <cstdint>
#include <functional>
#include <string>

#include "account/Event.h"
#include "engine/core/Component.h"

namespace wg {

class Account;
namespace platform {
class INotificationService;
}

class VitalityCounter : public eng::Component {
public:
    float tick = 360;  // seconds per regenerated unit

    // Where the counter shows itself; each may stay empty.
    std::function<void(const std::string&)> onText;     // the counter label
    std::function<void(const std::string&)> onTooltip;  // the explanation while pressed
    std::function<void()> onPop;                       // the "Pop" animation
    // The account and notification service it works with (the process-wide ones by default).
    Account* account = nullptr;
    platform::INotificationService* notifications = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Whole seconds until the next unit; negative when the interval has already run out.
    std::int64_t TimeTillNextIncome() const;
    void addVit();
    void updVit(std::int64_t amount);
    void updVit6();
    void OnPointerDown();
    void OnPointerUp();

    // Whether the tooltip renderer currently shows its tooltip (set by it).
    bool tooltipShown = false;
    const std::string& CounterText() const { return vitText_; }
    const std::string& TooltipText() const { return tooltipText_; }

private:
    Account& Acc() const;
    void CatchUp();
    void StartRegeneration();
    float Tick() const;

    Subscription sub_;
    std::string vitText_;
    std::string tooltipText_;
};

} // namespace wg
