/*
 * Checks an update install script line by line, then carries it out. ReadScript cuts the text into
 * lines for ReadLine. ReadLine matches each line against the few exact statements it accepts and
 * uses a State to track which objects, folder and file are set. It checks the named folders and
 * files on disk and appends SetDate and CopyFiles actions. Only a script whose every line passes
 * yields actions, so a refused script changes nothing. Apply then runs the actions in order: it
 * sets modification times with utimensat and copies each file through a temporary file renamed
 * over the target.
 */
#include "platform/scripthost/scripthost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace platform::scripthost {

namespace fs = std::filesystem;

namespace {

// False for an empty string, so a missing field never counts as a number.
bool Digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Callers check with Digits first; each character adds its digit, so "09" gives 9.
int Number(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// Byte-wise comparison after tolower, used to match an extension such as "DLL" against "dll".
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Reads one statement line: fixed parts and string literals ("" is a quote inside).
class Line {
public:
    explicit Line(std::string_view text) : s_(text) {}
    // Matches part exactly at the cursor and moves past it; on a mismatch the cursor stays where
    // it was.
    bool Fixed(std::string_view part) {
        if (s_.substr(pos_, part.size()) != part) return false;
        pos_ += part.size();
        return true;
    }
    // Reads a double-quoted literal at the cursor, so the text "a""b" gives a"b; an unterminated
    // literal gives nullopt and leaves the cursor unmoved.
    std::optional<std::string> Literal() {
        if (pos_ >= s_.size() || s_[pos_] != '"') return std::nullopt;
        std::string out;
        for (std::size_t i = pos_ + 1; i < s_.size(); ++i) {
            if (s_[i] != '"') {
                out += s_[i];
            } else if (i + 1 < s_.size() && s_[i + 1] == '"') {
                out += '"';
                ++i;
            } else {
                pos_ = i + 1;
                return out;
            }
        }
        return std::nullopt;
    }
    bool End() const { return pos_ == s_.size(); }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

// `prefix "literal" suffix`, nothing else on the line.
std::optional<std::string> Wrapped(std::string_view text, std::string_view prefix,
                                   std::string_view suffix) {
    // An empty suffix lets the literal end the line, which the ModifyDate statement relies on.
    Line l(text);
    if (!l.Fixed(prefix)) return std::nullopt;
    auto v = l.Literal();
    if (!v || !l.Fixed(suffix) || !l.End()) return std::nullopt;
    return v;
}

// A single path component: no separators and not . or .., so joining it to a folder stays inside
// that folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// "<folder>/*.<ext>" with letters and digits in the extension, or "<folder>/<plain name>"
// of one file (the program's own files here have no extension).
bool SplitMask(const std::string& source, fs::path& folder, std::string& ext, std::string& name) {
    const std::size_t slash = source.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string mask = source.substr(slash + 1);
    if (mask.find('*') == std::string::npos) {
        std::error_code ec;
        folder = source.substr(0, slash);
        name = mask;
        return PlainName(name) && fs::is_regular_file(folder / name, ec);
    }
    // At least one character must follow "*.", so "*." alone or "a*.dll" is refused.
    if (mask.size() < 3 || mask.compare(0, 2, "*.") != 0) return false;
    ext = mask.substr(2);
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    folder = source.substr(0, slash);
    return true;
}

// Relative paths are refused so the result does not depend on the working directory; a filesystem
// error counts as not a folder.
bool Folder(const fs::path& p) {
    std::error_code ec;
    return p.is_absolute() && fs::is_directory(p, ec);
}

// What the script has set up so far.
struct State {
    // dim, app and fso record which setup statements have run; dir is the folder opened by
    // NameSpace and file the one picked from it by ParseName.
    bool dim = false, app = false, fso = false;
    std::optional<fs::path> dir, file;
};

// One line into the state and the actions; the reason when it is not a statement of ours.
std::string ReadLine(std::string_view text, State& st, std::vector<Action>& out) {
    // Blank lines are skipped, even before the Dim line; every other line must match a statement
    // exactly, spaces included.
    if (text.empty()) return {};
    if (text == "Dim oFso, oApp, oDir, oFile") {
        st.dim = true;
        return {};
    }
    if (!st.dim) return "variables used before Dim";
    if (text == "Set oApp=CreateObject(\"Shell.Application\")") {
        st.app = true;
        return {};
    }
    if (text == "Set oFso=CreateObject(\"Scripting.FileSystemObject\")") {
        st.fso = true;
        return {};
    }
    if (auto folder = Wrapped(text, "Set oDir=oApp.NameSpace(", ")")) {
        if (!st.app) return "NameSpace without the shell object";
        if (!Folder(*folder)) return "not a folder: " + *folder;
        // A new folder forgets the chosen file, so ModifyDate after NameSpace needs a new
        // ParseName.
        st.dir = fs::path(*folder);
        st.file.reset();
        return {};
    }
    if (auto name = Wrapped(text, "Set oFile=oDir.ParseName(", ")")) {
        if (!st.dir) return "ParseName without a folder";
        std::error_code ec;
        // The file is checked while reading, so a missing file refuses the script before any
        // action runs.
        if (!PlainName(*name) || !fs::is_regular_file(*st.dir / *name, ec))
            return "no such file: " + *name;
        st.file = *st.dir / *name;
        return {};
    }
    if (auto date = Wrapped(text, "oFile.ModifyDate = ", "")) {
        if (!st.file) return "ModifyDate without a file";
        auto when = ParseModifyDate(*date);
        if (!when) return "not a date: " + *date;
        Action a;
        a.kind = Action::SetDate;
        a.file = *st.file;
        a.when = *when;
        out.push_back(a);
        return {};
    }
    Line l(text);
    // Accepts oFso.CopyFile "<source>", "<target>", True with exactly that spacing; the shape is
    // checked before the fso flag, so a malformed line gets the general message.
    if (l.Fixed("oFso.CopyFile ")) {
        auto source = l.Literal();
        std::optional<std::string> target;
        if (source && l.Fixed(", ")) target = l.Literal();
        if (!target || !l.Fixed(", True") || !l.End())
            return "not a statement: " + std::string(text);
        if (!st.fso) return "CopyFile without the file-system object";
        Action a;
        a.kind = Action::CopyFiles;
        if (!SplitMask(*source, a.from, a.extension, a.name) || !Folder(a.from))
            return "not a folder and mask: " + *source;
        // The target must be an absolute, existing folder written with a trailing slash, such as
        // /opt/app/.
        if (target->empty() || target->back() != '/' || !Folder(*target))
            return "not a folder: " + *target;
        a.to = fs::path(*target);
        out.push_back(a);
        return {};
    }
    return "not a statement: " + std::string(text);
}

// UTIME_OMIT leaves the access time alone; only the modification time becomes when, with zero
// nanoseconds.
bool SetTime(const fs::path& file, std::time_t when, std::string* error) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = when;
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0) return true;
    *error = file.string() + ": " + std::strerror(errno);
    return false;
}

// Repeats write until every byte is out and retries on EINTR; a zero-byte write counts as failure,
// so the loop cannot spin.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// Source over target through a temporary file beside the target.
bool CopyOne(const fs::path& source, const fs::path& target, std::string* error) {
    // The source's mode and times are taken first, then its whole content is read into memory.
    struct stat src {};
    if (::stat(source.c_str(), &src) != 0) {
        *error = source.string() + ": " + std::strerror(errno);
        return false;
    }
    std::ifstream in(source, std::ios::binary);
    std::ostringstream bytes;
    if (in.is_open()) bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        *error = source.string() + ": cannot be read";
        return false;
    }
    struct stat old {};
    // An existing target keeps its permissions; a new one takes the source's.
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? old.st_mode : src.st_mode;
    // A hidden name in the target's own folder keeps the final rename on one filesystem, so the
    // target is replaced in one step; mkstemp fills in the six X characters.
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = target.string() + ": " + std::strerror(errno);
        return false;
    }
    // The source's access and modification times go onto the copy. fsync runs before the times are
    // set and before the rename, so the data is on disk when the new name appears.
    const timespec times[2] = {src.st_atim, src.st_mtim};
    const bool ok = WriteAll(fd, bytes.str()) && ::fchmod(fd, mode & 07777) == 0 &&
                    ::fsync(fd) == 0 && ::futimens(fd, times) == 0;
    // errno is saved before close can change it; when ok is true, any failure below is the
    // rename's and is read from errno at that point.
    const int err = errno;
    ::close(fd);
    // On any failure the temporary file is removed and the target keeps its old content.
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        *error = target.string() + ": " + std::strerror(ok ? errno : err);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool CopyMatching(const Action& a, std::string* error) {
    // A named file is copied alone; otherwise each regular file in from with a matching extension
    // is copied under its own name.
    if (!a.name.empty()) return CopyOne(a.from / a.name, a.to / a.name, error);
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(a.from, ec)) {
        const std::string ext = e.path().extension().string();
        // extension() keeps the dot, so ".DLL" gives "DLL"; files with no extension are skipped.
        if (!e.is_regular_file(ec) || ext.size() < 2 || !SameNoCase(ext.substr(1), a.extension))
            continue;
        // The first failed copy stops the loop; files copied before it stay copied.
        if (!CopyOne(e.path(), a.to / e.path().filename(), error)) return false;
    }
    // A listing error ends the loop early and is reported here.
    if (ec) *error = a.from.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

// Checks the fixed shape first, then the digits, then the ranges. hour % 12 maps 12 to 0, so
// "12:30:00 AM" becomes 00:30 and "00:30:00 PM" becomes 12:30.
std::optional<std::time_t> ParseModifyDate(std::string_view s) {
    // YYYY/MM/DD hh:mm:ss AM
    if (s.size() != 22 || s[4] != '/' || s[7] != '/' || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':' || s[19] != ' ')
        return std::nullopt;
    const std::string_view half = s.substr(20);
    if (half != "AM" && half != "PM") return std::nullopt;
    for (std::string_view part : {s.substr(0, 4), s.substr(5, 2), s.substr(8, 2), s.substr(11, 2),
                                  s.substr(14, 2), s.substr(17, 2)})
        if (!Digits(part)) return std::nullopt;
    const int hour = Number(s.substr(11, 2)), minute = Number(s.substr(14, 2)),
              second = Number(s.substr(17, 2));
    if (hour > 12 || minute > 59 || second > 59) return std::nullopt;
    std::tm t{};
    t.tm_year = Number(s.substr(0, 4)) - 1900;
    t.tm_mon = Number(s.substr(5, 2)) - 1;
    t.tm_mday = Number(s.substr(8, 2));
    t.tm_hour = hour % 12 + (half == "PM" ? 12 : 0);
    t.tm_min = minute;
    t.tm_sec = second;
    // tm_isdst -1 lets mktime decide daylight saving for the local time.
    t.tm_isdst = -1;
    const std::tm asked = t;
    const std::time_t when = std::mktime(&t);
    // mktime moves a day that does not exist (February 30th) into the next month.
    if (when == -1 || t.tm_mday != asked.tm_mday || t.tm_mon != asked.tm_mon) return std::nullopt;
    return when;
}

// Lines end at \n, with one trailing \r removed, and are numbered from 1 for the message; State
// carries over from line to line, and the first refused line ends reading.
std::optional<std::vector<Action>> ReadScript(std::string_view text, std::string* error) {
    State st;
    std::vector<Action> out;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        std::string why = ReadLine(line, st, out);
        if (!why.empty()) {
            *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
    }
    return out;
}

// Actions run in script order; when one fails, the earlier ones stay done.
bool Apply(const std::vector<Action>& actions, std::string* error) {
    for (const Action& a : actions) {
        const bool ok =
            a.kind == Action::SetDate ? SetTime(a.file, a.when, error) : CopyMatching(a, error);
        if (!ok) return false;
    }
    return true;
}

int Main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: vido-scripthost <script>\n";
        return 64;
    }
    // The whole file is read before parsing, and nothing is applied unless every line is accepted.
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in.is_open()) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 2;
    }
    const auto actions = ReadScript(text.str(), &error);
    if (!actions) {
        std::cerr << argv[1] << ": " << error << "; nothing done\n";
        return 2;
    }
    if (!Apply(*actions, &error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace platform::scripthost
