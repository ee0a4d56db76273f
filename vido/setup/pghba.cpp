/*
 * Splits pg_hba.conf text into lines that keep their own endings, and gives each "host all all
 * a.b.c.d/n method" line the dialog row its first octet picks. ReadHbaRows lets the last line of
 * each row win. RewriteHba checks the markers and ticked rows, drops a changed row's lines,
 * inserts one new line and copies every other line unchanged.
 */
#include "vido/setup/pghba.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "runtime/text.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

// Weakest first: the index is the rank, and a method not listed ranks -1, so its line belongs to
// no row.
constexpr const char* kMethods[] = {"trust", "password", "md5", "scram-sha-256"};

bool Digits(const std::string& s, std::size_t most) {
    return !s.empty() && s.size() <= most &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string Item(const rt::Value& list, std::size_t i) { return list[i].ToText(); }

int MethodRank(const std::string& method) {
    for (int i = 0; i < static_cast<int>(std::size(kMethods)); ++i)
        if (method == kMethods[i]) return i;
    return -1;
}

int RowOf(const std::string& firstOctet) {
    if (firstOctet == "127") return kHbaLocal;
    if (firstOctet == "0") return kHbaAll;
    return kHbaNetwork;
}

// A mask outside the list, such as "/28", reads as none, which HbaRowProblem refuses.
std::string KnownMask(const std::string& mask) {
    for (const char* m : kHbaMasks)
        if (mask == m) return mask;
    return "";
}

std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// One line of the file, its end included, and the row it stands for.
struct Line {
    std::string text;  // without the line end
    std::string end;   // "\r\n", "\r", "\n" or "" for a last line without one
    int row = -1;      // -1: no row's line
    HbaRow shown;
    std::string address, method;
};

// CR directly followed by LF is one end; a lone CR or LF is another. "a\r\r\nb" gives "a" ending
// CR, "" ending CR LF and "b" with none. Empty text gives no lines.
std::vector<Line> SplitLines(std::string_view file) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t end = file.find_first_of("\r\n", start);
        Line line;
        if (end == std::string_view::npos) {
            line.text = std::string(file.substr(start));
            start = file.size();
        } else {
            line.text = std::string(file.substr(start, end - start));
            const bool crlf = file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n';
            line.end = crlf ? "\r\n" : std::string(1, file[end]);
            start = end + line.end.size();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// "host all all a.b.c.d/n <password method>", fields apart by blanks (tabs are dropped, as
// the dialog always read them): the only lines a row stands for.
void Classify(Line& line) {
    std::string text = line.text;
    text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
    // Tabs are removed before this test, so tabs before "#" still make a comment; lines of blanks
    // only are skipped.
    if (text.empty() || text[0] == '#' || rt::AllTrim(text).empty()) return;
    const rt::Value fields = READDEFFROMSTRING(SPACEREMOVE(text), " ", "NE");
    if (fields.Size() != 5 || Item(fields, 1) != "host" || Item(fields, 2) != "all" ||
        Item(fields, 3) != "all" || MethodRank(Item(fields, 5)) < 0)
        return;
    const std::string address = Item(fields, 4);
    const std::size_t slash = address.rfind('/');
    if (slash == std::string::npos) return;
    const rt::Value octets = READDEFFROMSTRING(address.substr(0, slash), ".", "NE");
    if (octets.Size() != 4) return;
    HbaRow row;
    for (std::size_t i = 0; i < 4; ++i) {
        row.octets[i] = Item(octets, i + 1);
        // Only one to three digits are required here; values above 255 are caught by HbaRowProblem
        // when the row is written.
        if (!Digits(row.octets[i], 3)) return;
    }
    row.ticked = true;
    row.mask = KnownMask(address.substr(slash));
    // The row follows from the address, not from the line's place in the file.
    line.row = RowOf(row.octets[0]);
    line.shown = row;
    line.address = address;
    line.method = Item(fields, 5);
}

std::vector<Line> ReadLines(std::string_view file) {
    std::vector<Line> lines = SplitLines(file);
    for (Line& line : lines) Classify(line);
    return lines;
}

// A line of no row that names the address for ordinary connections: changing the row's
// lines would not do what the dialog shows. Replication lines govern other connections.
bool NamedElsewhere(const std::vector<Line>& lines, const std::string& address) {
    for (const Line& line : lines) {
        if (line.row >= 0) continue;
        const auto fields = HbaFields(line.text);
        if (fields.size() > 1 && fields[1] == "replication") continue;
        if (std::find(fields.begin(), fields.end(), address) != fields.end()) return true;
    }
    return false;
}

std::string Problem(std::string_view fileText, const HbaRows& rows) {
    const std::size_t v4 = fileText.find(kHbaIpv4Marker);
    const std::size_t v6 = fileText.find(kHbaIpv6Marker);
    // RewriteHba relies on this check to know that the IPv6 marker exists.
    if (v4 == std::string_view::npos || v6 == std::string_view::npos || v6 < v4)
        return "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !";
    // Rows are checked top to bottom, and the first problem found is returned.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        if (rows[i].ticked)
            if (std::string problem = HbaRowProblem(rows[i], i); !problem.empty()) return problem;
    return "";
}

}  // namespace

const char* HbaRowCaption(int row) {
    static const char* const kCaptions[] = {"Lokalno", "Lokalna mreža", "Sve mreže"};
    return kCaptions[row];
}

HbaRows DefaultHbaRows() {
    HbaRows rows;
    rows[kHbaLocal].mask = "/32";
    rows[kHbaNetwork].mask = "/24";
    rows[kHbaAll].mask = "/0";
    return rows;
}

HbaRows ReadHbaRows(std::string_view fileText) {
    HbaRows rows = DefaultHbaRows();
    for (const Line& line : ReadLines(fileText))
        if (line.row >= 0) rows[line.row] = line.shown;
    return rows;
}

std::string HbaAddress(const HbaRow& row) {
    std::string address;
    for (std::size_t i = 0; i < row.octets.size(); ++i) {
        if (i > 0) address += '.';
        address += WithoutBlanks(row.octets[i]);
    }
    return address + row.mask;
}

std::string HbaHostLine(const HbaRow& row, const std::string& method) {
    // Always CR LF, whatever endings the file uses.
    return "host    all    all    " + HbaAddress(row) + "    " + method + "\r\n";
}

std::string HbaRowProblem(const HbaRow& row, int index) {
    const std::string caption = std::string("\"") + HbaRowCaption(index) + "\"";
    for (const std::string& octet : row.octets)
        if (!Digits(WithoutBlanks(octet), 3) || std::stoi(WithoutBlanks(octet)) > 255)
            return "Adresa u redu " + caption + " nije ispravna !";
    if (KnownMask(row.mask).empty()) return "Maska u redu " + caption + " nije odabrana !";
    return "";
}

std::vector<std::string> HbaFields(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line) {
        // A "#" anywhere ends the fields; LF needs no handling because lines arrive already split.
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

std::string StrongerHbaMethod(const std::string& a, const std::string& b) {
    // Ties keep a: ("md5", "scram-sha-256") gives scram-sha-256, and ("scram-sha-256", "trust")
    // keeps scram-sha-256.
    return MethodRank(b) > MethodRank(a) ? b : a;
}

HbaRewrite RewriteHba(std::string_view fileText, const HbaRows& rows, const std::string& method) {
    HbaRewrite out;
    if ((out.problem = Problem(fileText, rows)) != "") return out;
    std::vector<Line> lines = ReadLines(fileText);
    std::vector<std::string> added(lines.size() + 1);  // new lines before each line
    std::vector<bool> dropped(lines.size());
    // Problem found the IPv6 marker, which holds no line end, so this search stops at the line
    // that holds it.
    std::size_t v6Line = 0;
    while (lines[v6Line].text.find(kHbaIpv6Marker) == std::string::npos) ++v6Line;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        std::vector<std::size_t> own;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].row == r) own.push_back(i);
        const std::string address = rows[r].ticked ? HbaAddress(rows[r]) : "";
        // A row is kept only when ticked and its address equals its last line's address; an
        // unticked row's "" matches no line.
        if (!own.empty() && lines[own.back()].address == address) continue;  // as it was
        if (own.empty() && !rows[r].ticked) continue;
        out.changed[r] = true;
        for (std::size_t i : own) {
            // A removed address that a line of no row also names refuses the whole rewrite, and
            // out.text stays empty.
            if (NamedElsewhere(lines, lines[i].address)) {
                out.problem = "Adresa " + lines[i].address +
                              " se nalazi i u redu koji ovaj prozor ne menja; fajl nije snimljen !";
                return out;
            }
            dropped[i] = true;
        }
        if (!rows[r].ticked) continue;
        if (NamedElsewhere(lines, address)) {
            out.problem = "Adresa " + address +
                          " se nalazi i u redu koji ovaj prozor ne menja; fajl nije snimljen !";
            return out;
        }
        // Example: method "md5" replacing a "scram-sha-256" line writes scram-sha-256.
        const std::string strength =
            own.empty() ? method : StrongerHbaMethod(method, lines[own.back()].method);
        // Placed before the dropped last line, the new line takes that line's place; rows with no
        // line go before the IPv6 marker line, in row order.
        added[own.empty() ? v6Line : own.back()] += HbaHostLine(rows[r], strength);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.text += added[i];
        // A dropped line loses its end too; kept lines keep their own.
        if (!dropped[i]) out.text += lines[i].text + lines[i].end;
    }
    out.ok = true;
    return out;
}

}  // namespace vido
