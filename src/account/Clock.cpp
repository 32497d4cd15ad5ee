/*
 * Supplies Unix time in milliseconds from a replaceable source, and falls back to the device clock
 * while that source is empty.
 */
#include "account/Clock.h"

#include <chrono>

#if __has_include("runtime/Local.h")
#include "runtime/Local.h"
#define WG_HAVE_LOCAL 1
#endif

namespace wg {

namespace {
AccountClock::Source& Current() {
    static AccountClock::Source source;
    return source;
}
} // namespace

std::int64_t AccountClock::NowMillis() {
    if (auto& s = Current()) return s();
#ifdef WG_HAVE_LOCAL
    return Local::GetMilliseconds();
#else
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
#endif
}

AccountClock::Source AccountClock::Set(Source source) {
    // Moved out before the new source goes in, so the caller can put it back later.
    Source old = std::move(Current());
    Current() = std::move(source);
    return old;
}

} // namespace wg
