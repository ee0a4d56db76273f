#pragma once
// The maker's list of update files and its comparison with the program folder. The list
// is brace notation, {{name, size, "YYYY-MM-DD", "HH:MM:SS"[, sha256]}, ...}, the file's
// SHA-256 (64 hex digits) optional in each row; it is read by a strict
// parser, never evaluated. Its names become local paths, script literals and request
// parts, so a list that names anything but a plain file name is refused whole.

#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/date.h"
#include "runtime/value.h"

namespace vido {

struct UpdateRow {
    std::string name;
    long long size = 0;
    rt::Date date;
    std::string time;    // "HH:MM:SS", 24-hour
    std::string sha256;  // lower-case hex; "" when the list gives none
};

// Limits of an answer that is taken for a list.
inline constexpr std::size_t kUpdateListMaxBytes = 1 << 20;
inline constexpr std::size_t kUpdateListMaxRows = 1000;
inline constexpr std::size_t kUpdateNameMaxBytes = 255;
inline constexpr long long kUpdateFileMaxBytes = 512LL << 20;

// Letters, digits, ".", "_" and "-" only, at most kUpdateNameMaxBytes, never "." or "..".
bool IsPlainFileName(std::string_view name);

// The rows of the answer, CR and LF removed first; nullopt when the answer is not such a
// list (cut off, a short row, an element of the wrong form, a date that is no date, a
// time that is no time, over a limit) or when one of its names is not a plain name.
std::optional<std::vector<UpdateRow>> ParseUpdateList(std::string_view answer);

// Date as YYYYMMDD, a blank, the time: 17 characters.
std::string UpdateStamp(const rt::Date& date, std::string_view time);

struct LocalFile {
    std::string name;
    std::string stamp;  // of its last modification, local time
};

// The files of the folder matching each pattern in turn (case ignored, as the platform's
// listing does), without sub-folders.
std::vector<LocalFile> LocalUpdateFiles(const std::string& folder, const QStringList& patterns);

// The rows that the folder lacks (names compared without case; the first local file of
// the name counts) or holds with a smaller stamp, compared as text; in list order.
std::vector<UpdateRow> NewUpdateRows(const std::vector<UpdateRow>& list,
                                     const std::vector<LocalFile>& local);

// The rows as the update dialog takes them: {name, size, date, time[, sha256]} each.
rt::Value UpdateRowsValue(const std::vector<UpdateRow>& rows);
std::vector<UpdateRow> UpdateRowsFrom(const rt::Value& rows);

}  // namespace vido
