#pragma once
// The IPv4 host lines of the server's pg_hba.conf as the three rows of the server access
// dialog, and the rewrite of the lines those rows stand for. Only lines of the form
// "host all all a.b.c.d/n <password method>" belong to a row; every other line, comment and
// blank is kept byte for byte where it stands. Pure functions over the file's text.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vido {

inline constexpr const char* kHbaIpv4Marker = "# IPv4 local connections:";
inline constexpr const char* kHbaIpv6Marker = "# IPv6 local connections:";

// The mask entries every row offers, in list order.
inline constexpr std::array<const char*, 5> kHbaMasks = {"/32", "/24", "/16", "/8", "/0"};

enum HbaRowIndex { kHbaLocal = 0, kHbaNetwork = 1, kHbaAll = 2 };

struct HbaRow {
    bool ticked = false;
    std::array<std::string, 4> octets;
    std::string mask;  // one of kHbaMasks; "" when none is selected
};

using HbaRows = std::array<HbaRow, 3>;

// The row captions, top to bottom.
const char* HbaRowCaption(int row);

// Rows unticked with empty octets and their default masks ("/32", "/24", "/0").
HbaRows DefaultHbaRows();

// Lines end at CR LF, CR or LF. Every line of the file counts (also after the IPv6 marker); the
// last line of a row wins. Lines that are not a row's are passed over.
HbaRows ReadHbaRows(std::string_view fileText);

// The row's address as written: "a.b.c.d/m".
std::string HbaAddress(const HbaRow& row);

// "host    all    all    a.b.c.d/m    <method>" CR LF.
std::string HbaHostLine(const HbaRow& row, const std::string& method = "md5");

// Why a ticked row cannot be written ("" when it can): an empty octet, one above 255 or no
// mask selected.
std::string HbaRowProblem(const HbaRow& row, int index);

// The fields of a line as the server splits it: blanks and tabs part them, "#" starts a
// comment.
std::vector<std::string> HbaFields(std::string_view line);

// The stronger of two password methods (trust < password < md5 < scram-sha-256).
std::string StrongerHbaMethod(const std::string& a, const std::string& b);

struct HbaRewrite {
    bool ok = false;
    std::string text;               // the new file when ok
    std::string problem;            // why not, otherwise
    std::array<bool, 3> changed{};  // rows whose lines were written, added or removed
};

// A row that is ticked and shows the address of its line keeps its lines untouched. Any other
// row loses its lines; a ticked one gets one new line in place of its last, or before the
// IPv6 marker when it had none, with `method` but never weaker than the line it replaces.
// Refused when a marker is missing, the IPv6 marker comes first, a ticked row cannot be
// written, or an address that changes also stands in a line of no row.
HbaRewrite RewriteHba(std::string_view fileText, const HbaRows& rows,
                      const std::string& method = "scram-sha-256");

}  // namespace vido
