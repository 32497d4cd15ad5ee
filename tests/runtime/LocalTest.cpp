// The clock's conversions, game-day refresh rules and duration texts.
#include <gtest/gtest.h>

#include "runtime/Local.h"

using wg::DateTime;
using wg::Local;

namespace {

// Device clock and register zone both at UTC, the time settable by the test.
class LocalClock : public ::testing::Test {
protected:
    void SetUp() override {
        // The first function gives the time in milliseconds, the second the zone offset in
        // seconds. The first captures the fixture, so TearDown has to remove it before the fixture
        // is destroyed.
        Local::SetClock([this] { return nowMillis; }, [](int64_t) { return int64_t{0}; });
        Local::timeDiff = 0;
        Local::serverTimeZone = 0;
        // Game days start at 05:00 in these tests; the refresh and month cases below are built
        // around that hour.
        Local::refreshHour = 5;
    }
    void TearDown() override { Local::SetClock({}, {}); }
    // Gives Unix seconds, so a value meant for nowMillis has to be multiplied by 1000.
    static int64_t At(int y, int mo, int d, int h, int mi = 0) {
        return Local::GetUnixTimeStamp(DateTime{y, mo, d, h, mi, 0, 0, DateTime::Kind::Utc});
    }
    int64_t nowMillis = 0;
};

} // namespace

// The section number limits how many units are shown, counted from the largest non-zero one. 90005
// seconds are 1 day, 1 hour, 0 minutes and 5 seconds; three sections drop the seconds, and the
// space after the minutes remains. Zero units after the first are kept, as in 3600.
TEST(LocalFormat, SecondToTimeSections) {
    struct Case {
        int64_t seconds;
        int section;
        const char* text;
    } cases[] = {
        {3725, 3, "1H 2M 5S"}, {59, 3, "59S"},        {125, 3, "2M 5S"},  {90005, 3, "1D 1H 0M "},
        {0, 3, "0S"},          {3600, 3, "1H 0M 0S"}, {86400, 1, "1D "},  {3725, 1, "1H "},
        {3725, 0, ""},         {86399, 2, "23H 59M "},
    };
    for (auto& c : cases) EXPECT_EQ(Local::FormatSecondToTime(c.seconds, c.section), c.text) << c.seconds << "/" << c.section;
}

TEST(LocalFormat, ColonAndCharForms) {
    // Here the last argument counts units from the seconds upwards: 1 gives seconds only, 3 adds
    // minutes and hours, 4 also the days, and 0 gives an empty text.
    EXPECT_EQ(Local::FormatTimeColon(0, 0, 0, 7, 1), "07");
    EXPECT_EQ(Local::FormatTimeColon(0, 1, 2, 5, 3), "01:02:05");
    EXPECT_EQ(Local::FormatTimeColon(0, 1, 2, 5, 4), "00 :01:02:05");
    EXPECT_EQ(Local::FormatTimeColon(0, 1, 2, 5, 0), "");
    EXPECT_EQ(Local::FormatTime(3725, 3, true), "01:02:05");
    // Days are folded into the hours: 90005 is 25 times 3600 plus 5.
    EXPECT_EQ(Local::FormatTimeWithHour(90005, 3, true), "25:00:05");
    auto saved = Local::translate;
    // Replaces the shared translation with short unit letters, so the expected texts need no
    // dictionary. It is put back at the end of the test.
    Local::translate = [](const std::string& k) { return k == "KEY.2182" ? "d" : k == "KEY.2183" ? "h" : k == "KEY.2184" ? "m" : "s"; };
    EXPECT_EQ(Local::FormatTimeChar(1, 2, 3, 4, 4), "1d 2h 3m 4s");
    // Leading zero units are dropped but a space stays in front of the first one shown.
    EXPECT_EQ(Local::FormatTimeChar(0, 0, 3, 4, 4), " 3m 4s");
    EXPECT_EQ(Local::FormatTimeChar(0, 0, 0, 4, 2), " 4s");
    EXPECT_EQ(Local::FormatTimeChar(1, 2, 3, 4, 2), "1d 2h");
    Local::translate = saved;
}

TEST(LocalFormat, SecondsFromTimeText) {
    // Two parts mean hours and minutes: 5 * 3600 + 30 * 60 = 19800. Three parts add seconds, any
    // other number of parts tried here gives -1, and text that is not a number throws.
    EXPECT_EQ(Local::getSecondsFromTimeStr("05:30"), 19800);
    EXPECT_EQ(Local::getSecondsFromTimeStr("01:02:03"), 3723);
    EXPECT_EQ(Local::getSecondsFromTimeStr("5"), -1);
    EXPECT_EQ(Local::getSecondsFromTimeStr("1:2:3:4"), -1);
    EXPECT_THROW(Local::getSecondsFromTimeStr("ab:30"), std::invalid_argument);
}

TEST_F(LocalClock, DateConversionsRoundTrip) {
    // The date is packed as decimal digits: 2024 * 10000 + 2 * 100 + 3.
    EXPECT_EQ(Local::ParseDateTo8Date(DateTime{2024, 2, 3}), 20240203);
    int64_t t = At(2024, 2, 29, 13, 45);
    DateTime d = Local::ConvertIntDateTime(static_cast<double>(t));
    EXPECT_EQ(d, (DateTime{2024, 2, 29, 13, 45, 0, 0, DateTime::Kind::Local}));
    EXPECT_EQ(Local::GetUnixTimeStamp(d), t);
    // One second before the epoch gives -1, a real time here and not an error code.
    EXPECT_EQ(Local::GetUnixTimeStamp(DateTime{1969, 12, 31, 23, 59, 59, 0, DateTime::Kind::Utc}), -1);
    // The extra 250 ms show that GetSystemTime cuts down to whole seconds while GetMilliseconds
    // keeps them.
    nowMillis = t * 1000 + 250;
    EXPECT_EQ(Local::GetSystemTime(), t);
    EXPECT_EQ(Local::GetMilliseconds(), t * 1000 + 250);
}

TEST_F(LocalClock, LocalTimesUseTheDeviceOffset) {
    // Replaces the zero offset from SetUp with three hours, so 22:00 UTC on 1 May becomes 01:00 on
    // 2 May. Converting back must subtract the same offset.
    Local::SetClock([this] { return nowMillis; }, [](int64_t) { return int64_t{3 * 3600}; });
    int64_t t = At(2024, 5, 1, 22);
    DateTime local = Local::ConvertIntDateTime(static_cast<double>(t));
    EXPECT_EQ(local.day, 2);
    EXPECT_EQ(local.hour, 1);
    EXPECT_EQ(Local::GetUnixTimeStamp(local), t);
}

// What counts is whether 05:00 lies between the two times, not whether the date changed: 03:00 to
// 06:00 on one day refreshes, 10:00 to 04:00 the next day does not. A zero for either time asks
// for a refresh.
TEST_F(LocalClock, NeedRefreshAtTheRefreshHour) {
    EXPECT_TRUE(Local::GetNeedRefresh(At(2024, 3, 1, 3), At(2024, 3, 1, 6)));
    EXPECT_FALSE(Local::GetNeedRefresh(At(2024, 3, 1, 10), At(2024, 3, 2, 4)));
    EXPECT_TRUE(Local::GetNeedRefresh(At(2024, 3, 1, 10), At(2024, 3, 2, 6)));
    EXPECT_FALSE(Local::GetNeedRefresh(At(2024, 3, 1, 6), At(2024, 3, 1, 23)));
    EXPECT_TRUE(Local::GetNeedRefresh(0, At(2024, 3, 1, 6)));
    EXPECT_TRUE(Local::GetNeedRefresh(At(2024, 3, 1, 6), 0));
    EXPECT_TRUE(Local::GetNeedRefresh(At(2024, 3, 1, 6), At(2024, 3, 3, 6)));
    // This variant cuts at midnight instead, so 23:00 to 01:00 refreshes although 05:00 was not
    // passed.
    EXPECT_TRUE(Local::GetNeedRefreshByZeroHour(At(2024, 3, 1, 23), At(2024, 3, 2, 1)));
    EXPECT_FALSE(Local::GetNeedRefreshByZeroHour(At(2024, 3, 1, 1), At(2024, 3, 1, 23)));
}

// At 13:00 the time 12:00 has already passed, so the result is tomorrow's; at 11:00 it is still
// today's.
TEST_F(LocalClock, TriggerTimeIsTheNextOccurrence) {
    nowMillis = At(2024, 3, 1, 13) * 1000;
    EXPECT_EQ(Local::parseTriggerTimeStr("12:00"), At(2024, 3, 2, 12));
    nowMillis = At(2024, 3, 1, 11) * 1000;
    EXPECT_EQ(Local::parseTriggerTimeStr("12:00"), At(2024, 3, 1, 12));
}

TEST_F(LocalClock, GameDayStartsAtTheRefreshHour) {
    EXPECT_EQ(Local::GetMonthByTimeStamp(At(2024, 3, 1, 4)), 2) << "before 05:00 it is still February's game day";
    EXPECT_EQ(Local::GetMonthByTimeStamp(At(2024, 3, 1, 6)), 3);
    // The game day also carries over the year: 02:00 on 1 January still belongs to 31 December
    // 2023.
    EXPECT_EQ(Local::GetYearByTimeStamp(At(2024, 1, 1, 2)), 2023);
}

TEST_F(LocalClock, DayOfWeek) {
    nowMillis = At(2024, 3, 6, 12) * 1000;  // a Wednesday
    // Wednesday gives 3, which fits a count with Monday as 1.
    EXPECT_EQ(Local::GetDayOfWeek(), 3);
}
