#pragma once
// A report definition as stored in izvestaji.sadrzaj: XML with the page, the declared
// parameter kinds, the SQL data sets and the bands with their elements. Measures are in
// millimetres from the band's top-left corner.
//
// <report dataset="stavke" font="DejaVu Sans" size="9">
//   <page size="A4" orientation="portrait" left="15" top="12" right="15" bottom="12"/>
//   <param name="POSLSHEMA" kind="identifier"/>   (value, identifier or list)
//   <dataset name="stavke">select ... from :POSLSHEMA.vido_stav where dokid=:DOKID</dataset>
//   <band kind="detail" height="5">
//     <field x="0" w="20" h="5" data="stavke.kol" picture="999,999.999" align="right"/>
//   </band>
// </report>
//
// Band kinds: pageheader and pagefooter on every page, title once at the start, header
// after the page header on every page, groupheader/groupfooter around each run of detail
// rows with the same value of group="column", detail once per row of the report's data
// set, summary once at the end. Elements: text (its own text; "{PAGE}" and "{PAGES}" in
// it become the page number and count), field (data="set.column",
// param="NAME" or sys="page|pages|date|time"; agg="sum|count" totals the column over the
// group in a group footer, over all rows elsewhere), line (x1 y1 x2 y2) and box.

#include <map>
#include <string>
#include <vector>

#include <QByteArray>

namespace vido {

struct ReportFont {
    std::string family;
    double size = 9;
    bool bold = false;
    bool italic = false;
};

struct ReportElement {
    enum class Kind { Text, Field, Line, Box };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;  // line: x, y to x + w, y + h
    std::string text;                   // text; prefix of a field
    std::string suffix;
    std::string data;  // "set.column"
    std::string param;
    std::string sys;
    std::string agg;
    std::string picture;
    std::string align = "left";  // left, right, center
    ReportFont font;
    double lineWidth = 0.2;
    std::string fill;  // box fill colour ("" none)
};

struct ReportBand {
    std::string kind;
    double height = 0;
    std::string group;  // column of the report's data set (group bands)
    std::vector<ReportElement> elements;
};

struct ReportDataSet {
    std::string name;
    std::string connection;  // "" the first one given
    std::string sql;
};

struct ReportDef {
    std::string pageSize = "A4";
    bool landscape = false;
    double left = 15, top = 12, right = 15, bottom = 12;
    double pageWidth = 210, pageHeight = 297;
    ReportFont font{"DejaVu Sans", 9, false, false};
    std::string dataset;                            // the data set the detail band walks
    std::map<std::string, std::string> paramKinds;  // upper-case name -> kind
    std::vector<ReportDataSet> datasets;
    std::vector<ReportBand> bands;

    const ReportBand* Band(const std::string& kind) const;
};

// Reads a definition; throws ReportError naming the line and what is wrong.
ReportDef ParseReportDef(const QByteArray& xml);

}  // namespace vido
