/*
 * Turns a data-set column's description and a colour schema into an ordered list of {code, value}
 * presentation settings, and applies such a list to a DsColumn. LoadColorSchema starts from the
 * built-in colours and overwrites each entry whose text in the qbrwcolor row of the given code
 * parses as "{r,g,b}". BuildColumnSettings then picks the heading, cell, cursor and footer colours
 * from that array by SchemaColor index. The caller's colAttrib pairs are appended last, so
 * ApplyColumnSettings, where a later pair wins, gives them the final say.
 */
#include "vido/controls/dsbrowsecolumns.h"

#include <QString>

#include <cctype>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

long Rgb(int r, int g, int b) { return platform::GraMakeRGBColor(r, g, b); }

const char* const kCrLf = "\r\n";

}  // namespace

// The ten values follow SchemaColor order: a grey panel, grey heading with black text, grey footer
// with black text, white data rows with black text, and a cursor row of (173,181,206) with black
// text.
SchemaColors BuiltInColors() {
    return {Rgb(192, 192, 192), Rgb(192, 192, 192), Rgb(0, 0, 0), Rgb(192, 192, 192), Rgb(0, 0, 0),
            Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(173, 181, 206), Rgb(0, 0, 0)};
}

std::optional<long> ParseRgbText(const std::string& text) {
    const std::string t = rt::AllTrim(text);
    // Only trimmed text wrapped in braces gets further. "{}" passes this test but then fails in
    // take, because its only part is empty.
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return std::nullopt;
    std::vector<int> parts;
    std::string cur;
    // take checks the text gathered since the last comma. After trimming it must be one to three
    // digits with a value of at most 255, so " 12 " is accepted, while "-1", "1.5" and "256" are
    // rejected.
    auto take = [&]() -> bool {
        const std::string p = rt::AllTrim(cur);
        cur.clear();
        if (p.empty() || p.size() > 3) return false;
        for (char c : p)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        const int v = std::stoi(p);
        if (v > 255) return false;
        parts.push_back(v);
        return true;
    };
    // Walks the characters between the braces and splits at commas; an empty part, as in "{1,,3}",
    // fails at once.
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == ',') {
            if (!take()) return std::nullopt;
        } else {
            cur += t[i];
        }
    }
    // The last part is taken after the loop, and exactly three parts are required, so "{1,2}" and
    // "{1,2,3,4}" both give nullopt.
    if (!take() || parts.size() != 3) return std::nullopt;
    return Rgb(parts[0], parts[1], parts[2]);
}

SchemaColors LoadColorSchema(const std::string& code) {
    SchemaColors colors = BuiltInColors();
    // Checking pg_tables first means a database without root.qbrwcolor gets the built-in colours
    // rather than a failing query.
    auto q = TQuery::New();
    q->Query = std::string("select *") + kCrLf + "from pg_tables" + kCrLf +
               "where schemaname='root' and tablename='qbrwcolor';" + kCrLf;
    auto res = relata::PGUSE(nullptr, rt::Value(q));
    const bool exists = res && res->Exist();
    relata::PGCLOSE(res);
    if (!exists) return colors;

    // Each colour is cast to text so that it arrives as "{r,g,b}" for ParseRgbText; $SIFRA is
    // filled from code through SetNoIVar under the name Sifra.
    q->Query = std::string(
                   "select pan_bg::text, hdr_bg::text, hdr_fg::text, fut_bg::text, "
                   "fut_fg::text, dat_bg::text, dat_ex::text, dat_fg::text, sel_bg::text, "
                   "sel_fg::text") +
               kCrLf + "from qbrwcolor" + kCrLf + "where sifra=$SIFRA;" + kCrLf;
    q->SetNoIVar("Sifra", rt::Value(code));
    res = relata::PGUSE(nullptr, rt::Value(q));
    if (res && res->Exist()) {
        res->GoTop();
        // Only the first row and at most ten fields are read. Field numbers count from 1, so field
        // i fills entry i-1; for example, field 9 (sel_bg) sets kSelBg.
        const long n = std::min<long>(res->cols, 10);
        for (long i = 1; i <= n; ++i) {
            // A null or malformed colour keeps the built-in one of its entry.
            const rt::Value v = res->FieldGet(i);
            if (v.IsText())
                if (auto c = ParseRgbText(v.Text())) colors[std::size_t(i - 1)] = *c;
        }
    }
    relata::PGCLOSE(res);
    return colors;
}

std::string HeadingText(const std::string& name) {
    // An empty or one-character name is just upper-cased. For longer names SubStr counts from 1,
    // so position 2 takes everything after the first letter.
    if (rt::Len(name) <= 1) return rt::Upper(name);
    return rt::Upper(rt::Left(name, 1)) + rt::Lower(rt::SubStr(name, 2));
}

std::string FontText(int size, const std::string& face) { return std::to_string(size) + face; }

std::optional<int> ColumnWidth(const ColumnSource& src) {
    const rt::Value& e = src.picture;
    // A picture counts as given when it is non-empty text or a number.
    const bool given = (e.IsText() && !e.Text().empty()) || e.IsNumber();
    if (given) {
        switch (src.type) {
            case 'N': {
                const long len = e.IsText() ? long(rt::Len(e.Text())) : long(e.Int());
                // The width is the larger of the picture length (or its numeric value) and the
                // structure length: picture "999.99" with length 8 gives 8.
                return int(std::max(len, src.length));
            }
            case 'D': return 10;  // dd.MM.yyyy
            // A logical column with a picture gets no width; without one it takes its heading's
            // length, so "placeno" gives 7.
            case 'L': return std::nullopt;
            // Other types take the picture's numeric value, or its text length.
            default: return e.IsNumber() ? int(e.Int()) : int(rt::Len(e.Text()));
        }
    }
    if (src.type == 'L') return int(rt::Len(HeadingText(src.name)));
    return std::nullopt;
}

ColumnSettings BuildColumnSettings(const ColumnSource& src, const SchemaColors& colors,
                                   int fontSize, bool footer, const rt::Value& colAttrib) {
    const bool num = src.type == 'N';
    // Numbers are right-aligned (2) and everything else left-aligned (0), for the heading, the
    // cells and the footer alike.
    const rt::Value align(num ? 2 : 0);
    auto clr = [&](SchemaColor c) { return rt::Value(colors[std::size_t(c)]); };
    // Cells take kDatEx as their base background; kDatBg is not used in these settings.
    ColumnSettings s{
        {kHdrCaption, rt::Value(HeadingText(src.name))},
        {kHdrFrame, rt::Value(18)},
        {kHdrBgClr, clr(kHdrBg)},
        {kHdrFgClr, clr(kHdrFg)},
        {kHdrAlign, align},
        {kHdrFont, rt::Value(FontText(fontSize, ".Courier New CE Bold"))},
        {kColFont, rt::Value(FontText(fontSize, ".Courier New CE"))},
        {kColAlign, align},
        {kColFgClr, clr(kDatFg)},
        {kColBgClr, clr(kDatEx)},
        {kColHSep, rt::Value(1)},
        {kColVSep, rt::Value(1)},
        {kColRowSep, rt::Value(2)},
        {kColColSep, rt::Value(2)},
        {kColFrame, rt::Value(18)},
        {kColHiliteFgClr, clr(kSelFg)},
        {kColHiliteBgClr, clr(kSelBg)},
    };
    if (footer) {
        s.push_back({kFtrCaption, rt::Value("")});
        s.push_back({kFtrFrame, rt::Value(34)});
        s.push_back({kFtrBgClr, clr(kFutBg)});
        s.push_back({kFtrFgClr, clr(kFutFg)});
        s.push_back({kFtrAlign, align});
        s.push_back({kFtrFont, rt::Value(FontText(fontSize, ".Courier New CE"))});
    }
    // The width goes after the fixed settings and before colAttrib, so a caller's own 116 pair
    // overrides it.
    if (auto w = ColumnWidth(src)) s.push_back({kColWidth, rt::Value(*w)});
    // A colAttrib entry is used only if it is an array of at least two elements with a number
    // first; anything else is skipped, and elements after the second are ignored.
    if (colAttrib.IsArray())
        for (const rt::Value& a : *colAttrib.Arr())
            if (a.IsArray() && a.Arr()->size() >= 2 && (*a.Arr())[0].IsNumber())
                s.push_back({int((*a.Arr())[0].Int()), (*a.Arr())[1]});
    return s;
}

void ApplyColumnSettings(DsColumn& col, const ColumnSettings& settings) {
    auto alignOf = [](const rt::Value& v) -> Qt::Alignment {
        const long a = v.IsNumber() ? long(v.Int()) : 0;
        // 2 means right, 1 means centred, and anything else, including a non-number, means left.
        return a == 2 ? Qt::AlignRight : a == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    };
    // A non-number colour, or a font that is not text, leaves the column's current value in place.
    auto colorOf = [](const rt::Value& v, long dflt) {
        return v.IsNumber() ? long(v.Int()) : dflt;
    };
    auto fontOf = [](const rt::Value& v, const QFont& dflt) {
        return v.IsText() ? platform::FontOf(QString::fromStdString(v.Text())) : dflt;
    };
    for (const auto& [code, v] : settings) {
        switch (code) {
            case kHdrCaption:
                if (v.IsText()) col.heading = v.Text();
                break;
            case kHdrBgClr: col.headBg = colorOf(v, col.headBg); break;
            case kHdrFgClr: col.headFg = colorOf(v, col.headFg); break;
            case kHdrAlign: col.headAlign = alignOf(v); break;
            case kHdrFont: col.headFont = fontOf(v, col.headFont); break;
            case kColFont: col.font = fontOf(v, col.font); break;
            case kColAlign: col.align = alignOf(v); break;
            case kColFgClr: col.fg = colorOf(v, col.fg); break;
            case kColBgClr: col.bg = colorOf(v, col.bg); break;
            case kColHiliteFgClr: col.selFg = colorOf(v, col.selFg); break;
            case kColHiliteBgClr: col.selBg = colorOf(v, col.selBg); break;
            case kFtrCaption:
                if (v.IsText()) col.footer = v.Text();
                break;
            case kFtrBgClr: col.footBg = colorOf(v, col.footBg); break;
            case kFtrFgClr: col.footFg = colorOf(v, col.footFg); break;
            case kFtrAlign: col.footAlign = alignOf(v); break;
            case kFtrFont: col.footFont = fontOf(v, col.footFont); break;
            case kColWidth:
                if (v.IsNumber()) col.width = int(v.Int());
                break;
            default: break;  // frames and separators: drawn one way
        }
    }
}

}  // namespace vido
