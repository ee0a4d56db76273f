/*
 * Tests rt::Date: dd.mm.yyyy text, the slash form, ISO and compact forms, the blank empty date,
 * rejection of invalid dates, day arithmetic and weekdays, and the helpers that turn times of day
 * into seconds and back.
 */
#include <gtest/gtest.h>

#include "runtime/date.h"

using rt::Date;

TEST(Date, FormatsAndParses) {
    Date d = Date::FromYmd(2026, 12, 12);
    EXPECT_EQ(d.ToString(), "12.12.2026");
    EXPECT_EQ(Date::Parse("12.12.2026"), d);
    EXPECT_EQ(Date::Parse("12/12/2026"), d);  // as the server writes it under sql, dmy
    EXPECT_EQ(d.ToIso(), "2026-12-12");
    EXPECT_EQ(Date::ParseIso("2026-12-12"), d);
    EXPECT_EQ(d.ToDtos(), "20261212");
}

TEST(Date, EmptyAndInvalid) {
    EXPECT_TRUE(Date().IsEmpty());
    // An empty date prints as the dd.mm.yyyy mask with blanks in place of digits.
    EXPECT_EQ(Date().ToString(), "  .  .    ");
    for (const char* bad :
         {"", "31.02.2026", "1.1.2026", "aa.bb.cccc", "12.12.2026x", "00.01.2026"})
        EXPECT_TRUE(Date::Parse(bad).IsEmpty()) << bad;
    EXPECT_FALSE(Date::Parse("29.02.2024").IsEmpty());
    // Adding days to an empty date keeps it empty.
    EXPECT_TRUE((Date() + 5).IsEmpty());
}

TEST(Date, Arithmetic) {
    Date d = Date::FromYmd(2024, 2, 28);
    EXPECT_EQ((d + 1).ToString(), "29.02.2024");
    EXPECT_EQ((d + 2).ToString(), "01.03.2024");
    // Subtracting two dates gives the number of days between them.
    EXPECT_EQ(Date::FromYmd(2027, 1, 1) - Date::FromYmd(2026, 12, 31), 1);
    EXPECT_EQ((Date::FromYmd(2026, 1, 1) - 1).ToString(), "31.12.2025");
    // Saturday is 7, so the week is numbered from Sunday as 1.
    EXPECT_EQ(Date::FromYmd(2026, 12, 12).DayOfWeek(), 7);  // a Saturday
    EXPECT_LT(Date::FromYmd(2026, 1, 1), Date::FromYmd(2026, 1, 2));
}

TEST(Date, Times) {
    EXPECT_EQ(rt::TimeToSeconds("23:59:59"), 86399);
    // 24:00:00 is out of range and gives -1.
    EXPECT_EQ(rt::TimeToSeconds("24:00:00"), -1);
    EXPECT_EQ(rt::SecondsToTime(3661), "01:01:01");
    EXPECT_EQ(rt::TimeText().size(), 8u);
}
