#pragma once
// The data-set grid's columns and colours: the colour schema (ten colours, read from
// root.qbrwcolor by code, built-in ones where the table gives none), the presentation
// settings {code, value} each column is made from, and the column those settings describe.

#include <QFont>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/value.h"

namespace vido {

// Colour schema entries, in the order of a schema's ten colours (0-based here; a schema's
// colour numbers count from 1).
enum SchemaColor : int {
    kPanBg = 0,  // background outside the cells
    kHdrBg,
    kHdrFg,
    kFutBg,
    kFutFg,
    kDatBg,  // rows with an even record number
    kDatEx,  // rows with an odd record number; the columns' base background
    kDatFg,
    kSelBg,  // the cursor row
    kSelFg,
};
using SchemaColors = std::array<long, 10>;

SchemaColors BuiltInColors();
// "{r,g,b}" with three whole numbers 0..255 -> the RGB colour; nullopt otherwise.
std::optional<long> ParseRgbText(const std::string& text);
// Reads the schema of that code on the default connection; every entry the table does not
// give (no table, no row, a null or malformed colour) is the built-in one.
SchemaColors LoadColorSchema(const std::string& code);

// Presentation codes of a grid column.
enum ColumnCode : int {
    kColFgClr = 101,
    kColBgClr = 102,
    kColHiliteFgClr = 103,
    kColHiliteBgClr = 104,
    kColFont = 105,
    kColAlign = 110,
    kColHSep = 111,
    kColVSep = 112,
    kColRowSep = 113,
    kColColSep = 114,
    kColFrame = 115,
    kColWidth = 116,
    kHdrFgClr = 117,
    kHdrBgClr = 118,
    kHdrFont = 119,
    kHdrFrame = 120,
    kHdrAlign = 121,
    kHdrCaption = 123,
    kFtrFgClr = 124,
    kFtrBgClr = 125,
    kFtrFont = 126,
    kFtrFrame = 127,
    kFtrAlign = 128,
    kFtrCaption = 130,
};
using ColumnSettings = std::vector<std::pair<int, rt::Value>>;

// "naziv" -> "Naziv", "s" -> "S".
std::string HeadingText(const std::string& name);
// The font text of a size: "8" + ".Courier New CE".
std::string FontText(int size, const std::string& face);

// What the grid needs of one shown column, besides its settings.
struct ColumnSource {
    std::string name;   // as in ColNames
    long position = 0;  // in the data set
    char type = 'C';    // C, N, D, L (others shown as text)
    long length = 0;    // structure length
    rt::Value picture;  // ColPictures entry (NIL when none)
};

// The settings of one column in a fixed order, heading first, then cells; footer settings
// only with a footer.
ColumnSettings BuildColumnSettings(const ColumnSource& src, const SchemaColors& colors,
                                   int fontSize, bool footer, const rt::Value& colAttrib);
// The column width in characters for code 116, nullopt for none.
std::optional<int> ColumnWidth(const ColumnSource& src);

// One column of the grid as its settings make it.
struct DsColumn {
    std::string name;   // ColNames entry
    long position = 0;  // data-set column
    char type = 'C';
    bool logical = false;      // shown as images
    std::string heading;       // heading caption
    std::string footer;        // footer caption
    std::string picture;       // display picture, "" none
    std::optional<int> width;  // in characters
    Qt::Alignment align = Qt::AlignLeft;
    Qt::Alignment headAlign = Qt::AlignLeft;
    Qt::Alignment footAlign = Qt::AlignLeft;
    long fg = 0, bg = 0, selFg = 0, selBg = 0;
    long headFg = 0, headBg = 0, footFg = 0, footBg = 0;
    QFont font, headFont, footFont;
    std::string tooltip;
    int sortState = 0;  // the heading's cargo: 0, 1 ascending, 2 descending
};

// Applies settings in order (a later pair of the same code wins); unknown codes are ignored.
void ApplyColumnSettings(DsColumn& col, const ColumnSettings& settings);

}  // namespace vido
