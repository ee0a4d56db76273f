// Modal dialogs, posted requests, the GUI-thread timer, the message box and the UI host.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/gui/app.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/resources.h"
#include "tests/support/modalscript.h"

using namespace platform;

namespace {

// A small Dialog whose two buttons set the modal result themselves. The scripts press them by
// label or by number; 1 is "U redu" and 2 is Odustani, so their text and order matter to every
// test here.
struct TwoButtons : Dialog {
    TwoButtons() {
        resize(200, 80);
        ok = new QPushButton("U redu", this);
        cancel = new QPushButton("Odustani", this);
        ok->move(10, 40);
        cancel->move(100, 40);
        connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(MRESULT_OK); });
        connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(MRESULT_CANCEL); });
    }
    QPushButton* ok;
    QPushButton* cancel;
};

// Spins a local event loop so that posted events and timers get delivered. The single-shot timer
// that quits the loop is what bounds the wait to ms.
void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// Each case queues one answer before ShowModal starts, and the script acts on the dialog once it
// is shown. Unanswered returning zero confirms the answer was used. Closing, Esc and PostClose all
// end as MRESULT_CANCEL, while QDialog::accept ends as MRESULT_OK.
TEST(Dialog, ShowModalReturnsTheModalResult) {
    struct Case {
        const char* name;
        std::function<void(vt::ModalScript&)> answer;
        int result;
    } cases[] = {
        {"confirmed", [](vt::ModalScript& s) { s.Press("U redu"); }, MRESULT_OK},
        {"cancelled", [](vt::ModalScript& s) { s.Press(2); }, MRESULT_CANCEL},
        {"closed", [](vt::ModalScript& s) { s.Close(); }, MRESULT_CANCEL},
        {"Esc", [](vt::ModalScript& s) { s.Key(Qt::Key_Escape); }, MRESULT_CANCEL},
        {"posted close", [](vt::ModalScript& s) { s.Do([](QWidget* w) { PostClose(w); }, true); },
         MRESULT_CANCEL},
        {"accept()",
         [](vt::ModalScript& s) {
             s.Do([](QWidget* w) { static_cast<QDialog*>(w)->accept(); }, true);
         },
         MRESULT_OK},
    };
    for (const auto& c : cases) {
        vt::ModalScript script;
        c.answer(script);
        TwoButtons d;
        EXPECT_EQ(d.ShowModal(), c.result) << c.name;
        EXPECT_EQ(d.ModalResult(), c.result) << c.name;
        EXPECT_EQ(script.Unanswered(), 0) << c.name;
    }
}

TEST(Dialog, FocusGoesWhereShowModalSays) {
    vt::ModalScript script;
    QWidget* focused = nullptr;
    // The Do step runs while the dialog is shown and records the widget SetAppFocus returns.
    // Press(1) then ends the dialog. ShowModal's argument names the widget that should hold focus
    // at that point.
    script.Do([&](QWidget*) { focused = SetAppFocus(); }).Press(1);
    TwoButtons d;
    d.ShowModal(d.cancel);
    EXPECT_EQ(focused, d.cancel);
}

TEST(Dialog, PostActivateClicksLater) {
    vt::ModalScript script;
    // Do's second argument is true in every test here where the step itself is expected to end the
    // dialog. PostActivate only posts the click, so the cancel arrives after the step returns.
    script.Do([](QWidget* w) { PostActivate(static_cast<TwoButtons*>(w)->cancel); }, true);
    TwoButtons d;
    EXPECT_EQ(d.ShowModal(), MRESULT_CANCEL);
}

// Enter presses the focused push button even when it is no auto-default one (the program's
// buttons are not, so that Enter in a field presses none), and in a plain line edit moves on
// unless a default button takes it as Qt does.
TEST(Dialog, EnterPressesTheFocusedButton) {
    // focus names the widget ShowModal focuses. A result of 0 means the key must leave the dialog
    // open, and then after names where focus must land.
    struct Case {
        const char* name;
        bool autoDefault;
        const char* focus;  // "ok", "cancel", "edit"
        bool defaultOk;
        int key;
        int result;         // after the key (0: still open)
        const char* after;  // the focused widget after the key, when still open
    } cases[] = {
        {"on Ok", false, "ok", false, Qt::Key_Return, MRESULT_OK, ""},
        {"on Odustani", false, "cancel", false, Qt::Key_Return, MRESULT_CANCEL, ""},
        {"keypad Enter", false, "ok", false, Qt::Key_Enter, MRESULT_OK, ""},
        {"auto-default", true, "cancel", false, Qt::Key_Return, MRESULT_CANCEL, ""},
        {"in a line edit", false, "edit", false, Qt::Key_Return, 0, "ok"},
        {"line edit, default Ok", false, "edit", true, Qt::Key_Return, MRESULT_OK, ""},
        {"Esc on Ok", false, "ok", false, Qt::Key_Escape, MRESULT_CANCEL, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoButtons d;
        // The line edit is created anew in each pass. The tab order edit, Ok, Odustani makes Ok
        // the widget that Enter in a plain edit moves to.
        auto* edit = new QLineEdit(&d);
        edit->move(10, 10);
        QWidget::setTabOrder(edit, d.ok);
        QWidget::setTabOrder(d.ok, d.cancel);
        d.ok->setAutoDefault(c.autoDefault);
        d.cancel->setAutoDefault(c.autoDefault);
        // Only the "line edit, default Ok" case makes Ok the dialog's default button, which then
        // takes Enter from the edit.
        if (c.defaultOk) d.ok->setDefault(true);
        QWidget* focus = std::string(c.focus) == "ok"       ? static_cast<QWidget*>(d.ok)
                         : std::string(c.focus) == "cancel" ? static_cast<QWidget*>(d.cancel)
                                                            : static_cast<QWidget*>(edit);
        vt::ModalScript script;
        std::string after;
        script.Do(
            [&](QWidget*) {
                // The key goes to whatever holds focus at that moment, which ShowModal(focus) has
                // set. after records where focus ends up, and is empty for any widget other than
                // the three.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key));
                QWidget* f = QApplication::focusWidget();
                after = f == d.ok ? "ok" : f == d.cancel ? "cancel" : f == edit ? "edit" : "";
            },
            c.result != 0);
        // When the key must leave the dialog open, a Close step is queued behind it so that
        // ShowModal still returns.
        if (c.result == 0) script.Close();
        const int result = d.ShowModal(focus);
        if (c.result != 0) {
            EXPECT_EQ(result, c.result);
        } else {
            EXPECT_EQ(after, c.after);
            EXPECT_EQ(result, MRESULT_CANCEL);  // closed by the script afterwards
        }
        EXPECT_EQ(script.Unanswered(), 0);
    }
}

// A request posted to a widget that is deleted before the event loop runs must not reach it. The
// test passes as long as running events does not crash.
TEST(Dialog, PostedRequestsToADestroyedWindowAreDropped) {
    auto* w = new QWidget;
    PostClose(w);
    delete w;
    RunEvents(20);  // nothing left to deliver to
    SUCCEED();
}

TEST(Timer, RunsOnTheGuiThreadUntilStopped) {
    int ticks = 0;
    // A positive interval gives a nonzero id, and an interval of 0 gives 0, as the last line
    // checks. After StopTimerEvent, the count must stay where it was.
    int id = SetTimerEvent(2, [&] { ++ticks; });
    ASSERT_NE(id, 0);
    RunEvents(120);
    StopTimerEvent(id);
    int seen = ticks;
    EXPECT_GE(seen, 2);
    RunEvents(60);
    EXPECT_EQ(ticks, seen);
    EXPECT_EQ(SetTimerEvent(0, [&] { ++ticks; }), 0);
}

// The timer must keep firing while ShowModal runs its own loop. The dialog ends itself 100 ms
// after it appears, with modal result 1, and at least 3 ticks are expected in that time.
TEST(Timer, RunsInsideModalLoops) {
    int ticks = 0;
    int id = SetTimerEvent(1, [&] { ++ticks; });
    vt::ModalScript script;
    script.Do(
        [&](QWidget* w) {
            QTimer::singleShot(100, w, [w] { static_cast<Dialog*>(w)->SetModalResult(1); });
        },
        true);
    TwoButtons d;
    d.ShowModal();
    StopTimerEvent(id);
    EXPECT_GE(ticks, 3);
}

// With no buttons given, MsgBox shows a single OK button and turns each CRLF pair into one
// newline. Shown records the title, text and buttons of each dialog the script saw.
TEST(MsgBox, OneButtonAndCrLfBreaks) {
    vt::ModalScript script;
    script.Press(1);
    MsgBox("Prva linija\r\nDruga linija", "Greska");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Greska");
    EXPECT_EQ(script.Shown()[0].text, "Prva linija\nDruga linija");
    EXPECT_EQ(script.Shown()[0].buttons, QStringList{"OK"});
}

TEST(MsgBox, QtHostShowsLibraryMessagesAndTheWaitPointer) {
    // Installing the Qt host routes rt::MsgBox and rt::WaitPointer through it. Installing nullptr
    // at the end removes it again for later tests.
    QtUiHost* host = InstallQtUiHost();
    EXPECT_EQ(rt::CurrentUiHost(), host);
    vt::ModalScript script;
    script.Press(1);
    rt::MsgBox("Ucitavanje tipova nije uspelo !", "Paznja");
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Ucitavanje tipova nije uspelo !");

    // WaitPointer calls nest: two "on" calls need two "off" calls before the override cursor is
    // gone, and WaitDepth never drops below zero.
    rt::WaitPointer(true);
    rt::WaitPointer(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    rt::WaitPointer(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    rt::WaitPointer(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    rt::WaitPointer(false);  // unbalanced "off" changes nothing
    EXPECT_EQ(host->WaitDepth(), 0);
    rt::InstallUiHost(nullptr);
}

// Numbers 120 to 147 are icons, 20 to 22 are 20x20 bitmaps, and 55 to 57 are 12x12 images, the
// centre pixel of 57 being transparent. The numbers just outside, 119 and 23, give null pictures.
TEST(Resources, NumberedPictures) {
    for (int n = 120; n <= 147; ++n) EXPECT_FALSE(ResIcon(n).isNull()) << n;
    EXPECT_EQ(ResIconPixmap(143, 24).size(), QSize(24, 24));
    for (int n : {20, 21, 22}) EXPECT_EQ(ResBitmap(n).size(), QSize(20, 20)) << n;
    for (int n : {55, 56, 57}) EXPECT_EQ(ResPng(n).size(), QSize(12, 12)) << n;
    EXPECT_TRUE(ResPng(57).toImage().pixelColor(6, 6).alpha() == 0);
    EXPECT_TRUE(ResIcon(119).isNull());
    EXPECT_TRUE(ResBitmap(23).isNull());
}
