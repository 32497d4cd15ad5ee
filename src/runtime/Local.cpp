/*
 * Supplies the game's time: clocks, calendar conversion, daily refresh checks and duration texts.
 * There are two clocks, the game clock behind Now and GetSystemTime and a separate wall clock;
 * both, and the zone offset, can be replaced and otherwise come from the system. Dates are
 * computed by adding the zone offset to a Unix time and splitting the sum as if it were UTC. The
 * refresh checks first shift their timestamps with TimeToRegisterTimezone, except the UTC day
 * check.
 */
#include "runtime/Local.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "runtime/Debug.h"

namespace wg {

namespace {

// The function-local static is built on first use, so a clock can be set or read during static
// initialization too. An empty function means the system clock.
std::function<int64_t()>& ClockFn() {
    static std::function<int64_t()> fn;
    return fn;
}
std::function<int64_t()>& WallFn() {
    static std::function<int64_t()> fn;
    return fn;
}
std::function<int64_t(int64_t)>& OffsetFn() {
    static std::function<int64_t(int64_t)> fn;
    return fn;
}

// Days from 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years, which keeps yoe within 0
    // to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant is the day number of 1970-01-01 counted from 0000-03-01. For that date era is
    // 4, yoe 369 and doe 135080, and 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing, so the last day of a leap year stays in its year:
    // day 1460 gives 1459 / 365 = 3, not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February, and the next line
    // moves those two into the following calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Rounds towards minus infinity, where plain division rounds towards zero. Times before 1970 need
// this: -1 by 1000 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string D(int64_t v) { return std::to_string(v); }
std::string D2(int64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

} // namespace

DateTime DateTime::FromUnixMillis(int64_t millis, int64_t offsetSeconds, Kind kind) {
    int64_t ms = millis + offsetSeconds * 1000;
    int64_t days = FloorDiv(ms, 86400000);
    // Because days was rounded down, the rest lies between 0 and 86399999 even before 1970: -1 ms
    // becomes day -1 at 23:59:59.999.
    int64_t rest = ms - days * 86400000;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    t.kind = kind;
    return t;
}

// Reads the fields as UTC whatever the kind says, and undoes FromUnixMillis when its offset was 0.
// The month must be 1 to 12.
int64_t DateTime::FieldsAsUtcMillis() const {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + millisecond;
}

void Local::SetClock(std::function<int64_t()> unixMillis, std::function<int64_t(int64_t)> utcOffset) {
    // The copy has to come before the move in the next line, which would leave nothing to copy.
    WallFn() = unixMillis;
    ClockFn() = std::move(unixMillis);
    OffsetFn() = std::move(utcOffset);
}

// Leaves the wall clock and the offset alone, so WallMilliseconds does not follow a shifted game
// clock.
void Local::SetGameClock(std::function<int64_t()> unixMillis) { ClockFn() = std::move(unixMillis); }

int64_t Local::WallMilliseconds() {
    if (WallFn()) return WallFn()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t Local::UtcOffsetSeconds(int64_t unixSeconds) {
    if (OffsetFn()) return OffsetFn()(unixSeconds);
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // Asks for the offset at the given instant, not today's, so dates on the other side of a clock
    // change convert properly.
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

int64_t Local::GetUnixTimeStampMillis(const DateTime& t) {
    int64_t asUtc = t.FieldsAsUtcMillis();
    // Only Utc returns here; an Unspecified time is treated as local.
    if (t.kind == DateTime::Kind::Utc) return asUtc;
    // Local fields: the offset in force at that instant (one correction step covers zone changes).
    int64_t guess = asUtc - UtcOffsetSeconds(FloorDiv(asUtc, 1000)) * 1000;
    // Say the offset goes from +1 h to +2 h at 01:00 UTC. Local 01:30 is first looked up at 01:30
    // UTC, which gives +2 h and a guess of 23:30 the day before; there +1 h holds, so the result
    // is 00:30 UTC.
    return asUtc - UtcOffsetSeconds(FloorDiv(guess, 1000)) * 1000;
}

int64_t Local::GetMilliseconds() {
    if (ClockFn()) return ClockFn()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t Local::GetSystemTime() { return FloorDiv(GetMilliseconds(), 1000); }

DateTime Local::Now() {
    int64_t ms = GetMilliseconds();
    return DateTime::FromUnixMillis(ms, UtcOffsetSeconds(FloorDiv(ms, 1000)), DateTime::Kind::Local);
}

int64_t Local::getSecondsFromTimeStr(const std::string& s) {
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == ':') parts.emplace_back();
        else parts.back() += c;
    }
    // A wrong number of parts returns -1, whereas a part that is not a number throws. "1:30" is
    // hours and minutes and gives 5400; "01:02:03" gives 3723.
    if (parts.size() != 2 && parts.size() != 3) return -1;
    auto num = [](const std::string& p) -> int64_t {
        size_t used = 0;
        int64_t v = 0;
        try {
            v = std::stoll(p, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stoll stops at the first character it cannot use, so the length check is what rejects
        // "12a". Empty and overflowing parts arrive here with used at 0.
        if (used == 0 || used != p.size()) throw std::invalid_argument("not a number in time text: '" + p + "'");
        return v;
    };
    int64_t total = num(parts[0]) * 3600 + num(parts[1]) * 60;
    if (parts.size() == 3) total += num(parts[2]);
    return total;
}

int64_t Local::getTodayStartTime() {
    DateTime now = Now();
    DateTime midnight{now.year, now.month, now.day, 0, 0, 0, 0, DateTime::Kind::Local};
    return GetUnixTimeStamp(midnight) + timeDiff;
}

DateTime Local::ConvertIntDateTime(double seconds) {
    auto ms = static_cast<int64_t>(std::llround(seconds * 1000.0));
    return DateTime::FromUnixMillis(ms, UtcOffsetSeconds(FloorDiv(ms, 1000)), DateTime::Kind::Local);
}

int64_t Local::parseTriggerTimeStr(const std::string& s) {
    int64_t a = getSecondsFromTimeStr(s) + getTodayStartTime() - GetDiffToRegisterTimezone();
    // Gives the next occurrence: a time already reached, even in this very second, moves on by a
    // day.
    return GetServerTime() < a ? a : a + 86400;
}

DateTime Local::GetUtcTime(double d) {
    // Zero stands for the current server time. The result holds UTC fields but is marked
    // Unspecified, which GetUnixTimeStampMillis would read as local.
    double secs = d != 0 ? d : static_cast<double>(GetServerTime());
    return DateTime::FromUnixMillis(static_cast<int64_t>(std::llround(secs * 1000.0)), 0, DateTime::Kind::Unspecified);
}

bool Local::GetTimeAfterRefer(const DateTime& t) {
    DateTime refer = Now();
    refer.hour = refreshHour;
    refer.minute = refer.second = refer.millisecond = 0;
    return GetTimeAfterRefer(t, refer);
}

bool Local::GetTimeAfterRefer() { return GetTimeAfterRefer(ConvertIntDateTime(static_cast<double>(TimeToRegisterTimezone(0)))); }

bool Local::GetNeedRefresh(int64_t t1, int64_t t2) {
    // A zero timestamp means there is nothing to compare with, so a refresh is due.
    if (t1 == 0 || t2 == 0) return true;
    int64_t a = TimeToRegisterTimezone(t1), b = TimeToRegisterTimezone(t2);
    // Past this line the times are at most a day apart, which is why comparing the day of the
    // month is enough below.
    if (std::llabs(a - b) > 86400) return true;
    DateTime da = ConvertIntDateTime(static_cast<double>(a)), db = ConvertIntDateTime(static_cast<double>(b));
    bool afterA = da.SecondsOfDay() >= refreshHour * 3600;
    bool afterB = db.SecondsOfDay() >= refreshHour * 3600;
    if (da.day == db.day) return afterA != afterB;
    // On neighbouring days the refresh hour was crossed unless the earlier time is after it and
    // the later one before it. With an hour of 5, 23:00 to 04:00 needs no refresh, but 23:00 to
    // 06:00 does.
    return afterA == afterB;
}

bool Local::GetNeedRefreshByZeroHour(int64_t t1, int64_t t2) {
    if (t1 == 0 || t2 == 0) return true;
    int64_t a = TimeToRegisterTimezone(t1), b = TimeToRegisterTimezone(t2);
    // As in GetNeedRefresh, this limits the gap so that the day of the month can decide; here the
    // boundary is midnight, not refreshHour.
    if (std::llabs(a - b) > 86400) return true;
    return ConvertIntDateTime(static_cast<double>(a)).day != ConvertIntDateTime(static_cast<double>(b)).day;
}

bool Local::GetNeedRefreshByUtcDay(int64_t t1, int64_t t2) {
    if (t1 == 0 || t2 == 0) return true;
    return DateTime::FromUnixMillis(t1 * 1000, 0, DateTime::Kind::Utc).day !=
           DateTime::FromUnixMillis(t2 * 1000, 0, DateTime::Kind::Utc).day;
}

namespace {
// A game day starts at refreshHour, so earlier times count to the date before.
DateTime GameDay(int64_t t) {
    DateTime d = Local::ConvertIntDateTime(static_cast<double>(Local::TimeToRegisterTimezone(t)));
    if (d.SecondsOfDay() < Local::refreshHour * 3600) {
        // Steps back on the fields themselves, without the zone offset, and lets the conversion
        // borrow across months and years: with an hour of 5, 1 January 03:00 becomes 31 December.
        int64_t ms = d.FieldsAsUtcMillis() - 86400000;
        d = DateTime::FromUnixMillis(ms, 0, DateTime::Kind::Local);
    }
    return d;
}
} // namespace

int32_t Local::GetYearByTimeStamp(int64_t t) { return GameDay(t).year; }
int32_t Local::GetMonthByTimeStamp(int64_t t) { return GameDay(t).month; }

int32_t Local::GetDayOfWeek() {
    float x = static_cast<float>(GetSystemTime()) / 86400.f / 7.f;
    x = (x - std::trunc(x)) * 7.f;
    return (static_cast<int32_t>(std::ceil(x)) + 3) % 7;
}

namespace {
// Counts down days, hours, minutes and seconds, at most `section` of them, dropping hours and
// minutes that are nought below an hour and below a minute.
std::string Sections(int64_t seconds, int32_t section, const std::string (&unit)[4], const char* gap) {
    std::string text;
    int64_t r = seconds;
    if (seconds >= 86400 && section >= 1) {
        text += D(seconds / 86400) + unit[0] + gap;
        --section;
        r = seconds % 86400;
    }
    // True only when neither a day nor an hour can be shown. After a larger unit the zeros stay:
    // 86405 with four sections gives 1, 0, 0 and 5, while 45 gives the seconds alone.
    bool isShort = seconds < 86400 && r < 3600;
    if (section > 0 && !isShort) {
        text += D(r / 3600) + unit[1] + gap;
        --section;
        r %= 3600;
    }
    if (section > 0 && (!isShort || r > 59)) {
        text += D(r / 60) + unit[2] + gap;
        --section;
        r %= 60;
    }
    if (section >= 1) text += D(r) + unit[3];
    return text;
}
} // namespace

std::string Local::FormatSecondToTime(int64_t seconds, int32_t section) {
    static const std::string units[4] = {"D", "H", "M", "S"};
    // When section runs out before the seconds, the text keeps its trailing blank: 90061 with 2
    // gives "1D 1H ". FormatDuration trims it.
    return Sections(seconds, section, units, " ");
}

std::string Local::FormatDuration(int64_t seconds, int32_t section) {
    // Before the language is loaded (tools, tests) the English letters stand in.
    static const char* const keys[4] = {"KEY.2182", "KEY.2183", "KEY.2184", "KEY.2185"};
    static const char* const english[4] = {"d", "h", "m", "s"};
    std::string units[4];
    for (int i = 0; i < 4; ++i) {
        units[i] = Text(keys[i]);
        // An empty text or the key itself coming back means there is no translation.
        if (units[i].empty() || units[i] == keys[i]) units[i] = english[i];
    }
    std::string text = Sections(seconds, section, units, " ");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Local::FormatTime(int64_t seconds, int32_t section, bool colon) {
    int64_t d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    return colon ? FormatTimeColon(d, h, m, s, section) : FormatTimeChar(d, h, m, s, section);
}

std::string Local::FormatTimeWithHour(int64_t seconds, int32_t section, bool colon) {
    // Hours are not wrapped into days: 90000 seconds in three colon sections read "25:00:00",
    // where FormatTime gives "01:00:00".
    int64_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    return colon ? FormatTimeColon(0, h, m, s, section) : FormatTimeChar(0, h, m, s, section);
}

std::string Local::FormatTimeColon(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int32_t section) {
    // Sections count from the seconds upwards, so a small number cuts off the large units: 3661
    // with 2 gives "01:01". FormatTimeChar counts from the largest unit down.
    if (section < 1) return "";
    std::string text = D2(seconds);
    if (section >= 2) text = D2(minutes) + ":" + text;
    if (section >= 3) text = D2(hours) + ":" + text;
    if (section >= 4) text = D2(days) + " :" + text;
    return text;
}

std::string Local::FormatTimeChar(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int32_t section) {
    std::string text;
    if (days > 0 && section > 0) {
        text += D(days) + Text("KEY.2182");
        --section;
    }
    // Hours are left out only when there are no days either, so one day and no hours still shows
    // the 0. Each unit after the days brings its own leading blank, which also opens the text when
    // there are no days.
    bool none = days <= 0 && hours <= 0;
    if (!none && section > 0) {
        text += " " + D(hours) + Text("KEY.2183");
        --section;
    }
    if ((!none || minutes > 0) && section > 0) {
        text += " " + D(minutes) + Text("KEY.2184");
        --section;
    }
    if (section > 0) text += " " + D(seconds) + Text("KEY.2185");
    return text;
}

std::string Local::GetSubtractTime(double t1, double t2) {
    DateTime a = ConvertIntDateTime(t1), b = ConvertIntDateTime(t2);
    // The order of the arguments does not matter, and left-over seconds are dropped: 93784 seconds
    // read as 1 day, 2 hours and 3 minutes.
    int64_t diff = std::llabs(GetUnixTimeStampMillis(a) - GetUnixTimeStampMillis(b)) / 1000;
    return D(diff / 86400) + " " + Text("KEY.2182") + " " + D(diff % 86400 / 3600) + " " + Text("KEY.2183") + " " +
           D(diff % 3600 / 60) + " " + Text("KEY.2184");
}

double Local::NtpTime1() {
    Debug::Log("Could not get NTP time");
    Debug::Log("no NTP server is configured");
    // No server is asked, so the result is 0 and callers must not take it for a time.
    return 0;
}

double Local::LocalTime() {
    int64_t now = GetSystemTime();
    // Counts local seconds from 1900, the NTP epoch: 25567 days of 86400 seconds lie between it
    // and 1970.
    return static_cast<double>(now + UtcOffsetSeconds(now)) + 2208988800.0;
}

} // namespace wg
