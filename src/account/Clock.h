#pragma once
// The device clock as the account sees it: Unix milliseconds (UTC). Bread regeneration and the bread
// checks read it here, so tests can replace it and move time forward and backward.
#include <cstdint>
#include <functional>

namespace wg {

class AccountClock {
public:
    using Source = std::function<std::int64_t()>;
    static std::int64_t NowMillis();
    // Replaces the clock; an empty source restores the device clock. Returns the previous source.
    static Source Set(Source source);
};

// A clock a test moves by hand; installed for its lifetime.
class ManualClock {
public:
    explicit ManualClock(std::int64_t startMillis) : now_(startMillis) {
        previous_ = AccountClock::Set([this] { return now_; });
    }
    ~ManualClock() { AccountClock::Set(std::move(previous_)); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    std::int64_t Now() const { return now_; }
    void SetNow(std::int64_t ms) { now_ = ms; }
    void Advance(std::int64_t ms) { now_ += ms; }

private:
    std::int64_t now_;
    AccountClock::Source previous_;
};

} // namespace wg
