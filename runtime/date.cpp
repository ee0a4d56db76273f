/*
 * Implements rt::Date as one 32-bit day count, with 0 kept for the empty date. FromYmd is the
 * single point that checks year 1..9999, month and days in the month, and both parsers go through
 * it, so any bad input yields the empty date. Each accessor and formatter decodes the count afresh
 * and returns a fixed blank form for the empty date. The time helpers read and write "HH:MM:SS" as
 * seconds since midnight, from the local clock.
 */
#include "runtime/date.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace rt {

namespace {

// Days from civil (Howard Hinnant's algorithm), shifted so that every real date is > 0.
constexpr std::int32_t kShift = 719468 + 1;  // 1970-01-01 is day kShift

// Counts years from March, so the leap day falls last; January and February belong to the year
// before. Trace for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4 * 146097 + 135080 -
// 719468 = 0.
std::int32_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
}

// The inverse of DaysFromCivil: shifts to a March-based count, splits it into 400-year eras of
// 146097 days, and adds the year back for January and February.
void CivilFromDays(std::int32_t z, int& y, int& m, int& d) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Digits only: no sign or blanks, and the empty text fails.
bool ReadInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

Date Date::FromYmd(int year, int month, int day) {
    // Every non-empty Date therefore lies in years 1..9999 and has a day number above 0.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return Date();
    return Date(DaysFromCivil(year, unsigned(month), unsigned(day)) + kShift);
}

Date Date::Today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return FromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Date Date::Parse(std::string_view text) {
    // dd.mm.yyyy (also with / or -), surrounding blanks ignored
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // After trimming only spaces the text must be exactly 10 characters: a one-digit day or month
    // fails.
    if (text.size() != 10) return Date();
    char s1 = text[2], s2 = text[5];
    auto sep = [](char c) { return c == '.' || c == '/' || c == '-'; };
    // Both separators must be the same character: "dd.mm/yyyy" fails.
    if (!sep(s1) || s1 != s2) return Date();
    int d, m, y;
    if (!ReadInt(text.substr(0, 2), d) || !ReadInt(text.substr(3, 2), m) ||
        !ReadInt(text.substr(6, 4), y))
        return Date();
    return FromYmd(y, m, d);
}

Date Date::ParseIso(std::string_view text) {
    // Text after the tenth character is ignored, so a timestamp yields its date.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return Date();
    int d, m, y;
    if (!ReadInt(text.substr(0, 4), y) || !ReadInt(text.substr(5, 2), m) ||
        !ReadInt(text.substr(8, 2), d))
        return Date();
    return FromYmd(y, m, d);
}

int Date::Year() const {
    if (IsEmpty()) return 0;
    int y, m, d;
    CivilFromDays(day_number_ - kShift, y, m, d);
    return y;
}
int Date::Month() const {
    if (IsEmpty()) return 0;
    int y, m, d;
    CivilFromDays(day_number_ - kShift, y, m, d);
    return m;
}
int Date::Day() const {
    if (IsEmpty()) return 0;
    int y, m, d;
    CivilFromDays(day_number_ - kShift, y, m, d);
    return d;
}
int Date::DayOfWeek() const {
    if (IsEmpty()) return 0;
    // 1970-01-01 was a Thursday (5 in 1=Sunday numbering)
    int z = day_number_ - kShift;
    // z 0 (1970-01-01) gives 4, returned as 5; the + 7 keeps the negative remainder of days before
    // 1970 in range.
    int w = ((z % 7) + 7 + 4) % 7;  // 0 = Sunday
    return w + 1;
}

std::string Date::ToString() const {
    // Blanks keep the width of "dd.mm.yyyy".
    if (IsEmpty()) return "  .  .    ";
    int y, m, d;
    CivilFromDays(day_number_ - kShift, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
    return buf;
}

std::string Date::ToIso() const {
    if (IsEmpty()) return "";
    int y, m, d;
    CivilFromDays(day_number_ - kShift, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string Date::ToDtos() const {
    if (IsEmpty()) return std::string(8, ' ');
    int y, m, d;
    CivilFromDays(day_number_ - kShift, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

Date Date::operator+(int days) const { return IsEmpty() ? *this : Date(day_number_ + days); }
Date Date::operator-(int days) const { return IsEmpty() ? *this : Date(day_number_ - days); }
int Date::operator-(const Date& other) const {
    if (IsEmpty() || other.IsEmpty()) return 0;
    // Positive when this date is the later one.
    return day_number_ - other.day_number_;
}

std::string TimeText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

int TimeToSeconds(std::string_view t) {
    // Two digits at fixed places; text after the eighth character is ignored. "12:30:05" gives
    // 45005.
    if (t.size() < 8 || t[2] != ':' || t[5] != ':') return -1;
    int h, m, s;
    if (!ReadInt(t.substr(0, 2), h) || !ReadInt(t.substr(3, 2), m) || !ReadInt(t.substr(6, 2), s))
        return -1;
    if (h > 23 || m > 59 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

std::string SecondsToTime(int seconds) {
    // Wraps into one day: -1 becomes 86399, "23:59:59"; 90000 becomes 3600, "01:00:00".
    seconds = ((seconds % 86400) + 86400) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

}  // namespace rt
