/*
 * Wraps a date-time edit as a component with named properties. value_ holds the whole date and
 * time, while the display shows only the parts the current format names, so a user edit changes
 * only those parts. Property setters check the argument's type, change value_ or the format, and
 * call Push to redraw. SetData and GetData move values between the caller and the Day to Second
 * members according to Type, which Create also reads. The key handler makes separators and
 * Ctrl+arrows step between parts, and it brings back a day the user typed that a later month or
 * year cut short.
 */
#include "vido/controls/tdatepicker.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextCharFormat>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "runtime/date.h"

namespace vido {

namespace {

enum Part { kDay, kMonth, kYear, kHour, kMinute, kSecond };

// An invalid QDate maps to the empty Date and back, so a cleared value survives both ways.
rt::Date ToDate(const QDate& d) {
    return d.isValid() ? rt::Date::FromYmd(d.year(), d.month(), d.day()) : rt::Date();
}
QDate FromDate(const rt::Date& d) {
    return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day());
}

// The leading digits of a text as a number; none gives 0.
int LeadingNumber(const std::string& s) {
    // For example, "07" gives 7 and "9x" gives 9, while "x1" and "" give 0.
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string Part2(const std::string& s, std::size_t from) {
    // Takes two characters from position from, so "14:05:09" from 3 gives "05". A start past the
    // end gives "".
    return from < s.size() ? s.substr(from, 2) : std::string();
}

}  // namespace

TDatePicker::TDatePicker(QWidget* parent, QPoint pos, QSize size) : QDateTimeEdit(parent) {
    CLSID = "{20DD1B9E-87C4-11D1-8BE3-0000F8754DA1}";
    value_ = QDateTime(QDate::currentDate(), QTime(0, 0, 0));
    // The editor refuses dates before the first of January 1601.
    setMinimumDate(QDate(1601, 1, 1));
    setCalendarPopup(true);
    if (!size.isEmpty()) platform::SetPosAndSize(this, pos, size);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& dt) {
        // The display may hold only some of the parts: keep the others.
        QDate d = value_.date();
        QTime t = value_.time();
        // For example, with format "HH:mm:ss" only time sections show, so the date part of value_
        // stays as it was.
        const auto sections = displayedSections();
        if (sections &
            (QDateTimeEdit::DaySection | QDateTimeEdit::MonthSection | QDateTimeEdit::YearSection))
            d = dt.date();
        if (sections & (QDateTimeEdit::HourSection | QDateTimeEdit::MinuteSection |
                        QDateTimeEdit::SecondSection))
            t = dt.time();
        value_ = QDateTime(d, t);
    });

    AddProperty(
        "Format", [this] { return rt::Value(format_); },
        [this](const rt::Value& v) {
            if (!v.IsNumber()) return false;
            // Any number is taken; ApplyFormat treats everything but 0, 2 and 3 as the short date.
            format_ = v.Double();
            ApplyFormat();
            return true;
        });
    AddProperty(
        "CustomFormat", [this] { return rt::Value(customFormat_); },
        [this](const rt::Value& v) {
            if (!v.IsText()) return false;
            customFormat_ = v.Text();
            ApplyFormat();
            return true;
        });
    AddProperty(
        "MinDate", [this] { return rt::Value(ToDate(minimumDate())); },
        [this](const rt::Value& v) {
            // An empty date is refused and leaves the bound unchanged.
            if (!v.IsDate() || v.AsDate().IsEmpty()) return false;
            setMinimumDate(FromDate(v.AsDate()));
            return true;
        });
    AddProperty(
        "MaxDate", [this] { return rt::Value(ToDate(maximumDate())); },
        [this](const rt::Value& v) {
            if (!v.IsDate() || v.AsDate().IsEmpty()) return false;
            setMaximumDate(FromDate(v.AsDate()));
            return true;
        });
    AddProperty(
        "Value", [this] { return rt::Value(ToDate(value_.date())); },
        [this](const rt::Value& v) {
            QDate d;
            if (v.IsDate()) d = FromDate(v.AsDate());
            else if (v.IsText()) d = FromDate(rt::Date::Parse(v.Text()));
            // A text is parsed as a date. An unparsable text, or any other type, returns false and
            // leaves value_ as it was. The time part is kept either way.
            if (!d.isValid()) return false;
            value_.setDate(d);
            Push();
            return true;
        });
    const char* parts[] = {"Day", "Month", "Year", "Hour", "Minute", "Second"};
    // One property is added per part, in the order of Part, so i is both the name's index and the
    // part.
    for (int i = 0; i < 6; ++i)
        AddProperty(
            parts[i],
            [this, i] {
                switch (i) {
                    case kDay: return rt::Value(value_.date().day());
                    case kMonth: return rt::Value(value_.date().month());
                    case kYear: return rt::Value(value_.date().year());
                    case kHour: return rt::Value(value_.time().hour());
                    case kMinute: return rt::Value(value_.time().minute());
                    default: return rt::Value(value_.time().second());
                }
            },
            [this, i](const rt::Value& v) { return SetPart(i, v); });
    AddProperty(
        "CheckBox", [this] { return rt::Value(checkBox_); },
        [this](const rt::Value& v) { return v.IsLogical() && ((checkBox_ = v.Bool()), true); });
    AddProperty(
        "UpDown", [this] { return rt::Value(upDown_); },
        [this](const rt::Value& v) {
            if (!v.IsLogical()) return false;
            upDown_ = v.Bool();
            setCalendarPopup(!upDown_);  // spin buttons instead of the drop-down calendar
            return true;
        });
    const char* colourProps[] = {"CalendarForeColor", "CalendarBackColor", "CalendarTitleForeColor",
                                 "CalendarTitleBackColor", "CalendarTrailingForeColor"};
    for (int i = 0; i < 5; ++i)
        AddProperty(
            colourProps[i], [this, i] { return rt::Value(colours_[i]); },
            [this, i](const rt::Value& v) {
                if (!v.IsNumber()) return false;
                colours_[i] = long(v.Int());
                // Only the fore and back colours reach the calendar palette; the title and
                // trailing colours are only stored. The number is read low byte red, then green,
                // then blue, so 255 gives pure red.
                if (i < 2 && calendarWidget()) {
                    long c = colours_[i];
                    QPalette p = calendarWidget()->palette();
                    p.setColor(i == 0 ? QPalette::Text : QPalette::Base,
                               QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
                    calendarWidget()->setPalette(p);
                }
                return true;
            });

    AddMember("Format", "Format", 'N');
    AddMember("CustomFormat", "CustomFormat", 'C');
    AddMember("MinDate", "MinDate", 'D');
    AddMember("MaxDate", "MaxDate", 'D');
    for (const char* p : parts) AddMember(p, p, 'N');
    AddMember("ShowCheckBox", "Checkbox", 'L');
    AddMember("ShowSpinButtons", "UpDown", 'L');
    AddMember("CalendarFGColor", "CalendarForeColor", 'N', true);
    AddMember("CalendarBGColor", "CalendarBackColor", 'N', true);
    AddMember("CalendarTitleFGColor", "CalendarTitleForeColor", 'N', true);
    AddMember("CalendarTitleBGColor", "CalendarTitleBackColor", 'N', true);
    AddMember("CalendarTrailingFGColor", "CalendarTrailingForeColor", 'N', true);
    Push();
}

bool TDatePicker::SetPart(int part, const rt::Value& v) {
    if (!v.IsNumber()) return false;
    const int n = int(v.Int());
    QDate d = value_.date();
    QTime t = value_.time();
    switch (part) {
        case kDay: d = QDate(d.year(), d.month(), n); break;
        case kMonth: d = QDate(d.year(), n, d.day()); break;
        case kYear: d = QDate(n, d.month(), d.day()); break;
        case kHour: t = QTime(n, t.minute(), t.second()); break;
        case kMinute: t = QTime(t.hour(), n, t.second()); break;
        default: t = QTime(t.hour(), t.minute(), n); break;
    }
    // A value that makes the date or time invalid, such as day 31 in April or hour 24, is refused,
    // and value_ stays unchanged.
    if (!d.isValid() || !t.isValid()) return false;
    value_ = QDateTime(d, t);
    Push();
    return true;
}

void TDatePicker::Push() {
    // Signals are blocked so that writing value_ to the display does not come back through
    // dateTimeChanged.
    QSignalBlocker block(this);
    setDateTime(value_);
}

void TDatePicker::ApplyFormat() {
    // 3 shows CustomFormat; the others are the component's fixed long date, short date, time.
    QString f;
    if (format_ == 3) f = QString::fromStdString(customFormat_);
    else if (format_ == 2) f = "HH:mm:ss";
    else if (format_ == 0) f = "d. MMMM yyyy";
    else f = "dd.MM.yyyy";
    // Format 3 with an empty CustomFormat falls back to the short date.
    if (f.isEmpty()) f = "dd.MM.yyyy";
    setDisplayFormat(f);
    Push();
}

TDatePicker* TDatePicker::Create() {
    SetCalendarFGColor(rt::Value(2));
    SetCalendarBGColor(rt::Value(0));
    SetCalendarTitleFGColor(rt::Value(7));
    SetCalendarTitleBGColor(rt::Value(8));
    SetCalendarTrailingFGColor(rt::Value(15));
    if (Type == "date") {
        SetCustomFormat(rt::Value("dd.MM.yyyy"));
    } else if (Type == "time") {
        SetCustomFormat(rt::Value("HH.mm.ss"));
        // A time gets spin buttons instead of the calendar.
        SetShowSpinButtons(rt::Value(true));
    } else if (Type == "datetime") {
        SetCustomFormat(rt::Value("dd.MM.yyyy HH.mm.ss"));
    }
    // Format 3 is set last, so the custom format chosen above is what shows.
    SetFormat(rt::Value(3));
    setFocusPolicy(Qt::StrongFocus);
    // Resets the check and focus callbacks to do-nothing defaults; callers replace them after
    // Create.
    Valid = false;
    DoValid = [](TDatePicker*) { return true; };
    OnFocusIn = [](TDatePicker*) {};
    OnFocusOut = [](TDatePicker*) {};
    return this;
}

rt::Value TDatePicker::SetData(const rt::Value& v) {
    if (Type == "date") {
        // A NIL value means today, and the time is then zeroed part by part.
        SetProperty("Value", v.IsNil() ? rt::Value(rt::Date::Today()) : v);
        SetHour(rt::Value(0));
        SetMinute(rt::Value(0));
        SetSecond(rt::Value(0));
    } else if (Type == "time") {
        // Reads two characters at positions 0, 3 and 6, so "09:30:15" gives 9, 30 and 15. A NIL
        // value uses the current time text.
        const std::string t = v.IsNil() ? rt::TimeText() : v.ToText();
        // The date is set to today first, so the time parts land on today.
        SetProperty("Value", rt::Value(rt::Date::Today()));
        SetHour(rt::Value(LeadingNumber(Part2(t, 0))));
        SetMinute(rt::Value(LeadingNumber(Part2(t, 3))));
        SetSecond(rt::Value(LeadingNumber(Part2(t, 6))));
    }
    // "datetime": the component keeps its value (no caller sets one).
    return GetProperty("Value");
}

rt::Value TDatePicker::GetData() const {
    auto n = [this](const char* m) { return long(ReadMember(m).Int()); };
    if (Type == "date") {
        return rt::Value(rt::Date::FromYmd(int(n("Year")), int(n("Month")), int(n("Day"))));
    }
    const auto time = [&] {
        // For example, 9:30:15 gives 9*3600 + 30*60 + 15 = 34215 seconds.
        return rt::SecondsToTime(int(n("Hour") * 3600 + n("Minute") * 60 + n("Second")));
    };
    if (Type == "time") return rt::Value(time());
    // Joins the date's own text form, one space, then the time text.
    if (Type == "datetime")
        return rt::Value(
            rt::Date::FromYmd(int(n("Year")), int(n("Month")), int(n("Day"))).ToString() + " " +
            time());
    // Any other Type gives NIL.
    return {};
}

bool TDatePicker::IsValid() {
    // Without a DoValid callback the picker counts as valid.
    Valid = DoValid ? DoValid(this) : true;
    return Valid;
}

rt::Value TDatePicker::COMDefaultHandler(int dispId, const rt::Value& arg1) {
    // Enter under id -602 becomes Tab and is reported as handled. Id 3 only takes focus and
    // returns NIL.
    if (dispId == -602 && arg1.IsNumber() && arg1.Int() == platform::K_ENTER) {
        Keyboard(platform::K_TAB);
        return rt::Value(true);
    }
    if (dispId == 3) platform::SetAppFocus(this);
    return {};
}

void TDatePicker::Keyboard(int code) {
    // Acts only on Tab, which moves focus to the next widget.
    if (code == platform::K_TAB) focusNextChild();
}

void TDatePicker::keyPressEvent(QKeyEvent* e) {
    const platform::KeyCode k = platform::KeyCodeOf(*e);
    // Enter that is not typed as a character moves focus on instead of reaching the editor.
    if (k.code == platform::K_ENTER && !k.isChar) {
        COMDefaultHandler(-602, rt::Value(k.code));
        e->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool arrow = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right;
    const QString t = e->text();
    // ".", ":" and "," typed without Ctrl or Alt act as separators. Keypad keys count the same,
    // since KeypadModifier is dropped.
    const bool separator =
        !(mods & (Qt::ControlModifier | Qt::AltModifier)) && (t == "." || t == ":" || t == ",");
    const int before = currentSectionIndex();
    const bool inDay = sectionAt(before) == QDateTimeEdit::DaySection;
    // For example, typing 3 then 1 fills the day, and the editor moves to the month by itself,
    // setting advanced_. The "." typed next is then swallowed instead of jumping on to the year.
    // Separators always move forward, because their key is not Left.
    if (separator || (arrow && (mods & Qt::ControlModifier))) {
        // A part filled up moves on by itself: the separator typed after it is already done.
        if (!(separator && advanced_)) MoveSection(e->key() != Qt::Key_Left);
        advanced_ = false;
        e->accept();
    } else {
        QDateTimeEdit::keyPressEvent(e);
        advanced_ = !t.isEmpty() && t.at(0).isDigit() && currentSectionIndex() == before + 1;
    }
    // The day is remembered while the cursor is in the day part; keys typed elsewhere may bring it
    // back.
    if (inDay) typedDay_ = sectionText(QDateTimeEdit::DaySection).toInt();
    else KeepTypedDay();
}

void TDatePicker::KeepTypedDay() {
    // Typing the month before the year cuts 29.02 to 28.02 in a common year: once the year
    // typed makes the day the cashier typed valid again, it comes back.
    const QDate d = date();
    // Acts only when a day was typed, differs from the shown day, and the shown text matches the
    // editor's value.
    if (typedDay_ == 0 || d.day() == typedDay_ || text() != textFromDateTime(dateTime())) return;
    // For example, day 29, month 02 and year 2023 show 28; typing year 2024 makes 29.02.2024
    // valid, and the day returns.
    const QDate wanted(d.year(), d.month(), typedDay_);
    if (!wanted.isValid()) return;
    QLineEdit* edit = lineEdit();
    // setDate moves the selection and cursor, so they are saved first and put back afterwards.
    const int selStart = edit->selectionStart();
    const int selLen = int(edit->selectedText().size());
    const int cursor = edit->cursorPosition();
    setDate(wanted);
    if (selLen > 0) edit->setSelection(selStart, selLen);
    else edit->setCursorPosition(cursor);
}

void TDatePicker::MoveSection(bool forward) {
    const int next = currentSectionIndex() + (forward ? 1 : -1);
    // Nothing happens at the first part going back or at the last part going forward.
    if (next < 0 || next >= sectionCount()) return;
    QDateTimeEdit::focusNextPrevChild(forward);  // selects the next part
}

void TDatePicker::focusInEvent(QFocusEvent* e) {
    // A new focus starts with no pending advance and no typed day.
    advanced_ = false;
    typedDay_ = 0;
    QDateTimeEdit::focusInEvent(e);
    if (OnFocusIn) OnFocusIn(this);
}

void TDatePicker::focusOutEvent(QFocusEvent* e) {
    QDateTimeEdit::focusOutEvent(e);
    if (OnFocusOut) OnFocusOut(this);
}

}  // namespace vido
