// The numeric entry field: key filter, display forms, focus callbacks, Valid refusals.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gui/keys.h"
#include "runtime/text.h"
#include "tests/vido/controls/controls_host.h"
#include "vido/controls/teditnumber.h"

using namespace platform;
using vido::TEditNumber;

namespace {

std::string Trimmed(const QLineEdit& f) { return rt::AllTrim(f.text().toStdString()); }

}  // namespace

TEST(TEditNumber, KeyFilter) {
    struct Case {
        const char* text;
        int selStart;  // 0-based caret / selection start
        int selLen;    // 0: caret only
        int code;
        bool isChar;
        bool handedOn;
        const char* after;
    } cases[] = {
        {"", 0, 0, '5', true, true, "5"},
        {"12", 2, 0, 'a', true, false, "12"},
        {"12", 2, 0, ' ', true, false, "12"},
        {"12", 2, 0, 0x160, true, false, "12"},  // Š
        {"12", 2, 0, 0x111, true, false, "12"},  // đ
        {"12", 2, 0, '+', true, false, "12"},
        {"12", 2, 0, ',', true, true, "12."},
        {"12", 2, 0, '.', true, true, "12."},
        {"12.5", 4, 0, '.', true, false, "12.5"},
        {"12.5", 0, 4, ',', true, false, "12.5"},  // even when the point would be replaced
        {"", 0, 0, '-', true, true, "-"},
        {"123", 0, 3, '-', true, true, "-"},     // replaces the whole text
        {"123", 1, 1, '-', true, false, "123"},  // part selected
        {"12", 0, 0, '-', true, true, "-12"},    // caret at the start
        {"-12", 0, 0, '-', true, false, "-12"},
        {"12", 2, 0, '-', true, false, "12"},
        {"12", 1, 0, '-', true, false, "12"},
        {"5", 1, 0, '-', true, true, "5-"},  // behind a lone digit
        {"-", 1, 0, '-', true, false, "-"},
        {"12", 2, 0, 31, false, true, "12"},  // control code
        {"12", 2, 0, K_BS, false, true, "1"},
        {"12", 0, 0, K_DEL, false, true, "2"},
        {"12", 2, 0, K_HOME, false, true, "12"},
        {"12", 0, 0, K_END, false, true, "12"},
        {"12", 2, 0, K_LEFT, false, true, "12"},
        {"12", 2, 0, K_INS, false, true, "12"},
        {"12", 2, 0, K_F5, false, true, "12"},
    };
    for (const auto& c : cases) {
        TEditNumber f;
        f.Create();
        f.setText(c.text);
        if (c.selLen > 0) f.setSelection(c.selStart, c.selLen);
        else f.setCursorPosition(c.selStart);
        EXPECT_EQ(f.HandleKey(c.code, c.isChar), c.handedOn) << c.text << " key " << c.code;
        EXPECT_EQ(f.text().toStdString(), c.after) << c.text << " key " << c.code;
    }
}

TEST(TEditNumber, CaretKeysMoveTheCaret) {
    TEditNumber f;
    f.Create();
    f.setText("1234");
    f.setCursorPosition(4);
    f.HandleKey(K_HOME, false);
    EXPECT_EQ(f.cursorPosition(), 0);
    f.HandleKey(K_RIGHT, false);
    EXPECT_EQ(f.cursorPosition(), 1);
    f.HandleKey(K_END, false);
    EXPECT_EQ(f.cursorPosition(), 4);
}

TEST(TEditNumber, MinusBehindADigitReadsAsTheDigit) {
    TEditNumber f;
    f.Create();
    f.setText("5");
    f.setCursorPosition(1);
    ASSERT_TRUE(f.HandleKey('-', true));
    EXPECT_EQ(f.text(), "5-");
    EXPECT_DOUBLE_EQ(f.GetData().value(), 5);
}

TEST(TEditNumber, PictureLimitsTheLength) {
    TEditNumber f;
    f.SetPicture("99.99");
    f.Create();
    f.setText("");
    for (char c : std::string("123456")) f.HandleKey(c, true);
    EXPECT_EQ(f.text(), "12");  // two places before the point
    for (char c : std::string(".3")) f.HandleKey(c, true);
    EXPECT_EQ(f.text(), "12");  // nothing after a refused digit
    f.HandleKey(K_END, false);  // until a caret key
    for (char c : std::string(".3456")) f.HandleKey(c, true);
    EXPECT_EQ(f.text(), "12.34");
    f.SetData(rt::Value(1), std::string("999,999.999"));  // a new picture, a longer entry
    EXPECT_EQ(f.maxLength(), 11);
}

// Typed keys stop at the picture's places before the point, so the field never holds a
// number its picture shows as something else; decimals are rounded when shown.
TEST(TEditNumber, TypingStopsAtThePicturesPlaces) {
    struct Case {
        const char* picture;
        const char* typed;
        const char* text;
    } cases[] = {
        {"99,999.999", "1234567890", "12345"},
        {"99,999.999", "12345.123", "12345.123"},
        {"99,999.999", "123456.5", "12345"},  // nothing after a refused digit
        {"99,999.999", "1234567.12", "12345"},
        {"999.999", "-123456", "-123"},
        {"999,999,999.99", "12345678901234", "123456789"},
        {"99,999,999.99", "12345678901", "12345678"},
        {"99,999,999.99", "-12345678901", "-12345678"},
        {"99,999,999.99", "99999999.99", "99999999.99"},
        {"9", "12", "1"},
    };
    for (const auto& c : cases) {
        vt::FocusHost host;
        auto* f = new TEditNumber(&host.window, {10, 200}, {160, 20});
        f->SetPicture(c.picture);
        f->Create();
        host.Show();
        f->setFocus();
        vt::Pump(5);
        QTest::keyClicks(f, c.typed);
        EXPECT_EQ(f->text().toStdString(), c.text) << c.picture << " " << c.typed;
    }
    // A digit typed in front of a full whole part is refused too.
    TEditNumber f;
    f.SetPicture("999.999");
    f.Create();
    f.setText("123.45");
    f.setCursorPosition(0);
    EXPECT_FALSE(f.HandleKey('4', true));
    EXPECT_EQ(f.text(), "123.45");
    f.setCursorPosition(6);
    EXPECT_TRUE(f.HandleKey('6', true));
    EXPECT_EQ(f.text(), "123.456");
}

// After a refused digit the field takes nothing more until the cashier moves the caret or
// edits: Backspace, a click, Home, or leaving and entering again.
TEST(TEditNumber, TypingGoesOnOnlyAfterTheCaretMoves) {
    struct Case {
        const char* typed;
        std::function<void(TEditNumber*)> then;
        const char* more;
        const char* text;
    } cases[] = {
        {"1234567", [](TEditNumber* f) { QTest::keyClick(f, Qt::Key_Backspace); }, "9.5",
         "12349.5"},
        {"1234567", [](TEditNumber* f) { QTest::keyClick(f, Qt::Key_Home); }, "-", "-12345"},
        {"1234567", [](TEditNumber* f) { QTest::keyClick(f, Qt::Key_Left); }, ".", "1234.5"},
        {"1234567",
         [](TEditNumber* f) {
             QTest::mouseClick(f, Qt::LeftButton, {}, {3, 5});
         },
         "-", "-12345"},
        {"1234567", [](TEditNumber* f) { QTest::keyClick(f, Qt::Key_End); }, ".5", "12345.5"},
        {"1234567", [](TEditNumber* f) { QTest::keyClick(f, Qt::Key_F10); }, ".5", "12345"},
        {"1234567", [](TEditNumber* f) { f->selectAll(); }, "8", "8"},
        {"1234567", [](TEditNumber*) {}, ".5", "12345"},
    };
    for (const auto& c : cases) {
        vt::FocusHost host;
        auto* f = new TEditNumber(&host.window, {10, 200}, {160, 20});
        f->SetPicture("99,999.999");
        f->Create();
        host.Show();
        f->setFocus();
        vt::Pump(5);
        QTest::keyClicks(f, c.typed);
        c.then(f);
        QTest::keyClicks(f, c.more);
        EXPECT_EQ(f->text().toStdString(), c.text) << c.typed << " then " << c.more;
    }
}

TEST(TEditNumber, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double v;
    } cases[] = {{"  1,234.50", 1234.5},
                 {"-12.3x", -12.3},
                 {"abc", 0},
                 {"", 0},
                 {"-", 0},
                 {"1.2.3", 1.2},
                 {"12345678901234.00", 12345678901234.0},
                 {"5-", 5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TEditNumber::ReadNumber(c.text).value(), c.v) << c.text;
}

TEST(TEditNumber, DisplayFormsAndRounding) {
    vt::FocusHost host;
    auto* a = new TEditNumber(&host.window, {10, 200}, {120, 20});
    auto* b = new TEditNumber(&host.window, {10, 150}, {120, 20});
    std::vector<double> valid;
    a->Valid = [&](const rt::Value& v, QWidget*) {
        valid.push_back(v.Double());
        return true;
    };
    a->Create();
    b->Create();
    EXPECT_EQ(a->text(), "          0.00");  // formatted, right-aligned in the picture's width
    EXPECT_TRUE(a->alignment() & Qt::AlignRight);

    host.Show();
    a->setFocus();
    vt::Pump(5);
    ASSERT_TRUE(a->hasFocus());
    EXPECT_EQ(a->text(), "0");  // plain, all selected
    EXPECT_EQ(a->selectedText(), "0");
    SendKey(a, '7');  // the first digit replaces it
    EXPECT_EQ(a->text(), "7");

    a->selectAll();
    for (char c : std::string("12.346")) SendKey(a, c, true);
    EXPECT_EQ(a->text(), "12.346");
    SendKey(a, K_TAB);
    vt::Pump(5);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(Trimmed(*a), "12.35");
    ASSERT_EQ(valid.size(), 1u);
    EXPECT_DOUBLE_EQ(valid[0], 12.35);
    EXPECT_DOUBLE_EQ(a->GetData().value(), 12.35);

    // SetData shows the plain form while edited, the formatted one otherwise.
    b->SetData(rt::Value(1234.5));
    EXPECT_EQ(b->text(), "1234.5");
    a->SetData(rt::Value(1234.5));
    EXPECT_EQ(Trimmed(*a), "1,234.50");
    a->SetData(rt::Value("  77.1abc"));
    EXPECT_DOUBLE_EQ(a->Buffer().value(), 77.1);
}

TEST(TEditNumber, EnterMovesOnAndTheCallbackSeesTab) {
    vt::FocusHost host;
    auto* a = new TEditNumber(&host.window, {10, 200}, {120, 20});
    auto* b = new TEditNumber(&host.window, {10, 150}, {120, 20});
    std::vector<int> keys;
    a->KeyBoard = [&](int k, QWidget*) { keys.push_back(k); };
    a->Create();
    b->Create();
    host.Show();
    a->setFocus();
    vt::Pump(5);
    SendKey(a, '3');
    SendKey(a, 'x');  // dropped: no callback
    SendKey(a, K_END);
    SendKey(a, K_ENTER);
    vt::Pump(5);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(keys, (std::vector<int>{'3', K_END, K_TAB}));

    int late = 0;
    b->KeyBoard = [&](int, QWidget*) { ++late; };  // after Create: never called
    SendKey(b, '1');
    EXPECT_EQ(late, 0);
    EXPECT_EQ(b->text(), "1");
}

TEST(TEditNumber, WhenFalseKeepsTheFormattedText) {
    vt::FocusHost host;
    auto* a = new TEditNumber(&host.window, {10, 200}, {120, 20});
    int focusIns = 0;
    a->When = [](const rt::Value&, QWidget*) { return false; };
    a->OnFocusIn = [&](QWidget*) { ++focusIns; };
    a->Create();
    a->SetData(rt::Value(1234.5));
    host.Show();
    a->setFocus();
    vt::Pump(5);
    EXPECT_EQ(Trimmed(*a), "1,234.50");
    EXPECT_FALSE(a->hasSelectedText());
    EXPECT_EQ(focusIns, 0);
    EXPECT_DOUBLE_EQ(a->GetData().value(), 1234.5);  // group separators are read over
}

TEST(TEditNumber, RefusingValidKeepsTheFocusWithoutPingPong) {
    vt::FocusHost host;
    auto* a = new TEditNumber(&host.window, {10, 200}, {120, 20});
    auto* b = new TEditNumber(&host.window, {10, 150}, {120, 20});
    int aValid = 0, bWhen = 0, bValid = 0, aOut = 0, aIn = 0;
    a->Valid = [&](const rt::Value& v, QWidget*) {
        ++aValid;
        return v.Double() > 0;
    };
    a->OnFocusOut = [&](QWidget*) { ++aOut; };
    a->OnFocusIn = [&](QWidget*) { ++aIn; };
    b->When = [&](const rt::Value&, QWidget*) { return ++bWhen, true; };
    b->Valid = [&](const rt::Value&, QWidget*) { return ++bValid, false; };  // refuses always
    a->Create();
    b->Create();
    host.Show();
    a->setFocus();
    vt::Pump(5);
    EXPECT_EQ(aIn, 1);
    SendKey(a, K_TAB);  // 0 is refused
    vt::Pump(30);
    EXPECT_TRUE(a->hasFocus());
    EXPECT_EQ(aValid, 1);
    EXPECT_EQ(aOut, 0);
    EXPECT_EQ(aIn, 2);  // entered again: plain text, selected
    EXPECT_EQ(a->selectedText(), "0");
    EXPECT_EQ(bWhen, 0);
    EXPECT_EQ(bValid, 0);

    SendKey(a, '4');
    SendKey(a, K_ENTER);
    vt::Pump(30);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(aValid, 2);
    EXPECT_EQ(aOut, 1);
    EXPECT_EQ(bWhen, 1);
}

TEST(TEditNumber, RefusingFieldThatCannotTakeTheFocusBackLetsTheOthersWork) {
    vt::FocusHost host;
    auto* a = new TEditNumber(&host.window, {10, 200}, {120, 20});
    auto* b = new TEditNumber(&host.window, {10, 150}, {120, 20});
    auto* c = new TEditNumber(&host.window, {10, 100}, {120, 20});
    int bIn = 0, bValid = 0;
    a->Valid = [](const rt::Value&, QWidget*) { return false; };
    b->OnFocusIn = [&](QWidget*) { ++bIn; };
    b->Valid = [&](const rt::Value&, QWidget*) { return ++bValid, true; };
    a->Create();
    b->Create();
    c->Create();
    host.Show();
    a->setFocus();
    vt::Pump(5);
    SendKey(a, K_TAB);
    a->hide();  // gone before the focus could come back
    vt::Pump(30);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_EQ(bIn, 1);
    EXPECT_EQ(b->selectedText(), "0");
    SendKey(b, K_TAB);
    vt::Pump(5);
    EXPECT_EQ(bValid, 1);
    EXPECT_TRUE(c->hasFocus());
}

// --- pasting -------------------------------------------------------------------------------

namespace {

enum class PasteBy { CtrlV, ShiftIns, Menu };

// Pastes the clipboard into the focused field the way the user does.
void PasteInto(QLineEdit* f, PasteBy how) {
    switch (how) {
        case PasteBy::CtrlV: QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier); break;
        case PasteBy::ShiftIns: QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier); break;
        case PasteBy::Menu: {
            // The event a right click brings (QTest's click does not make one offscreen).
            const QPoint at(5, 5);
            QContextMenuEvent ev(QContextMenuEvent::Mouse, at, f->mapToGlobal(at));
            QApplication::sendEvent(f, &ev);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* paste = nullptr;
            for (QAction* a : menu->actions())
                if (a->objectName() == "edit-paste" || a->text().startsWith("&Paste")) paste = a;
            ASSERT_NE(paste, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
            break;
        }
    }
}

}  // namespace

// A pasted text gives the number typing the same characters gives: "12,50" is 12.5, a
// blank inside "1 500" is dropped like a typed one, the second "-" of "--3" too.
TEST(TEditNumber, PasteGivesTheNumberTypingGives) {
    struct Case {
        const char* text;
        double typed;
    } cases[] = {{"12,50", 12.5},  {"1 500", 1500}, {"--3", -3},
                 {"ABC 12-x", 12}, {"7.5.3", 7.53}, {"99\t1\r\n", 991}};
    for (PasteBy how : {PasteBy::CtrlV, PasteBy::ShiftIns, PasteBy::Menu}) {
        for (const auto& c : cases) {
            vt::FocusHost host;
            auto* pasted = new TEditNumber(&host.window, {10, 200}, {120, 20});
            auto* typed = new TEditNumber(&host.window, {10, 150}, {120, 20});
            auto* other = new QLineEdit(&host.window);
            pasted->Create();
            typed->Create();
            host.Show();
            QApplication::clipboard()->setText(QString::fromUtf8(c.text));
            pasted->setFocus();
            vt::Pump(5);
            PasteInto(pasted, how);
            typed->setFocus();
            vt::Pump(5);
            for (QChar ch : QString::fromUtf8(c.text))
                if (ch.unicode() >= 32) QTest::keyClicks(typed, QString(ch));
            other->setFocus();
            vt::Pump(5);
            EXPECT_DOUBLE_EQ(pasted->GetData().value(), c.typed) << c.text << " by " << int(how);
            EXPECT_DOUBLE_EQ(typed->GetData().value(), c.typed) << c.text;
        }
    }
}

// A pasted text that does not fit the picture is refused whole: the field keeps what it had
// and the caller's key callback hears nothing of it.
TEST(TEditNumber, PasteThatDoesNotFitIsRefusedWhole) {
    struct Case {
        const char* picture;
        const char* before;  // selected whole when pasting, "" for an empty field
        const char* pasted;
        const char* after;
    } cases[] = {
        {"999,999,999.99", "", "12345678901234", ""},
        {"99,999.999", "", "1234567.12", ""},
        {"999.999", "", "-123456", ""},
        {"99,999.999", "7", "1234567.12", "7"},
        {"99,999.999", "", "12345.12", "12345.12"},  // fits: taken
        {"999.999", "", "-123.5", "-123.5"},
        {"9.99", "", "1 2 3", ""},  // the blanks are dropped and "123" does not fit
    };
    for (PasteBy how : {PasteBy::CtrlV, PasteBy::ShiftIns, PasteBy::Menu}) {
        for (const auto& c : cases) {
            vt::FocusHost host;
            auto* f = new TEditNumber(&host.window, {10, 200}, {160, 20});
            int keys = 0;  // digits handed to the callback
            f->KeyBoard = [&](int k, QWidget*) { keys += k >= '0' && k <= '9'; };
            f->SetPicture(c.picture);
            f->Create();
            host.Show();
            f->setFocus();
            vt::Pump(5);
            QTest::keyClicks(f, c.before);
            f->selectAll();
            const int typedKeys = keys;
            QApplication::clipboard()->setText(c.pasted);
            PasteInto(f, how);
            vt::Pump(5);
            const std::string after = *c.after ? c.after : (*c.before ? c.before : "0");
            EXPECT_EQ(f->text().toStdString(), after) << c.pasted << " by " << int(how);
            if (std::string(c.after) != c.pasted) {
                EXPECT_EQ(keys, typedKeys) << c.pasted;  // no digit reached the callback
            }
        }
    }
}

// A value the program sets keeps its number whatever the picture; only typing is limited.
TEST(TEditNumber, SetDataWiderThanThePictureKeepsTheNumber) {
    struct Case {
        double v;
    } cases[] = {{123456789}, {12345.678}, {-98765432.5}};
    for (const auto& c : cases) {
        vt::FocusHost host;
        auto* f = new TEditNumber(&host.window, {10, 200}, {160, 20});
        auto* other = new QLineEdit(&host.window);
        f->SetPicture("999.999");
        f->Create();
        host.Show();
        f->SetData(rt::Value(c.v));
        EXPECT_DOUBLE_EQ(f->GetData().value(), c.v) << "left";
        f->setFocus();
        vt::Pump(5);
        EXPECT_DOUBLE_EQ(f->GetData().value(), c.v) << "being edited";
        f->SetData(rt::Value(c.v));
        EXPECT_DOUBLE_EQ(f->GetData().value(), c.v) << "set while edited";
        other->setFocus();
        vt::Pump(5);
        EXPECT_DOUBLE_EQ(f->GetData().value(), c.v) << "left again";
        // Typing over it still stops at the picture's three places before the point.
        f->setFocus();
        vt::Pump(5);
        QTest::keyClicks(f, "123456789");
        EXPECT_EQ(f->text(), "123");
    }
}
