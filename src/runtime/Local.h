#pragma once
// The game's clock: device-clock readings, conversions between timestamps and calendar times, the
// game-day refresh rules and the duration texts. All readings come from one injectable source so
// tests can set the time; the running game uses the device clock.
#include <cstdint>
#include <functional>
#include <string>

namespace wg {

// A calendar date-time. A date-time without a zone mark counts as device-local time when it is
// turned into a timestamp.
struct DateTime {
    enum class Kind { Unspecified, Utc, Local };
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    Kind kind = Kind::Local;
    bool operator==(const DateTime&) const = default;
    int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
    static DateTime MinValue() { return {1, 1, 1, 0, 0, 0, 0, Kind::Unspecified}; }
    // Fields of a Unix time (milliseconds) shifted by `offsetSeconds`.
    static DateTime FromUnixMillis(int64_t millis, int64_t offsetSeconds, Kind kind);
    // The Unix milliseconds these fields name when read as UTC.
    int64_t FieldsAsUtcMillis() const;
};

class Local {
public:
    // Counter of configuration tables the preload has finished; the boot waits for 12.
    static inline int loadedResources = 0;
    static inline int64_t timeDiff = 0;
    static inline int64_t serverTimeZone = 0;
    static inline int32_t refreshHour = 5;

    // The clock source: Unix milliseconds of now. Tests replace it; an empty function restores the
    // device clock. `utcOffset` gives the device's UTC offset in seconds at a Unix second.
    // The wall clock (what a save may be stamped with) follows the same source.
    static void SetClock(std::function<int64_t()> unixMillis, std::function<int64_t(int64_t)> utcOffset = {});
    // Only the game clock: a headless run lives in simulated time while the wall clock stays the
    // device's (or the one SetClock gave).
    static void SetGameClock(std::function<int64_t()> unixMillis);
    // Unix milliseconds of the wall clock. No time stamp later than this is written into a save.
    static int64_t WallMilliseconds();

    static int64_t GetUnixTimeStampMillis(const DateTime& t);
    static int64_t GetUnixTimeStamp(const DateTime& t) { return GetUnixTimeStampMillis(t) / 1000; }
    static int64_t GetMilliseconds();
    static int64_t GetSystemTime();
    static DateTime Now();  // device-local
    static int64_t UtcOffsetSeconds(int64_t unixSeconds);
    static int64_t CurrentUtcOffsetSeconds() { return UtcOffsetSeconds(GetSystemTime()); }

    static void SetServerTime(int64_t seconds) { timeDiff = seconds - GetSystemTime(); }
    static int64_t GetServerTime() { return GetSystemTime() + timeDiff; }
    static void SetServerTimeZone(int64_t z) { serverTimeZone = z; }
    static int64_t GetServerTimeZone() { return serverTimeZone; }
    static int64_t GetRegisterTimezoneUtcOffset() { return serverTimeZone; }

    static int64_t getSecondsFromTimeStr(const std::string& s);
    static int64_t getTodayStartTime();
    static int64_t GetDiffToRegisterTimezone() { return serverTimeZone - CurrentUtcOffsetSeconds(); }
    static int64_t TimeToRegisterTimezone(int64_t t) { return GetDiffToRegisterTimezone() + (t != 0 ? t : GetServerTime()); }
    static DateTime ConvertIntDateTime(double seconds);  // device-local
    static DateTime timestampToDateTime(int64_t t) { return ConvertIntDateTime(static_cast<double>(t != 0 ? t : TimeToRegisterTimezone(0))); }
    static int32_t ParseDateTo8Date(const DateTime& d) { return d.year * 10000 + d.month * 100 + d.day; }
    static int32_t ParseTimestampTo8Date(int64_t t) { return ParseDateTo8Date(timestampToDateTime(TimeToRegisterTimezone(t))); }
    static int64_t parseTriggerTimeStr(const std::string& s);
    static DateTime GetUtcTime(double d);
    static bool GetTimeAfterRefer(const DateTime& t, const DateTime& refer) { return t.SecondsOfDay() >= refer.hour * 3600; }
    static bool GetTimeAfterRefer(const DateTime& t);
    static bool GetTimeAfterRefer();
    static bool GetNeedRefresh(int64_t t1, int64_t t2);
    static bool GetNeedRefreshByZeroHour(int64_t t1, int64_t t2);
    static bool GetNeedRefreshByUtcDay(int64_t t1, int64_t t2);
    static int32_t GetYearByTimeStamp(int64_t t);
    static int32_t GetMonthByTimeStamp(int64_t t);
    static int32_t GetDayOfWeek();

    static std::string FormatSecondToTime(int64_t seconds, int32_t section);
    // The same count in the player's language ("1h 2m 5s", "1Std 2Min 5Sek"), for what is shown.
    static std::string FormatDuration(int64_t seconds, int32_t section);
    static std::string FormatTime(int64_t seconds, int32_t section, bool colon);
    static std::string FormatTimeWithHour(int64_t seconds, int32_t section, bool colon);
    static std::string FormatTimeColon(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int32_t section);
    static std::string FormatTimeChar(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int32_t section);
    static std::string GetSubtractTime(double t1, double t2);

    // The network time sources are kept out of the shipped game: no endpoint is configured, so
    // they report failure without touching the network.
    static double NtpTime1();
    static double LocalTime();

    // Text of a localization key; the localization service installs itself here when it starts.
    static inline std::function<std::string(const std::string&)> translate;

private:
    static std::string Text(const std::string& key) { return translate ? translate(key) : key; }
};

} // namespace wg
