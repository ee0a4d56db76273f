#pragma once
// The IPv4 host lines of the server's pg_hba.conf as the three rows of the server access
// dialog, and the rewrite of the block between the IPv4 and IPv6 marker lines. Pure
// functions over the file's text.

#include <array>
#include <string>
#include <string_view>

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
// last line of a row wins. Comments, blank lines, the IPv6 loopback and lines without a usable
// a.b.c.d/n fourth field are passed over.
HbaRows ReadHbaRows(std::string_view fileText);

// "host    all    all    a.b.c.d/m    md5" CR LF.
std::string HbaHostLine(const HbaRow& row);

// Why a ticked row cannot be written ("" when it can): an empty octet, one above 255 or no
// mask selected.
std::string HbaRowProblem(const HbaRow& row, int index);

struct HbaRewrite {
    bool ok = false;
    std::string text;     // the new file when ok
    std::string problem;  // why not, otherwise
};

// The text before the IPv4 marker and from the IPv6 marker on kept byte for byte, the block
// between them replaced by the marker line and one host line per ticked row. Refused when a
// marker is missing, the IPv6 marker comes first or a ticked row cannot be written.
HbaRewrite RewriteHba(std::string_view fileText, const HbaRows& rows);

}  // namespace vido
