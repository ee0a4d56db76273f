#include "vido/setup/pghba.h"

#include <algorithm>
#include <cctype>

#include "runtime/text.h"
#include "vido/shell/filehelpers.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

bool Digits(const std::string& s, std::size_t most) {
    return !s.empty() && s.size() <= most &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string Item(const rt::Value& list, std::size_t i) { return list[i].ToText(); }

int RowOf(const std::string& firstOctet) {
    if (firstOctet == "127") return kHbaLocal;
    if (firstOctet == "0") return kHbaAll;
    return kHbaNetwork;
}

std::string KnownMask(const std::string& mask) {
    for (const char* m : kHbaMasks)
        if (mask == m) return mask;
    return "";
}

// Reads one line into its row; false when the line is not a usable IPv4 host line.
bool ReadLine(const std::string& line, HbaRows& rows) {
    if (line.empty() || line[0] == '#' || rt::AllTrim(line).empty()) return false;
    const rt::Value fields = READDEFFROMSTRING(SPACEREMOVE(line), " ", "NE");
    if (fields.Size() < 4) return false;
    const std::string address = Item(fields, 4);
    const std::size_t slash = address.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string host = address.substr(0, slash);
    if (host.find("::1") != std::string::npos) return false;
    const rt::Value octets = READDEFFROMSTRING(host, ".", "NE");
    if (octets.Size() != 4) return false;
    HbaRow row;
    for (std::size_t i = 0; i < 4; ++i) {
        row.octets[i] = Item(octets, i + 1);
        if (!Digits(row.octets[i], 3)) return false;
    }
    row.ticked = true;
    row.mask = KnownMask(address.substr(slash));
    rows[RowOf(row.octets[0])] = row;
    return true;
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
    // The server writes its file with LF line ends here: a lone LF ends a line too.
    std::string text;
    text.reserve(fileText.size());
    for (std::size_t i = 0; i < fileText.size(); ++i) {
        const bool loneLf = fileText[i] == '\n' && (i == 0 || fileText[i - 1] != '\r');
        text += loneLf ? '\r' : fileText[i];
    }
    HbaRows rows = DefaultHbaRows();
    for (const std::string& line : FILETOARRAY(text)) ReadLine(line, rows);
    return rows;
}

std::string HbaHostLine(const HbaRow& row) {
    std::string address;
    for (std::size_t i = 0; i < row.octets.size(); ++i) {
        if (i > 0) address += '.';
        std::string octet = row.octets[i];
        octet.erase(std::remove(octet.begin(), octet.end(), ' '), octet.end());
        address += octet;
    }
    return "host    all    all    " + address + row.mask + "    md5\r\n";
}

std::string HbaRowProblem(const HbaRow& row, int index) {
    const std::string caption = std::string("\"") + HbaRowCaption(index) + "\"";
    for (std::string octet : row.octets) {
        octet.erase(std::remove(octet.begin(), octet.end(), ' '), octet.end());
        if (!Digits(octet, 3) || std::stoi(octet) > 255)
            return "Adresa u redu " + caption + " nije ispravna !";
    }
    if (KnownMask(row.mask).empty()) return "Maska u redu " + caption + " nije odabrana !";
    return "";
}

HbaRewrite RewriteHba(std::string_view fileText, const HbaRows& rows) {
    HbaRewrite out;
    const std::size_t v4 = fileText.find(kHbaIpv4Marker);
    const std::size_t v6 = fileText.find(kHbaIpv6Marker);
    if (v4 == std::string_view::npos || v6 == std::string_view::npos || v6 < v4) {
        out.problem = "Fajl pg_hba.conf nema oznake IPv4 i IPv6 konekcija, nije promenjen !";
        return out;
    }
    std::string block = std::string(kHbaIpv4Marker) + "\r\n";
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (!rows[i].ticked) continue;
        if (std::string problem = HbaRowProblem(rows[i], i); !problem.empty()) {
            out.problem = problem;
            return out;
        }
        block += HbaHostLine(rows[i]);
    }
    out.text = std::string(fileText.substr(0, v4)) + block + std::string(fileText.substr(v6));
    out.ok = true;
    return out;
}

}  // namespace vido
