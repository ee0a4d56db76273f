#pragma once
// The program's progress bar: a hosted progress component with the properties Min, Max,
// Value, Appearance, Orientation, Scrolling and BackColor; its position is set and read as
// an entry field's value (SetData, EditBuffer). A Max not above Min shows an empty bar.

#include <QProgressBar>

#include "vido/controls/tactivehost.h"

namespace vido {

class TProgBar : public QProgressBar, public TActiveHost {
    Q_OBJECT
public:
    explicit TProgBar(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {});

    // Property members (typed writes: numbers; BarColor a colour number).
    rt::Value GetMin() const { return ReadMember("Min"); }
    rt::Value SetMin(const rt::Value& v) { return WriteMember("Min", v); }
    rt::Value GetMax() const { return ReadMember("Max"); }
    rt::Value SetMax(const rt::Value& v) { return WriteMember("Max", v); }
    rt::Value GetAppearance() const { return ReadMember("Appearance"); }
    rt::Value SetAppearance(const rt::Value& v) { return WriteMember("Appearance", v); }
    rt::Value GetOrientation() const { return ReadMember("Orientation"); }
    rt::Value SetOrientation(const rt::Value& v) { return WriteMember("Orientation", v); }
    rt::Value GetScrolling() const { return ReadMember("Scrolling"); }
    rt::Value SetScrolling(const rt::Value& v) { return WriteMember("Scrolling", v); }
    rt::Value GetColor() const { return ReadMember("BarColor"); }
    rt::Value SetColor(const rt::Value& v) { return WriteMember("BarColor", v); }

    // Position: SetData returns the value it was given; EditBuffer the component's Value.
    rt::Value SetData(const rt::Value& v);
    rt::Value EditBuffer() const { return GetProperty("Value"); }

private:
    void Apply();
    double min_ = 0, max_ = 100, value_ = 0;
    double appearance_ = 1, orientation_ = 0, scrolling_ = 0;
    long backColor_ = 0;
};

}  // namespace vido
