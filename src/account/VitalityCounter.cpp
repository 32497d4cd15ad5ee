/*
 * Credits the bread earned while the game was away, then adds a unit per interval and keeps the
 * counter text, tooltip and reminder current. The amount and the interval's start stamp live in
 * the account; countdowns are derived from that stamp and the game clock. Start catches up before
 * it arms the timer, because the first delay is worked out from the stamp. Account changes arrive
 * through the event subscription and are drawn by updVit.
 */
#include "account/VitalityCounter.h"

#include <chrono>
#include <cmath>

#include "account/Account.h"
#include "platform/Notifications.h"
#include "runtime/Debug.h"
#include "runtime/Local.h"
#include "runtime/Words.h"

namespace wg {

Account& VitalityCounter::Acc() const { return account ? *account : Account::Instance(); }

float VitalityCounter::Tick() const {
    // A zero or negative interval would divide by zero and fire every frame.
    return tick > 0 ? tick : 360.f;
}

void VitalityCounter::Awake() {
    // The handler captures `this`, so the subscription must not outlive the component; OnDestroy
    // resets it.
    sub_ = Acc().onVitalityChanged.Subscribe([this](std::int64_t amount) { updVit(amount); });
}

void VitalityCounter::OnDestroy() { sub_.Reset(); }

void VitalityCounter::Start() {
    CatchUp();
    StartRegeneration();
}

void VitalityCounter::CatchUp() {
    Account& acc = Acc();
    if (!acc.Data || !acc.Data->vitality) return;
    const std::int64_t now = Local::GetMilliseconds();
    if (now <= 0) return;  // no usable clock: no catch-up
    const std::int64_t elapsed = now - acc.Data->vitality->lastChange;
    if (elapsed < 0) {
        Debug::Log("Bread catch-up skipped: the clock stands before the last change");
        return;
    }
    const float t = Tick();
    // Only whole intervals are credited; the remainder stays in the boundary below. With a tick of
    // 360 and 1,000,000 ms elapsed, n is 2 and 280,000 ms are left over, so the boundary lies 280
    // s back and the next unit is due in 80 s.
    const auto n = static_cast<std::int64_t>(std::trunc(static_cast<double>(elapsed / 1000) / t));
    const auto intervalMs = static_cast<std::int64_t>(std::llround(static_cast<double>(t) * 1000.0));
    // A bread count that was never stamped (a new account) starts its interval now, rather than
    // at a point that depends on the calendar.
    const std::int64_t boundary = acc.Data->vitality->lastChange <= 0 ? now : now - elapsed % intervalMs;
    acc.AddVitality(n, boundary);
}

void VitalityCounter::StartRegeneration() {
    InvokeRepeating("addVit", static_cast<float>(TimeTillNextIncome()), Tick(), [this] { addVit(); });
}

// With a tick of 360, 100 s gone gives 260 and 400 s gone gives -40.
std::int64_t VitalityCounter::TimeTillNextIncome() const {
    const Account& acc = Acc();
    const std::int64_t last = acc.Data && acc.Data->vitality ? acc.Data->vitality->lastChange : 0;
    const std::int64_t gone = (Local::GetMilliseconds() - last) / 1000;
    return static_cast<std::int64_t>(std::trunc(static_cast<double>(Tick()) - static_cast<double>(gone)));
}

// The timer fires as an interval ends, so the present moment is passed where CatchUp has to
// compute a boundary.
void VitalityCounter::addVit() { Acc().AddVitality(1, Local::GetMilliseconds()); }

void VitalityCounter::updVit6() {
    const Account& acc = Acc();
    if (acc.Data && acc.Data->vitality) updVit(acc.Data->vitality->current);
}

void VitalityCounter::updVit(std::int64_t amount) {
    Account& acc = Acc();
    if (onPop) onPop();
    const std::int32_t max = acc.GetMaxVitality();
    vitText_ = "<sprite name=\"Icon_Bread\">" + std::to_string(amount) + "/" + std::to_string(max);
    if (onText) onText(vitText_);
    // At the cap no unit is pending, so the countdowns and the reminder below are skipped.
    if (amount >= max) {
        if (tooltipShown) {
            tooltipText_ = Words("KEY.BreadTooltip", "Bread. Used to participate in battles.");
            if (onTooltip) onTooltip(tooltipText_);
        }
        return;
    }
    const std::int64_t current = acc.Data && acc.Data->vitality ? acc.Data->vitality->current : amount;
    const std::int64_t next = TimeTillNextIncome();
    // The pending unit takes `next` seconds and each further one a full tick: at 57 of 60 with 100
    // s to go, 100 + 360 * 2 = 820 s.
    const std::int64_t full = next + static_cast<std::int64_t>(Tick()) * (max - current - 1);
    if (tooltipShown) {
        tooltipText_ = Words("KEY.BreadTooltip", "Bread. Used to participate in battles.");
        tooltipText_ += "<align=\"left\"><size=80%>\r\n" + Words("KEY.BreadNextIncome", "Next income in") + " " +
                        Local::FormatDuration(next, 3) + "\r\n" + Words("KEY.BreadFullIn", "Full in") + " " +
                        Local::FormatDuration(full, 3);
        if (onTooltip) onTooltip(tooltipText_);
    }
    // The reminder follows every change below the cap, not only while the explanation is open, so
    // it is never left pointing at an old time.
    const std::int64_t now = Local::GetMilliseconds();
    const auto fire = platform::Clock::time_point(std::chrono::milliseconds(now) + std::chrono::seconds(full));
    platform::SendSystemNotification(notifications ? *notifications : platform::Notifications(), "Lets fight!",
                                     "Your bread is full.", fire);
    Debug::LogInfo("Bread: device time " + std::to_string(Local::GetSystemTime()) + ", last change " +
                   std::to_string(acc.Data && acc.Data->vitality ? acc.Data->vitality->lastChange : 0));
}

void VitalityCounter::OnPointerDown() {
    // Set before the refresh, since updVit builds the tooltip only while this is true.
    tooltipShown = true;
    updVit6();
    InvokeRepeating("updVit6", 1.f, 1.f, [this] { updVit6(); });
}

void VitalityCounter::OnPointerUp() {
    tooltipShown = false;
    // No call is named here, so regeneration is armed again afterwards, with the time remaining
    // rather than a full tick.
    CancelInvoke();
    StartRegeneration();
}

} // namespace wg
