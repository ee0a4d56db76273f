/*
 * Parses the update list by hand with Reader, a cursor that skips spaces and tabs before each
 * token. Row reads one braced record, and ParseUpdateList adds the outer braces, the separating
 * commas and the limits. Dates and times are checked for shape and range, and names must pass
 * IsPlainFileName. LocalUpdateFiles stamps the folder's files in the same UpdateStamp text form,
 * so NewUpdateRows can compare list rows and local files as plain strings. UpdateRowsValue and
 * UpdateRowsFrom convert rows to and from the 1-based array form the update dialog takes.
 */
#include "vido/shell/updatelist.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cctype>

#include "runtime/text.h"

namespace vido {

namespace {

// An empty string counts as no digits, so a missing field fails instead of reading as zero.
bool Digits(std::string_view s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

// Reads two ASCII digits as one number, e.g. "07" gives 7; callers must have checked that both are
// digits.
int Two(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// "YYYY-MM-DD" naming a real day.
std::optional<rt::Date> ListDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !Digits(s.substr(0, 4)) ||
        !Digits(s.substr(5, 2)) || !Digits(s.substr(8, 2)))
        return std::nullopt;
    // The year is built from two digit pairs: "1999" gives 19 * 100 + 99 = 1999.
    const int year = Two(s, 0) * 100 + Two(s, 2);
    rt::Date d = rt::Date::FromYmd(year, Two(s, 5), Two(s, 8));
    // An empty date from FromYmd is taken to mean no real day and is refused.
    if (d.IsEmpty()) return std::nullopt;
    return d;
}

// "HH:MM:SS" on a 24-hour clock.
bool ListTime(std::string_view s) {
    // Hours above 23 and minutes or seconds above 59 fail, so "24:00:00" is refused.
    return s.size() == 8 && s[2] == ':' && s[5] == ':' && Digits(s.substr(0, 2)) &&
           Digits(s.substr(3, 2)) && Digits(s.substr(6, 2)) && Two(s, 0) < 24 && Two(s, 3) < 60 &&
           Two(s, 6) < 60;
}

// A cursor over the answer; every read skips the blanks before it.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    bool Take(char c) {
        Blanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Peek(char c) {
        Blanks();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    bool AtEnd() {
        Blanks();
        return pos_ == s_.size();
    }
    // A text in double or single quotes, at most kUpdateNameMaxBytes inside.
    std::optional<std::string> Text() {
        Blanks();
        if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return std::nullopt;
        const char quote = s_[pos_++];
        const std::size_t end = s_.find(quote, pos_);
        // The closing quote must match the opening one; a missing closing quote or more than
        // kUpdateNameMaxBytes between the quotes fails the read.
        if (end == std::string_view::npos || end - pos_ > kUpdateNameMaxBytes) return std::nullopt;
        std::string out(s_.substr(pos_, end - pos_));
        pos_ = end + 1;
        return out;
    }
    // Decimal digits, at most kUpdateFileMaxBytes.
    std::optional<long long> Size() {
        Blanks();
        const std::size_t start = pos_;
        // At most 12 digits are consumed, so stoll cannot overflow; a thirteenth digit is left
        // unread and makes the following Take(',') fail.
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) &&
               pos_ - start < 12)
            ++pos_;
        if (pos_ == start) return std::nullopt;
        const long long n = std::stoll(std::string(s_.substr(start, pos_ - start)));
        // Sizes above kUpdateFileMaxBytes (512 MiB) are refused.
        if (n > kUpdateFileMaxBytes) return std::nullopt;
        return n;
    }

private:
    // Only spaces and tabs count as blanks; CR and LF were removed before parsing began.
    void Blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    std::string_view s_;
    std::size_t pos_ = 0;
};

// 64 hex digits, lower-cased; nullopt for anything else.
std::optional<std::string> Sha256Hex(const std::optional<std::string>& text) {
    // Upper-case or lower-case hex is accepted and returned lower-cased; a missing text or any
    // length other than 64 fails.
    if (!text || text->size() != 64) return std::nullopt;
    std::string hex;
    for (char c : *text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        hex += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return hex;
}

std::optional<UpdateRow> Row(Reader& r) {
    if (!r.Take('{')) return std::nullopt;
    auto name = r.Text();
    if (!name || !r.Take(',')) return std::nullopt;
    auto size = r.Size();
    if (!size || !r.Take(',')) return std::nullopt;
    auto date = r.Text();
    if (!date || !r.Take(',')) return std::nullopt;
    auto time = r.Text();
    if (!time) return std::nullopt;
    // The hash starts as an empty string so that a four-field row succeeds; a fifth field replaces
    // it with the checked hex, or with nullopt when malformed, which fails the row.
    std::optional<std::string> hash = std::string();
    if (r.Take(',')) hash = Sha256Hex(r.Text());
    if (!hash || !r.Take('}')) return std::nullopt;
    auto day = ListDate(*date);
    // The date, time and name are checked only after the closing brace, and any one failing
    // refuses the row.
    if (!day || !ListTime(*time) || !IsPlainFileName(*name)) return std::nullopt;
    return UpdateRow{*name, *size, *day, *time, *hash};
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    // Any ".." inside the name is refused, not just the whole name, so "a..b" also fails.
    if (name.empty() || name.size() > kUpdateNameMaxBytes || name == "." ||
        name.find("..") != std::string_view::npos)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

std::optional<std::vector<UpdateRow>> ParseUpdateList(std::string_view answer) {
    // The size limit applies to the raw answer, before CR and LF are stripped.
    if (answer.size() > kUpdateListMaxBytes) return std::nullopt;
    std::string text;
    text.reserve(answer.size());
    for (char c : answer)
        if (c != '\r' && c != '\n') text += c;
    Reader r(text);
    std::vector<UpdateRow> rows;
    if (!r.Take('{')) return std::nullopt;
    // A closing brace right after the opening one gives an empty list: "{}" parses to zero rows.
    if (!r.Peek('}')) {
        do {
            auto row = Row(r);
            // Finding another row after kUpdateListMaxRows refuses the whole list instead of
            // cutting it short.
            if (!row || rows.size() == kUpdateListMaxRows) return std::nullopt;
            rows.push_back(std::move(*row));
        } while (r.Take(','));
    }
    // Anything but blanks after the outer closing brace refuses the list; a trailing comma already
    // fails inside Row at its missing "{".
    if (!r.Take('}') || !r.AtEnd()) return std::nullopt;
    return rows;
}

std::string UpdateStamp(const rt::Date& date, std::string_view time) {
    // Every stamp has the same widths and field order, so comparing stamps as text compares them
    // as times, e.g. 09:00:00 sorts before 10:30:00 on the same day.
    return date.ToDtos() + " " + std::string(time);
}

std::vector<LocalFile> LocalUpdateFiles(const std::string& folder, const QStringList& patterns) {
    std::vector<LocalFile> out;
    const QDir dir(QString::fromStdString(folder));
    for (const QString& pattern : patterns) {
        // Each pattern is listed separately, so a file matching two patterns appears twice;
        // NewUpdateRows uses the first entry.
        for (const QFileInfo& f : dir.entryInfoList({pattern}, QDir::Files, QDir::Name)) {
            const QDateTime at = f.lastModified();
            const QDate d = at.date();
            // The HH:mm:ss format drops milliseconds, so the local stamp has whole seconds like
            // the list's.
            out.push_back({f.fileName().toStdString(),
                           UpdateStamp(rt::Date::FromYmd(d.year(), d.month(), d.day()),
                                       at.time().toString("HH:mm:ss").toStdString())});
        }
    }
    return out;
}

std::vector<UpdateRow> NewUpdateRows(const std::vector<UpdateRow>& list,
                                     const std::vector<LocalFile>& local) {
    std::vector<UpdateRow> out;
    for (const UpdateRow& row : list) {
        const std::string name = rt::Upper(row.name);
        const LocalFile* found = nullptr;
        for (const LocalFile& f : local) {
            if (rt::Upper(f.name) == name) {
                found = &f;
                break;
            }
        }
        // A row is new when no local name matches it without case or its stamp is greater as text;
        // equal stamps count as up to date.
        if (!found || UpdateStamp(row.date, row.time) > found->stamp) out.push_back(row);
    }
    return out;
}

rt::Value UpdateRowsValue(const std::vector<UpdateRow>& rows) {
    rt::Value out = rt::Value::NewArray();
    for (const UpdateRow& r : rows) {
        rt::Value row = rt::Value::List({r.name, rt::Value(r.size), rt::Value(r.date), r.time});
        // The hash is added as a fifth element only when present, so rows without one stay four
        // elements long.
        if (!r.sha256.empty()) row.Push(rt::Value(r.sha256));
        out.Push(row);
    }
    return out;
}

std::vector<UpdateRow> UpdateRowsFrom(const rt::Value& rows) {
    std::vector<UpdateRow> out;
    if (!rows.IsArray()) return out;
    // Runtime arrays are indexed from 1, hence the loop runs from 1 to Size inclusive; elements
    // are read without type checks.
    for (std::size_t i = 1; i <= rows.Size(); ++i) {
        const rt::Value& r = rows[i];
        out.push_back({r[1].Text(), r[2].Int(), r[3].AsDate(), r[4].Text(),
                       r.Size() >= 5 ? r[5].Text() : std::string()});
    }
    return out;
}

}  // namespace vido
