/*
 * Hosts the progress component's properties on a QProgressBar. Each property is a getter and
 * setter pair over a private number, and the setters that change the display (Min, Max, Value,
 * Orientation) re-run Apply, which maps the doubles onto Qt's integer range. AddMember exposes the
 * properties under typed member names, with BarColor reading and writing BackColor. SetData and
 * EditBuffer carry the entry field's value through the Value property.
 */
#include "vido/controls/tprogbar.h"

#include <cmath>

#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"

namespace vido {

namespace {
// Accepts only numbers; on any other value out keeps its old value and the setter reports failure.
bool Num(const rt::Value& v, double& out) {
    if (!v.IsNumber()) return false;
    out = v.Double();
    return true;
}
}  // namespace

TProgBar::TProgBar(QWidget* parent, QPoint pos, QSize size) : QProgressBar(parent) {
    CLSID = "{0713E8D2-850A-101B-AFC0-4210102A8DA7}";
    setTextVisible(false);
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
    backColor_ = AutomationTranslateColor(platform::SYSCLR_BUTTONFACE, false);

    AddProperty(
        "Min", [this] { return rt::Value(min_); },
        [this](const rt::Value& v) { return Num(v, min_) && (Apply(), true); });
    AddProperty(
        "Max", [this] { return rt::Value(max_); },
        [this](const rt::Value& v) { return Num(v, max_) && (Apply(), true); });
    AddProperty(
        "Value", [this] { return rt::Value(value_); },
        [this](const rt::Value& v) { return Num(v, value_) && (Apply(), true); });
    AddProperty(
        "Appearance", [this] { return rt::Value(appearance_); },
        [this](const rt::Value& v) { return Num(v, appearance_); });
    AddProperty(
        "Orientation", [this] { return rt::Value(orientation_); },
        [this](const rt::Value& v) { return Num(v, orientation_) && (Apply(), true); });
    AddProperty(
        "Scrolling", [this] { return rt::Value(scrolling_); },
        [this](const rt::Value& v) { return Num(v, scrolling_); });
    AddProperty(
        "BackColor", [this] { return rt::Value(backColor_); },
        [this](const rt::Value& v) {
            if (!v.IsNumber()) return false;
            backColor_ = long(v.Int());
            // The colour number holds red in its lowest byte, green in the next and blue in the
            // third, so 0x0000FF is pure red.
            QColor c(int(backColor_ & 0xFF), int((backColor_ >> 8) & 0xFF),
                     int((backColor_ >> 16) & 0xFF));
            QPalette p = palette();
            p.setColor(QPalette::Base, c);
            p.setColor(QPalette::Window, c);
            setPalette(p);
            return true;
        });

    AddMember("Min", "Min", 'N');
    AddMember("Max", "Max", 'N');
    AddMember("Appearance", "Appearance", 'N');
    AddMember("Orientation", "Orientation", 'N');
    AddMember("Scrolling", "Scrolling", 'N');
    AddMember("BarColor", "BackColor", 'N', true);
    Apply();
}

void TProgBar::Apply() {
    setOrientation(orientation_ == 1 ? Qt::Vertical : Qt::Horizontal);
    // Qt shows a busy animation for an empty range; the program's bars of 0 steps stay empty.
    if (!(max_ > min_)) {
        // Range 0 to 1 at value 0 draws an empty bar instead of Qt's busy animation.
        setRange(0, 1);
        setValue(0);
        return;
    }
    // Qt counts in whole steps: scale so that fractional positions still move the bar.
    constexpr int kSteps = 10000;
    setRange(0, kSteps);
    // The fraction of the range is clamped so that values outside it pin the bar at an end: min 0,
    // max 200 and value 50 give 0.25, which is position 2500.
    double f = (value_ - min_) / (max_ - min_);
    if (f < 0) f = 0;
    if (f > 1) f = 1;
    setValue(int(std::lround(f * kSteps)));
}

rt::Value TProgBar::SetData(const rt::Value& v) {
    SetProperty("Value", v);
    return v;
}

}  // namespace vido
