/*
 * Turns the XML text of a report definition into a ReportDef, checking each attribute as it goes
 * and throwing ReportError with the element's line at the first fault. ParseReportDef reads the
 * root's font and data set, then passes each child to ReadChild, which handles page, param,
 * dataset and band elements; bands read their elements through ReadElement. Fonts cascade from
 * root to band to element, and only the attributes present override. After all children are read,
 * the named report data set must be one of the declared ones, and a detail band needs it.
 */
#include "vido/reports/reportdef.h"

#include <QDomDocument>
#include <QDomElement>
#include <QPageSize>
#include <QSizeF>

#include "runtime/text.h"
#include "vido/reports/reportengine.h"

namespace vido {

namespace {

// The band kinds ReadBand accepts; any other kind attribute fails.
const char* const kBandKinds[] = {"pageheader", "title",       "header",  "groupheader",
                                  "detail",     "groupfooter", "summary", "pagefooter"};

// Every definition error goes through here, so the message names the element's line in the XML.
[[noreturn]] void Fail(const QDomElement& e, const std::string& what) {
    throw ReportError("Definicija izvestaja, red " + std::to_string(e.lineNumber()) + ": " + what);
}

double Measure(const QDomElement& e, const char* name, double fallback) {
    if (!e.hasAttribute(name)) return fallback;
    bool ok = false;
    double v = e.attribute(name).toDouble(&ok);
    if (!ok || v < 0 || v > 2000)
        Fail(e, std::string("nevalidna mera ") + name + "=\"" + e.attribute(name).toStdString() +
                    "\"");
    return v;
}

// An attribute that is present but empty returns the empty string, not the fallback.
std::string Attr(const QDomElement& e, const char* name, const char* fallback = "") {
    return e.hasAttribute(name) ? e.attribute(name).toStdString() : fallback;
}

// Starts from the inherited font so a child overrides only what it sets; bold and italic are true
// only for the exact text "true", so bold="1" turns bold off.
ReportFont ReadFont(const QDomElement& e, const ReportFont& inherited) {
    ReportFont f = inherited;
    if (e.hasAttribute("font")) f.family = Attr(e, "font");
    f.size = Measure(e, "size", f.size);
    // Measure lets 0 through, so size="0" is rejected separately here.
    if (f.size <= 0) Fail(e, "velicina slova mora biti veca od 0");
    if (e.hasAttribute("bold")) f.bold = e.attribute("bold") == "true";
    if (e.hasAttribute("italic")) f.italic = e.attribute("italic") == "true";
    return f;
}

// Only A4 and A5 are known; the paper size comes from Qt in millimetres and is swapped for
// landscape, so A4 landscape gives width 297 and height 210. Missing margins keep the values
// already in the definition.
void ReadPage(const QDomElement& e, ReportDef& def) {
    def.pageSize = Attr(e, "size", "A4");
    def.landscape = e.attribute("orientation") == "landscape";
    QPageSize::PageSizeId id = QPageSize::A4;
    if (def.pageSize == "A5") id = QPageSize::A5;
    else if (def.pageSize != "A4") Fail(e, "nepoznat format papira \"" + def.pageSize + "\"");
    QSizeF mm = QPageSize(id).size(QPageSize::Millimeter);
    def.pageWidth = def.landscape ? mm.height() : mm.width();
    def.pageHeight = def.landscape ? mm.width() : mm.height();
    def.left = Measure(e, "left", def.left);
    def.top = Measure(e, "top", def.top);
    def.right = Measure(e, "right", def.right);
    def.bottom = Measure(e, "bottom", def.bottom);
    // Left 15 plus right 15 on a 210 mm page passes; left 110 plus right 100 fails.
    if (def.left + def.right >= def.pageWidth || def.top + def.bottom >= def.pageHeight)
        Fail(e, "margine su vece od papira");
}

// A line keeps its end point as a width and height relative to its start, so x1=10 x2=50 gives x
// 10 and w 40; other kinds take x, y, w and h directly, where 0 means stretch at layout time.
ReportElement ReadElement(const QDomElement& e, const ReportFont& font) {
    ReportElement el;
    const QString tag = e.tagName();
    if (tag == "text") el.kind = ReportElement::Kind::Text;
    else if (tag == "field") el.kind = ReportElement::Kind::Field;
    else if (tag == "line") el.kind = ReportElement::Kind::Line;
    else if (tag == "box") el.kind = ReportElement::Kind::Box;
    else Fail(e, "nepoznat element <" + tag.toStdString() + ">");
    if (el.kind == ReportElement::Kind::Line) {
        el.x = Measure(e, "x1", 0);
        el.y = Measure(e, "y1", 0);
        el.w = Measure(e, "x2", el.x) - el.x;
        el.h = Measure(e, "y2", el.y) - el.y;
    } else {
        el.x = Measure(e, "x", 0);
        el.y = Measure(e, "y", 0);
        el.w = Measure(e, "w", 0);
        el.h = Measure(e, "h", 0);
    }
    el.font = ReadFont(e, font);
    el.align = Attr(e, "align", "left");
    if (el.align != "left" && el.align != "right" && el.align != "center")
        Fail(e, "nepoznato poravnanje \"" + el.align + "\"");
    el.lineWidth = Measure(e, "width", el.lineWidth);
    el.fill = Attr(e, "fill");
    el.picture = Attr(e, "picture");
    el.suffix = Attr(e, "suffix");
    // Only text elements keep their body text; a field uses text for its prefix instead.
    if (el.kind == ReportElement::Kind::Text) el.text = e.text().toStdString();
    // Everything below concerns fields only.
    if (el.kind != ReportElement::Kind::Field) return el;
    el.text = Attr(e, "prefix");
    el.data = Attr(e, "data");
    el.param = rt::Upper(Attr(e, "param"));
    el.sys = Attr(e, "sys");
    el.agg = Attr(e, "agg");
    // Each non-empty source counts 1, so a field with both data and param, or with none, fails.
    int sources = !el.data.empty() + !el.param.empty() + !el.sys.empty();
    if (sources != 1) Fail(e, "polje mora imati tacno jedan od data, param, sys");
    // Only the dot is checked here; the data set and column are looked up at layout time.
    if (!el.data.empty() && el.data.find('.') == std::string::npos)
        Fail(e, "data mora biti oblika skup.kolona");
    if (!el.sys.empty() && el.sys != "page" && el.sys != "pages" && el.sys != "date" &&
        el.sys != "time")
        Fail(e, "nepoznato sistemsko polje \"" + el.sys + "\"");
    if (!el.agg.empty() && (el.agg != "sum" && el.agg != "count"))
        Fail(e, "nepoznat zbir \"" + el.agg + "\"");
    // A total needs a data column, so agg with param or sys fails.
    if (!el.agg.empty() && el.data.empty()) Fail(e, "zbir trazi data");
    return el;
}

// Group bands must name a column, though whether it exists is checked only at layout time. Child
// elements inherit the band's own font.
ReportBand ReadBand(const QDomElement& e, const ReportFont& font) {
    ReportBand band;
    band.kind = Attr(e, "kind");
    bool known = false;
    for (const char* k : kBandKinds) known = known || band.kind == k;
    if (!known) Fail(e, "nepoznata vrsta trake \"" + band.kind + "\"");
    band.height = Measure(e, "height", 0);
    band.group = Attr(e, "group");
    if ((band.kind == "groupheader" || band.kind == "groupfooter") && band.group.empty())
        Fail(e, "traka grupe trazi group");
    ReportFont bandFont = ReadFont(e, font);
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        band.elements.push_back(ReadElement(c, bandFont));
    return band;
}

// A later page element overwrites an earlier one and a repeated param name replaces its kind, but
// a repeated data set name fails.
void ReadChild(const QDomElement& c, ReportDef& def) {
    const QString tag = c.tagName();
    if (tag == "page") {
        ReadPage(c, def);
    } else if (tag == "param") {
        std::string kind = Attr(c, "kind", "value");
        if (kind != "value" && kind != "identifier" && kind != "list")
            Fail(c, "nepoznata vrsta parametra \"" + kind + "\"");
        def.paramKinds[rt::Upper(Attr(c, "name"))] = kind;
    } else if (tag == "dataset") {
        // The element's text is the SQL; an empty connection means the first connection given when
        // the data is loaded.
        ReportDataSet ds{Attr(c, "name"), Attr(c, "connection"), c.text().toStdString()};
        if (ds.name.empty() || rt::AllTrim(ds.sql).empty()) Fail(c, "skup bez imena ili upita");
        for (const auto& other : def.datasets)
            if (other.name == ds.name) Fail(c, "skup \"" + ds.name + "\" je vec zadat");
        def.datasets.push_back(std::move(ds));
    } else if (tag == "band") {
        def.bands.push_back(ReadBand(c, def.font));
    } else {
        Fail(c, "nepoznat element <" + tag.toStdString() + ">");
    }
}

}  // namespace

// Returns the first band of that kind, or nullptr; further bands of the same kind are kept but
// never found here.
const ReportBand* ReportDef::Band(const std::string& kind) const {
    for (const auto& b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

// XML syntax errors carry the parser's line, since no element exists yet to pass to Fail.
ReportDef ParseReportDef(const QByteArray& xml) {
    QDomDocument doc;
    QString error;
    int line = 0;
    if (!doc.setContent(xml, &error, &line))
        throw ReportError("Definicija izvestaja, red " + std::to_string(line) + ": " +
                          error.toStdString());
    QDomElement root = doc.documentElement();
    if (root.tagName() != "report") Fail(root, "koren mora biti <report>");
    ReportDef def;
    def.font = ReadFont(root, def.font);
    def.dataset = Attr(root, "dataset");
    for (QDomElement c = root.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        ReadChild(c, def);
    // An empty report data set counts as found; otherwise it must match a declared name exactly.
    bool found = def.dataset.empty();
    for (const auto& ds : def.datasets) found = found || ds.name == def.dataset;
    if (!found) Fail(root, "skup \"" + def.dataset + "\" nije zadat");
    // Without a report data set there are no rows to walk, so a detail band is rejected.
    if (def.Band("detail") && def.dataset.empty())
        Fail(root, "traka detail trazi dataset na <report>");
    return def;
}

}  // namespace vido
