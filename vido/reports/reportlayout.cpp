/*
 * Turns a parsed definition and its fetched rows into positioned page items, and formats values
 * for fields. Layouter walks the rows of the report data set once, placing group footers, group
 * headers and detail bands, then the summary, and opens a new page when a band would cross the
 * page footer. Page header, title and header are emitted at each page start and the page footer at
 * each page end. Page numbers are unknown while placing, so texts carry control characters 1 and
 * 2, which ResolvePageCounts replaces after the last page.
 */
#include "vido/reports/reportlayout.h"

#include <string_view>
#include <utility>

#include "platform/gui/picture.h"
#include "runtime/date.h"
#include "runtime/money.h"
#include "runtime/number.h"
#include "runtime/text.h"
#include "vido/data/clock.h"
#include "vido/reports/reportengine.h"

namespace vido {

namespace {

// A picture is numeric only if made of 9, #, comma and dot: "999,999.99" is numeric, "@!" and
// "999X" are not.
bool NumericPicture(const std::string& picture) {
    if (picture.empty() || picture[0] == '@') return false;
    for (char c : picture)
        if (c != '9' && c != '#' && c != ',' && c != '.') return false;
    return true;
}

// Walks the bands over the rows of the report's data set.
class Layouter {
public:
    // The report data set is looked up once; a missing one throws here, before any page is made.
    Layouter(const ReportDef& def, const ReportData& data, const ReportParams& params)
        : def_(def), data_(data), params_(params) {
        out_.width = def.pageWidth;
        out_.height = def.pageHeight;
        out_.landscape = def.landscape;
        if (!def.dataset.empty()) detail_ = &Table(def.dataset);
        footer_ = def.Band("pagefooter");
    }

    // Each row's group key is compared with the previous row's. At a boundary the previous group's
    // footer is placed with row_ set back to its last row, so plain fields show that row, then the
    // header spans the new group. For keys a,a,b this gives header 0..2, details 0 and 1, footer
    // 0..2, header 2..3, detail 2, then the final footer 2..3.
    ReportPages Run() {
        const ReportBand* groupHeader = def_.Band("groupheader");
        const ReportBand* groupFooter = def_.Band("groupfooter");
        const ReportBand* detail = def_.Band("detail");
        StartPage(true);
        std::size_t rows = detail_ ? detail_->rows.size() : 0;
        std::size_t groupStart = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            row_ = r;
            bool newGroup = r == 0 || GroupKey(groupHeader, groupFooter, r) !=
                                          GroupKey(groupHeader, groupFooter, r - 1);
            if (newGroup && r > 0 && groupFooter) {
                row_ = r - 1;
                Place(*groupFooter, groupStart, r);
                row_ = r;
            }
            if (newGroup) {
                groupStart = r;
                if (groupHeader) Place(*groupHeader, r, GroupEnd(groupHeader, groupFooter, r));
            }
            if (detail) Place(*detail, r, r + 1);
        }
        // The last group has no following boundary, so its footer is placed after the loop.
        if (rows > 0 && groupFooter) Place(*groupFooter, groupStart, rows);
        if (const ReportBand* summary = def_.Band("summary")) Place(*summary, 0, rows);
        FinishPage();
        ResolvePageCounts();
        return std::move(out_);
    }

private:
    const ReportTable& Table(const std::string& name) const {
        auto it = data_.find(name);
        if (it == data_.end()) throw ReportError("Skup " + name + " ne postoji.");
        return it->second;
    }

    // Uses the header's group column, else the footer's; with neither band every key is empty, so
    // no boundary follows row 0. It is only called when there are rows, so detail_ is set.
    std::string GroupKey(const ReportBand* h, const ReportBand* f, std::size_t r) const {
        const ReportBand* band = h ? h : f;
        if (!band) return {};
        int c = detail_->Column(band->group);
        if (c < 0) throw ReportError("Kolona grupe " + band->group + " ne postoji.");
        return detail_->rows[r][std::size_t(c)].ToText();
    }

    // Returns one past the last row with the same key: keys a,a,b from row 0 give 2.
    std::size_t GroupEnd(const ReportBand* h, const ReportBand* f, std::size_t r) const {
        std::size_t end = r + 1;
        while (end < detail_->rows.size() && GroupKey(h, f, end) == GroupKey(h, f, r)) ++end;
        return end;
    }

    // Page height less the bottom margin and the page footer's height.
    double Bottom() const {
        return def_.pageHeight - def_.bottom - (footer_ ? footer_->height : 0);
    }

    // Page bands go through Emit, not Place, so they never break a page and do not count toward
    // bandsOnPage_.
    void StartPage(bool first) {
        out_.pages.emplace_back();
        y_ = def_.top;
        bandsOnPage_ = 0;
        std::size_t all = detail_ ? detail_->rows.size() : 0;
        if (const ReportBand* b = def_.Band("pageheader")) Emit(*b, 0, all);
        if (first)
            if (const ReportBand* b = def_.Band("title")) Emit(*b, 0, all);
        if (const ReportBand* b = def_.Band("header")) Emit(*b, 0, all);
    }

    // The footer is pinned to the page bottom, wherever the last band ended.
    void FinishPage() {
        if (!footer_) return;
        y_ = def_.pageHeight - def_.bottom - footer_->height;
        std::size_t all = detail_ ? detail_->rows.size() : 0;
        Emit(*footer_, 0, all);
    }

    // The small tolerance keeps a band that ends exactly at Bottom on the page despite rounding.
    void Place(const ReportBand& band, std::size_t from, std::size_t to) {
        // a band taller than the page goes on the page it starts, never on an endless run
        if (y_ + band.height > Bottom() + 1e-6 && bandsOnPage_ > 0) {
            FinishPage();
            StartPage(false);
        }
        Emit(band, from, to);
    }

    // Positions are relative to the left margin and the band's top. A width or height of 0
    // stretches to the right margin or band bottom, so x 20 with 180 mm of content gives width
    // 160; lines keep their stored extents.
    void Emit(const ReportBand& band, std::size_t from, std::size_t to) {
        bool pageBand = band.kind == "pageheader" || band.kind == "title" ||
                        band.kind == "header" || band.kind == "pagefooter";
        if (!pageBand) ++bandsOnPage_;
        const double contentWidth = def_.pageWidth - def_.left - def_.right;
        for (const auto& el : band.elements) {
            ReportItem item;
            item.x = def_.left + el.x;
            item.y = y_ + el.y;
            item.w = el.w > 0 || el.kind == ReportElement::Kind::Line ? el.w : contentWidth - el.x;
            item.h = el.h > 0 || el.kind == ReportElement::Kind::Line ? el.h : band.height - el.y;
            item.align = el.align;
            item.font = el.font;
            item.lineWidth = el.lineWidth;
            item.fill = el.fill;
            switch (el.kind) {
                case ReportElement::Kind::Text: item.text = PageMarks(el.text); break;
                case ReportElement::Kind::Field: item.text = FieldText(el, band, from, to); break;
                case ReportElement::Kind::Line: item.kind = ReportItem::Kind::Line; break;
                case ReportElement::Kind::Box: item.kind = ReportItem::Kind::Box; break;
            }
            out_.pages.back().push_back(std::move(item));
        }
        y_ += band.height;
    }

    // Page fields return only a marker between prefix and suffix. Otherwise a value that formats
    // to empty drops its prefix and suffix too, so a missing parameter prints nothing.
    std::string FieldText(const ReportElement& el, const ReportBand& band, std::size_t from,
                          std::size_t to) {
        rt::Value value;
        if (!el.sys.empty()) {
            if (el.sys == "page") return el.text + "\x01" + el.suffix;
            if (el.sys == "pages") return el.text + "\x02" + el.suffix;
            value = el.sys == "date" ? rt::Value(Today()) : rt::Value(rt::TimeText());
        } else if (!el.param.empty()) {
            const rt::Value* p = params_.Find(el.param);
            if (p) value = *p;
        } else {
            value = DataValue(el, band, from, to);
        }
        std::string text = FormatReportValue(value, el.picture);
        return text.empty() ? text : el.text + text + el.suffix;
    }

    // Only group bands on the report data set keep their row range; other bands, and fields on any
    // other set, use all rows of the table. A plain field shows the current row of the report data
    // set, or row 0 of another set, and NIL on an empty table.
    rt::Value DataValue(const ReportElement& el, const ReportBand& band, std::size_t from,
                        std::size_t to) {
        std::size_t dot = el.data.find('.');
        std::string set = el.data.substr(0, dot);
        std::string column = rt::Lower(el.data.substr(dot + 1));
        const ReportTable& table = Table(set);
        int c = table.Column(column);
        if (c < 0) throw ReportError("Kolona " + el.data + " ne postoji.");
        bool walked = &table == detail_;
        if (!walked || (band.kind != "groupheader" && band.kind != "groupfooter")) {
            from = 0;
            to = table.rows.size();
        }
        // For a group over rows 2..5 this gives 3.
        if (el.agg == "count") return rt::Value(static_cast<long long>(to - from));
        if (el.agg == "sum") {
            // Each cell is converted by Money::FromValue and the total is returned as a number.
            rt::Money sum;
            for (std::size_t r = from; r < to; ++r)
                sum += rt::Money::FromValue(table.rows[r][std::size_t(c)]);
            return rt::Value(sum.ToNumber());
        }
        std::size_t r = walked ? row_ : 0;
        if (r >= table.rows.size()) return {};
        return table.rows[r][std::size_t(c)];
    }

    // "{PAGES}" and "{PAGE}" in a text stand for the page count and the page number.
    static std::string PageMarks(std::string text) {
        // Each mark becomes one control character for ResolvePageCounts to replace once the page
        // count is known.
        for (auto [mark, code] : {std::pair{"{PAGES}", '\x02'}, std::pair{"{PAGE}", '\x01'}}) {
            std::size_t at;
            while ((at = text.find(mark)) != std::string::npos)
                text.replace(at, std::string_view(mark).size(), 1, code);
        }
        return text;
    }

    // On page 2 of 5, "{PAGE}/{PAGES}" reads "2/5".
    void ResolvePageCounts() {
        const std::string total = std::to_string(out_.pages.size());
        for (std::size_t p = 0; p < out_.pages.size(); ++p)
            for (auto& item : out_.pages[p]) {
                std::size_t at;
                while ((at = item.text.find('\x01')) != std::string::npos)
                    item.text.replace(at, 1, std::to_string(p + 1));
                while ((at = item.text.find('\x02')) != std::string::npos)
                    item.text.replace(at, 1, total);
            }
    }

    const ReportDef& def_;
    const ReportData& data_;
    const ReportParams& params_;
    // Null when the definition names no report data set; then no rows are walked.
    const ReportTable* detail_ = nullptr;
    const ReportBand* footer_ = nullptr;
    ReportPages out_;
    // Top of the next band on the current page, in millimetres from the paper's top.
    double y_ = 0;
    // Row of detail_ that plain fields of the report data set show.
    std::size_t row_ = 0;
    // Place breaks the page only when this is positive, so a band taller than the page still lands
    // on one.
    int bandsOnPage_ = 0;
};

}  // namespace

// NIL gives empty text. A numeric picture sends a number, or text parsed as one, through the
// picture; otherwise dates, logicals and numbers have fixed forms, and only text uses a
// non-numeric picture.
std::string FormatReportValue(const rt::Value& value, const std::string& picture) {
    if (value.IsNil()) return {};
    if (NumericPicture(picture)) {
        double v = value.IsNumber() ? value.Double() : rt::ParseNumber(value.ToText()).value();
        return rt::AllTrim(platform::TransformNumber(v, picture));
    }
    // An empty date prints nothing.
    if (value.IsDate()) return value.AsDate().IsEmpty() ? std::string() : value.AsDate().ToString();
    if (value.IsLogical()) return value.Bool() ? "Da" : "Ne";
    if (value.IsNumber()) return rt::NTRIM(value.Num());
    std::string text = rt::RTrim(value.ToText());
    if (!picture.empty() && !text.empty()) text = rt::RTrim(platform::TransformText(text, picture));
    return text;
}

ReportPages LayoutReport(const ReportDef& def, const ReportData& data, const ReportParams& params) {
    return Layouter(def, data, params).Run();
}

}  // namespace vido
