#pragma once
// Calendar date with an empty value (a date without day), shown as "dd.mm.yyyy".

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Date {
public:
    Date() = default;                                   // the empty date
    static Date FromYmd(int year, int month, int day);  // invalid -> empty
    static Date Today();
    // Reads "dd.mm.yyyy"; "/" and "-" are accepted as separators too (the server writes
    // dates as dd/mm/yyyy under "datestyle sql, dmy"). Anything else -> empty.
    static Date Parse(std::string_view text);
    // Reads "yyyy-mm-dd" (ISO), empty on failure.
    static Date ParseIso(std::string_view text);

    bool IsEmpty() const { return day_number_ == 0; }
    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfWeek() const;  // 1 Sunday .. 7 Saturday, 0 for the empty date

    std::string ToString() const;  // "dd.mm.yyyy", blanks "  .  .    " when empty
    std::string ToIso() const;     // "yyyy-mm-dd", "" when empty
    std::string ToDtos() const;    // "yyyymmdd", 8 blanks when empty

    // Day arithmetic; the empty date stays empty.
    Date operator+(int days) const;
    Date operator-(int days) const;
    int operator-(const Date& other) const;  // days between; 0 if either is empty
    auto operator<=>(const Date&) const = default;

    std::int32_t DayNumber() const { return day_number_; }

private:
    explicit Date(std::int32_t n) : day_number_(n) {}
    std::int32_t day_number_ = 0;  // days since 0000-03-01 + 1; 0 = empty
};

// Current time of day as "HH:MM:SS".
std::string TimeText();
// Seconds since midnight of a "HH:MM:SS" text (-1 when it is not one).
int TimeToSeconds(std::string_view hhmmss);
std::string SecondsToTime(int seconds);

}  // namespace rt
