// The date and time picker and the progress bar over the property host.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/colors.h"
#include "platform/gui/keys.h"
#include "runtime/date.h"
#include "tests/support/screenshot.h"
#include "tests/vido/controls/controls_host.h"
#include "vido/controls/tdatepicker.h"
#include "vido/controls/tprogbar.h"

using rt::Value;
using vido::ParameterTypeError;
using vido::TDatePicker;
using vido::TProgBar;

namespace {

// Describes a case for failure messages: its type followed by each step's text.
template <class C>
std::string st_text(const C& c) {
    std::string s = c.type;
    for (const auto& st : c.steps) s += std::string(" ") + st.text;
    return s;
}

// Seconds since midnight of an "HH:MM:SS" text, read at the fixed offsets 0, 3 and 6.
int Secs(const std::string& hms) {
    return std::stoi(hms.substr(0, 2)) * 3600 + std::stoi(hms.substr(3, 2)) * 60 +
           std::stoi(hms.substr(6, 2));
}

}  // namespace

// Only the exact lower-case types get a custom format, so "Date" and "date " get none. Format
// stays 3 for every type, spin buttons appear only for time, and Valid starts false.
TEST(TDatePicker, DisplayByType) {
    struct Case {
        const char* type;
        const char* format;  // "" no custom format
    } cases[] = {{"date", "dd.MM.yyyy"},
                 {"time", "HH.mm.ss"},
                 {"datetime", "dd.MM.yyyy HH.mm.ss"},
                 {"Date", ""},
                 {"date ", ""}};
    for (const auto& c : cases) {
        TDatePicker p;
        p.Type = c.type;
        p.Create();
        EXPECT_EQ(p.GetCustomFormat(), Value(c.format)) << c.type;
        EXPECT_EQ(p.GetFormat(), Value(3)) << c.type;
        if (*c.format) {
            EXPECT_EQ(p.displayFormat().toStdString(), c.format) << c.type;
        }
        EXPECT_EQ(p.GetShowSpinButtons(), Value(std::string(c.type) == "time")) << c.type;
        EXPECT_FALSE(p.Valid);
        if (std::string(c.type) == "time") {
            p.resize(100, 20);
            p.SetData(Value("23:59:59"));
            vt::SaveScreenshot(&p, "tdatepicker_time");
        }
    }
}

// Setting a date resets the time part, so the hour set before reads 0; SetData() with no argument
// gives today.
TEST(TDatePicker, DateRoundTrips) {
    TDatePicker p;
    p.Create();
    p.SetHour(Value(5));
    const Value v = p.SetData(Value(rt::Date::FromYmd(2024, 2, 29)));
    EXPECT_EQ(v, Value(rt::Date::FromYmd(2024, 2, 29)));
    EXPECT_EQ(p.GetData(), Value(rt::Date::FromYmd(2024, 2, 29)));
    EXPECT_EQ(p.GetHour(), Value(0));  // the time goes to 00:00:00
    EXPECT_EQ(p.text(), "29.02.2024");
    p.SetData();
    EXPECT_EQ(p.GetData(), Value(rt::Date::Today()));
}

// Time is read and written as HH:MM:SS with colons but shown with dots. Empty text gives midnight,
// "7x:3" gives 07:03:00, and nil gives the current time within 2 seconds. The Value property still
// holds today's date.
TEST(TDatePicker, TimeRoundTrips) {
    TDatePicker p;
    p.Type = "time";
    p.Create();
    p.SetData(Value("23:59:59"));
    EXPECT_EQ(p.GetData(), Value("23:59:59"));
    EXPECT_EQ(p.text(), "23.59.59");
    p.SetData(Value(""));
    EXPECT_EQ(p.GetData(), Value("00:00:00"));
    p.SetData(Value("7x:3"));  // leading digits of each pair
    EXPECT_EQ(p.GetData(), Value("07:03:00"));
    p.SetData();  // NIL: now
    const int now = Secs(QTime::currentTime().toString("HH:mm:ss").toStdString());
    EXPECT_NEAR(Secs(p.GetData().Text()), now, 2);
    EXPECT_EQ(p.GetProperty("Value"), Value(rt::Date::Today()));
}

// A datetime is built from its six parts and reads back as a 19-character "dd.mm.yyyy hh:mm:ss"
// text.
TEST(TDatePicker, DateTimeAndOtherTypes) {
    TDatePicker p;
    p.Type = "datetime";
    p.Create();
    p.SetDay(Value(3));
    p.SetMonth(Value(4));
    p.SetYear(Value(2025));
    p.SetHour(Value(9));
    p.SetMinute(Value(8));
    p.SetSecond(Value(7));
    EXPECT_EQ(p.GetData(), Value("03.04.2025 09:08:07"));
    p.SetData(Value("01.01.2000 00:00:00"));  // not settled: the component keeps its value
    EXPECT_EQ(p.GetData().Text().size(), 19u);
    EXPECT_EQ(p.GetData(), Value("03.04.2025 09:08:07"));

    // Type is changed after Create: "Time" reads as nil, and its SetData leaves the datetime value
    // as it was.
    p.Type = "Time";
    EXPECT_TRUE(p.GetData().IsNil());
    p.SetData(Value("10:00:00"));
    p.Type = "datetime";
    EXPECT_EQ(p.GetData(), Value("03.04.2025 09:08:07"));
}

// Typed setters throw ParameterTypeError on a wrong type and write nothing; the error carries the
// bad value as its only argument, at index 1. Get and Set accept member names in any case.
TEST(TDatePicker, TypedWrites) {
    TDatePicker p;
    p.Create();
    p.SetData(Value(rt::Date::FromYmd(2026, 3, 10)));
    EXPECT_THROW(p.SetDay(Value("12")), ParameterTypeError);
    EXPECT_EQ(p.GetDay(), Value(10));  // nothing written
    try {
        p.Set("MONTH", Value(true));
        ADD_FAILURE();
    } catch (const ParameterTypeError& e) {
        EXPECT_EQ(e.Args.Size(), 1u);
        EXPECT_EQ(e.Args[1], Value(true));
    }
    EXPECT_EQ(p.Set("day", Value(12)), Value(true));  // member names in any case
    EXPECT_EQ(p.Get("DAY"), Value(12));
    EXPECT_THROW(p.SetCustomFormat(Value(3)), ParameterTypeError);
    EXPECT_THROW(p.SetMinDate(Value("01.01.2000")), ParameterTypeError);
    EXPECT_THROW(p.SetShowCheckbox(Value(1)), ParameterTypeError);
    p.SetShowCheckbox(Value(true));
    EXPECT_EQ(p.GetProperty("CHECKBOX"), Value(true));  // written as "Checkbox"
    EXPECT_EQ(p.GetShowCheckbox(), Value(true));
    // The colour is stored translated by AutomationTranslateColor but read back as given.
    p.SetCalendarBGColor(Value(2));
    EXPECT_EQ(p.GetProperty("CalendarBackColor"), Value(vido::AutomationTranslateColor(2, false)));
    EXPECT_EQ(p.GetCalendarBGColor(), Value(2));
    EXPECT_EQ(p.Get("Value"),
              Value(rt::Date::FromYmd(2026, 3, 12)));  // undeclared: the component's
}

// Valid stays false until IsValid runs, and a DoValid that returns false makes IsValid false.
// Enter moves the focus to the next widget, calls OnFocusOut once and keeps the value.
TEST(TDatePicker, ValidAndEnter) {
    vt::FocusHost host;
    auto* p = new TDatePicker(&host.window, {10, 200}, {120, 20});
    auto* next = new QLineEdit(&host.window);
    p->Create();
    p->SetData(Value(rt::Date::FromYmd(2026, 1, 2)));
    EXPECT_FALSE(p->Valid);
    EXPECT_TRUE(p->IsValid());
    EXPECT_TRUE(p->Valid);
    p->DoValid = [](TDatePicker*) { return false; };
    EXPECT_FALSE(p->IsValid());
    int ins = 0, outs = 0;
    p->OnFocusIn = [&](TDatePicker*) { ++ins; };
    p->OnFocusOut = [&](TDatePicker*) { ++outs; };
    host.Show();
    p->setFocus();
    vt::Pump(5);
    EXPECT_EQ(ins, 1);
    platform::SendKey(QApplication::focusWidget(), platform::K_ENTER);
    vt::Pump(5);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(p->GetData(), Value(rt::Date::FromYmd(2026, 1, 2)));
}

// Typing a date or a time the way a cashier does: the separators and Ctrl+Left/Right move
// between the parts inside the field; the focus leaves only with Enter.
TEST(TDatePicker, SeparatorsMoveToTheNextPartInsideTheField) {
    // A step either types text or presses one key with modifiers.
    struct Step {
        Qt::Key key;  // Qt::Key_unknown: type the text
        Qt::KeyboardModifiers mods;
        const char* text;
    };
    struct Case {
        const char* type;
        std::vector<Step> steps;
        Value expected;
    } cases[] = {
        {"date", {{Qt::Key_unknown, {}, "01.02.2024"}}, Value(rt::Date::FromYmd(2024, 2, 1))},
        {"date", {{Qt::Key_unknown, {}, "1.2.2024"}}, Value(rt::Date::FromYmd(2024, 2, 1))},
        {"date", {{Qt::Key_unknown, {}, "29:2:2024"}}, Value(rt::Date::FromYmd(2024, 2, 29))},
        {"date",
         {{Qt::Key_unknown, {}, "3"},
          {Qt::Key_Comma, Qt::KeypadModifier, ""},
          {Qt::Key_unknown, {}, "4"},
          {Qt::Key_Comma, Qt::KeypadModifier, ""},
          {Qt::Key_unknown, {}, "2025"}},
         Value(rt::Date::FromYmd(2025, 4, 3))},
        {"date",  // a separator at the last part stays there
         {{Qt::Key_unknown, {}, "5.6.2023."}},
         Value(rt::Date::FromYmd(2023, 6, 5))},
        {"date",
         {{Qt::Key_unknown, {}, "1"},
          {Qt::Key_Right, Qt::ControlModifier, ""},
          {Qt::Key_unknown, {}, "3"},
          {Qt::Key_Left, Qt::ControlModifier, ""},
          {Qt::Key_Left, Qt::ControlModifier, ""},
          {Qt::Key_Left, Qt::ControlModifier, ""},
          {Qt::Key_unknown, {}, "20"}},
         Value(rt::Date::FromYmd(2026, 3, 20))},
        {"time", {{Qt::Key_unknown, {}, "7:5:9"}}, Value("07:05:09")},
        {"time", {{Qt::Key_unknown, {}, "23.59.58"}}, Value("23:59:58")},
    };
    // Each case starts in a fresh host from 02.01.2026 (or 10:20:30), so a part not typed keeps
    // that value. In the Ctrl case, 1 goes to the day, 3 to the month, and three Ctrl+Left go back
    // to the day, which 20 then overwrites, giving 20.03.2026.
    for (const auto& c : cases) {
        vt::FocusHost host;
        auto* p = new TDatePicker(&host.window, {10, 200}, {120, 20});
        auto* next = new QLineEdit(&host.window);
        p->Type = c.type;
        p->Create();
        const bool time = std::string(c.type) == "time";
        p->SetData(time ? Value("10:20:30") : Value(rt::Date::FromYmd(2026, 1, 2)));
        host.Show();
        p->setFocus(Qt::TabFocusReason);
        vt::Pump(5);
        for (const Step& st : c.steps) {
            QWidget* f = QApplication::focusWidget();
            // The focus must still be in the picker before each step; a separator that moved it
            // out would fail here.
            ASSERT_EQ(f, p) << c.type << " " << st.text;
            if (st.key == Qt::Key_unknown) QTest::keyClicks(f, st.text);
            else QTest::keyClick(f, st.key, st.mods);
        }
        EXPECT_EQ(QApplication::focusWidget(), p) << st_text(c);
        // Only Enter moves on, and the value is checked after the picker has lost focus.
        QTest::keyClick(p, Qt::Key_Return);
        vt::Pump(5);
        EXPECT_TRUE(next->hasFocus());
        EXPECT_EQ(p->GetData(), c.expected) << st_text(c) << " shows " << p->text().toStdString();
    }
}

// Typed Min and Max setters throw on text and keep the old value, while SetData returns its
// argument unchecked; a value of 4 on a range of 0..10 lies strictly between the bar's minimum and
// maximum.
TEST(TProgBar, PropertiesAndPosition) {
    TProgBar b(nullptr, {0, 0}, {200, 20});
    EXPECT_EQ(b.CLSID, "{0713E8D2-850A-101B-AFC0-4210102A8DA7}");
    b.SetMin(Value(0));
    EXPECT_EQ(b.SetMax(Value(10)), Value(true));
    EXPECT_EQ(b.GetMax(), Value(10));
    EXPECT_THROW(b.SetMax(Value("20")), ParameterTypeError);
    EXPECT_EQ(b.GetMax(), Value(10));
    EXPECT_THROW(b.Set("max", Value("20")), ParameterTypeError);

    const Value given("5");  // SetData tests nothing and returns what it got
    EXPECT_EQ(b.SetData(given), given);
    EXPECT_EQ(b.SetData(Value(4)), Value(4));
    EXPECT_EQ(b.EditBuffer(), Value(4));
    EXPECT_GT(b.value(), b.minimum());
    EXPECT_LT(b.value(), b.maximum());

    b.SetColor(Value(5));
    EXPECT_EQ(b.GetProperty("backcolor"), Value(vido::AutomationTranslateColor(5, false)));
    EXPECT_EQ(b.GetColor(), Value(5));

    vt::SaveScreenshot(&b, "tprogbar_4_of_10");
    b.SetMax(Value(0));  // no steps: empty, not busy
    EXPECT_LT(b.minimum(), b.maximum());
    EXPECT_EQ(b.value(), b.minimum());
}

// Each colour, including negative ones and an RGB value, translates into the low 24 bits and back
// to the same colour.
TEST(TProgBar, ColourTranslation) {
    for (long n : {0L, 1L, 2L, 7L, 15L, -1L, -2L, platform::GraMakeRGBColor(1, 2, 3)}) {
        const long ole = vido::AutomationTranslateColor(n, false);
        EXPECT_EQ(ole & ~0xFFFFFFL, 0) << n;
        EXPECT_EQ(platform::ColorOf(vido::AutomationTranslateColor(ole, true)),
                  platform::ColorOf(n))
            << n;
    }
}
