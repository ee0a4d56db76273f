#pragma once
// The program's date and time entry field: a hosted date/time component shown as
// "dd.MM.yyyy" (Type "date"), "HH.mm.ss" ("time") or both ("datetime"). A date field gives
// a date value, a time field a "HH:MM:SS" text. Enter acts as Tab.

#include <QDateTime>
#include <QDateTimeEdit>

#include <functional>
#include <string>

#include "vido/controls/tactivehost.h"

namespace vido {

class TDatePicker : public QDateTimeEdit, public TActiveHost {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr, QPoint pos = {}, QSize size = {});

    std::string Type = "date";  // compared exactly
    bool Valid = false;
    std::function<bool(TDatePicker*)> DoValid;
    std::function<void(TDatePicker*)> OnFocusIn;
    std::function<void(TDatePicker*)> OnFocusOut;

    // Sets the display by Type and the defaults; Type is read here once.
    TDatePicker* Create();
    // Puts a value in by Type (NIL: today / the current time); returns the component's Value.
    rt::Value SetData(const rt::Value& v = {});
    // A date for "date", "HH:MM:SS" for "time", "dd.mm.yyyy HH:MM:SS" for "datetime", else NIL.
    rt::Value GetData() const;
    bool IsValid();

    // Component events: -602 KeyDown (Enter moves on as Tab), 3 takes the focus.
    rt::Value COMDefaultHandler(int dispId, const rt::Value& arg1 = {});
    // The hosting window's key handling (Tab moves the focus on).
    void Keyboard(int code);

    // Property members; writes test the kind (ParameterTypeError).
    rt::Value GetFormat() const { return ReadMember("Format"); }
    rt::Value SetFormat(const rt::Value& v) { return WriteMember("Format", v); }
    rt::Value GetCustomFormat() const { return ReadMember("CustomFormat"); }
    rt::Value SetCustomFormat(const rt::Value& v) { return WriteMember("CustomFormat", v); }
    rt::Value GetMinDate() const { return ReadMember("MinDate"); }
    rt::Value SetMinDate(const rt::Value& v) { return WriteMember("MinDate", v); }
    rt::Value GetMaxDate() const { return ReadMember("MaxDate"); }
    rt::Value SetMaxDate(const rt::Value& v) { return WriteMember("MaxDate", v); }
    rt::Value GetDay() const { return ReadMember("Day"); }
    rt::Value SetDay(const rt::Value& v) { return WriteMember("Day", v); }
    rt::Value GetMonth() const { return ReadMember("Month"); }
    rt::Value SetMonth(const rt::Value& v) { return WriteMember("Month", v); }
    rt::Value GetYear() const { return ReadMember("Year"); }
    rt::Value SetYear(const rt::Value& v) { return WriteMember("Year", v); }
    rt::Value GetHour() const { return ReadMember("Hour"); }
    rt::Value SetHour(const rt::Value& v) { return WriteMember("Hour", v); }
    rt::Value GetMinute() const { return ReadMember("Minute"); }
    rt::Value SetMinute(const rt::Value& v) { return WriteMember("Minute", v); }
    rt::Value GetSecond() const { return ReadMember("Second"); }
    rt::Value SetSecond(const rt::Value& v) { return WriteMember("Second", v); }
    rt::Value GetShowCheckbox() const { return ReadMember("ShowCheckBox"); }
    rt::Value SetShowCheckbox(const rt::Value& v) { return WriteMember("ShowCheckBox", v); }
    rt::Value GetShowSpinButtons() const { return ReadMember("ShowSpinButtons"); }
    rt::Value SetShowSpinButtons(const rt::Value& v) { return WriteMember("ShowSpinButtons", v); }
    rt::Value GetCalendarFGColor() const { return ReadMember("CalendarFGColor"); }
    rt::Value SetCalendarFGColor(const rt::Value& v) { return WriteMember("CalendarFGColor", v); }
    rt::Value GetCalendarBGColor() const { return ReadMember("CalendarBGColor"); }
    rt::Value SetCalendarBGColor(const rt::Value& v) { return WriteMember("CalendarBGColor", v); }
    rt::Value GetCalendarTitleFGColor() const { return ReadMember("CalendarTitleFGColor"); }
    rt::Value SetCalendarTitleFGColor(const rt::Value& v) {
        return WriteMember("CalendarTitleFGColor", v);
    }
    rt::Value GetCalendarTitleBGColor() const { return ReadMember("CalendarTitleBGColor"); }
    rt::Value SetCalendarTitleBGColor(const rt::Value& v) {
        return WriteMember("CalendarTitleBGColor", v);
    }
    rt::Value GetCalendarTrailingFGColor() const { return ReadMember("CalendarTrailingFGColor"); }
    rt::Value SetCalendarTrailingFGColor(const rt::Value& v) {
        return WriteMember("CalendarTrailingFGColor", v);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // Tab leaves the field (the component's arrows move between its parts), not section to section.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    // To the next or previous part of the display; at the last or first part it stays.
    void MoveSection(bool forward);
    void KeepTypedDay();
    void Push();
    void ApplyFormat();
    bool SetPart(int part, const rt::Value& v);

    QDateTime value_;
    bool advanced_ = false;  // the last digit filled its part and moved to the next
    int typedDay_ = 0;       // the day as the cashier last set it while in the field
    double format_ = 1;
    std::string customFormat_;
    bool checkBox_ = false;
    bool upDown_ = false;
    long colours_[5] = {0, 0, 0, 0, 0};
};

}  // namespace vido
