/*
 * Drops a search result below its field as a modal list and returns the chosen row as a record. A
 * Qt dynamic property on the field carries the cargo text that names the registry value. The
 * list's size is estimated from the current row's text lengths, then bounded by that estimate and
 * a maximum. A size stored from an earlier call is applied within those bounds, and the size at
 * close is written back after each shown dialog.
 */
#include "vido/controls/pselect.h"

#include <QTableView>
#include <QVariant>
#include <QWidget>

#include <cctype>

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "runtime/number.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/tbrwselect.h"
#include "vido/data/regentry.h"
#include "vido/data/sysrecords.h"

namespace vido {

namespace {

// The dynamic property name under which SetCargo stores the cargo text and Cargo reads it back.
constexpr const char* kCargoProperty = "vidoCargo";

std::string IdentPart(std::size_t n) {
    if (!SysApp) return "";
    // Ident is the application's identity array. n is 1-based, and an element that is missing or
    // not an array gives an empty part.
    const rt::Value ident = SysApp->GetNoIVar("Ident");
    if (!ident.IsArray() || ident.Arr()->size() < n) return "";
    const rt::Value& v = (*ident.Arr())[n - 1];
    return v.IsText() ? v.Text() : v.ToText();
}

// A whole number, blanks around it allowed.
std::optional<long> WholeNumber(std::string s) {
    s = rt::AllTrim(s);
    // At most nine digits are accepted, so std::stol cannot overflow even a 32-bit long. Signs and
    // decimal points fail the digit test.
    if (s.empty() || s.size() > 9) return std::nullopt;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stol(s);
}

}  // namespace

void SetCargo(QWidget* field, const std::string& cargo) {
    if (field) field->setProperty(kCargoProperty, QString::fromStdString(cargo));
}

std::optional<std::string> Cargo(const QWidget* field) {
    if (!field) return std::nullopt;
    const QVariant v = field->property(kCargoProperty);
    // Only a text property counts as cargo. A property that was never set, or one of any other
    // type, gives nullopt.
    if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString().toStdString();
}

std::string PSelectKey() {
    return "HKEY_CURRENT_USER\\Software\\" + IdentPart(1) + "\\" + IdentPart(2) +
           "\\Forms\\pSelect";
}

std::optional<QSize> ParseSizeText(const std::string& text) {
    const std::string t = rt::AllTrim(text);
    // For example, " {800, 300} " is trimmed, loses its braces and splits at the comma into 800
    // and 300. "{0, 5}" and "{800}" both fail.
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return std::nullopt;
    const std::string inner = t.substr(1, t.size() - 2);
    const auto comma = inner.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto w = WholeNumber(inner.substr(0, comma));
    const auto h = WholeNumber(inner.substr(comma + 1));
    if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    return QSize(int(*w), int(*h));
}

std::string SizeText(QSize s) {
    std::string t = "{";
    t += std::to_string(s.width());
    t += ", ";
    t += std::to_string(s.height());
    t += "}";
    return t;
}

std::shared_ptr<TType> PSELECT(QWidget* owner, QWidget* field,
                               const std::shared_ptr<relata::TResult>& result,
                               const rt::Value& nFontSize, const rt::Value& nWidth,
                               const rt::Value& aPictures, const rt::Value& aCaptions) {
    const int fontSize = nFontSize.IsNumber() ? int(nFontSize.Int()) : 10;
    const int width = nWidth.IsNumber() ? int(nWidth.Int()) : 0;
    const rt::Value pictures = aPictures.IsArray() ? aPictures : rt::Value::NewArray(0);
    // A field without cargo gives an empty value name, which addresses the key's default value.
    const std::string valueName = Cargo(field).value_or("");
    auto rec = TType::New();

    // No registry entry is read or written when there is no result.
    if (!result || !result->Exist()) {
        rt::MsgBox("Nema rezultata pretrage !");
        rec->SetNoIVar("Ok", false);
        return rec;
    }

    const std::string key = PSelectKey();
    const rt::Value stored = REGREADENTRY(key, valueName);

    // Estimate: the text lengths of the current row, one font size of pixels per character.
    QSize est(0, 200);
    // Field numbers are 1-based. With fontSize 10 and texts of lengths 10, 20 and 5, the estimate
    // is 350 wide. Columns that are not text add nothing.
    for (long i = 1; i <= result->cols; ++i) {
        const rt::Value v = result->FieldGet(i);
        if (v.IsText()) est.rwidth() += int(rt::Len(v.Text())) * fontSize;
    }
    if (width != 0) est.setWidth(width);
    est.rheight() += 8;

    // Directly below the field, 4 pixels further right. The field's lower-left corner is
    // taken from Qt's own mapping, which counts the window frame in (summing the parts'
    // positions does not).
    QPoint pos(0, 0);
    if (field) {
        const QPoint below = field->mapToGlobal(QPoint(0, field->height()));
        pos = platform::FromQtRect(QRect(below, QSize(1, 1)), platform::DesktopSize().height());
        pos += QPoint(0, 1);  // the field's lower edge
    }
    // The 4 pixels move the list right. Subtracting the height puts its top edge at the field's
    // lower edge, because the y axis of FromQtRect's coordinates grows upward.
    pos += QPoint(4, -est.height());

    std::optional<QSize> size;
    if (stored.IsText() && !stored.Text().empty()) size = ParseSizeText(stored.Text());
    // The maximum height equals the estimate, so the height is always est.height(). For example,
    // with est 350 x 208, a stored "{800, 300}" is bounded to 640 x 208. A stored "{100, 50}" is
    // expanded to 350 x 208.
    const QSize maxSize(std::max(640, est.width()), est.height());
    QSize start = size.value_or(est);
    start = start.boundedTo(maxSize).expandedTo(est);

    const PresParams pp{
        {XBP_PP_COMPOUNDNAME, rt::Value(rt::NTRIM(rt::Number(fontSize)) + ".Courier New CE")}};
    TBrwSelect dlg(platform::AppDesktop(), owner, pos, start, pp, false);
    dlg.SetMinSize(est);
    dlg.SetMaxSize(maxSize);
    dlg.Picture = pictures;
    dlg.Captions = aCaptions;
    dlg.Ds = result;
    dlg.Create();
    if (dlg.ShowModal(dlg.Brw) == platform::MRESULT_OK) {
        // The chosen row's data replaces the empty record's contents, and Ok is added after it.
        rec->SetData(result->GetData());
        rec->SetNoIVar("Ok", true);
    } else {
        rec->SetNoIVar("Ok", false);
    }
    // The size is written on both outcomes, so a list the user resized and then cancelled is still
    // remembered.
    REGWRITEENTRY(key, valueName, rt::Value(SizeText(dlg.CurrentSize())));
    return rec;
}

std::shared_ptr<TType> PBRWSELECT(QWidget* owner, QWidget* field,
                                  const std::shared_ptr<relata::TResult>& result,
                                  const rt::Value& nFontSize, const rt::Value& nWidth) {
    // The list is shown with no pictures and a NIL captions value.
    return PSELECT(owner, field, result, nFontSize, nWidth, rt::Value());
}

}  // namespace vido
