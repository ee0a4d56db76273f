// The main loop over a sale window of real widgets: every key of the hotkey table through
// Qt's own event path, the character rule, lamps, clock and the two ways out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "runtime/object.h"
#include "tests/support/scriptedfpdriver.h"
#include "tests/vido/shell/saledouble.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"
#include "vido/shell/calculator.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/timeofday.h"

namespace {

using vt::SaleDouble;

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets up the system records SysApp reads below.
        vido::APPSYS();
        // Reset so each test reads only what its own loop left.
        nResult = 0;
        // The double appends each operation to log, and stores the window it builds in window.
        vt::InstallSaleDouble(log, &window);
        // Records the calculator's target by object name instead of opening one, which is how F12
        // expects Kalkulator(Brw).
        vido::SetCalculator([this](QWidget*, QWidget* target) {
            log.ops += "Kalkulator(" + (target ? target->objectName().toStdString() : "") + ");";
        });
    }
    void TearDown() override {
        // The hooks are emptied, so later tests do not find this test's window factory or
        // calculator.
        vido::SetSaleWindowFactory(nullptr);
        vido::SetCalculator(nullptr);
        vido::SetTimeOfDay({});
    }

    // Runs the sale window; body runs inside its loop once it is up, then the window is
    // closed as the cashier closes it (unless body ended the loop itself).
    void RunSale(const std::function<void(SaleDouble&)>& body, bool close = true) {
        // Queued at 0 ms, so it runs once KASADISP is inside its loop. Keys are sent only after
        // the window is active.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(window->Widget()));
            body(*window);
            // Closed only while SaleWindowApp still names a window, so a body that ended the loop
            // itself is not closed again.
            if (close && vido::SaleWindowApp()) window->Widget()->close();
        });
        // Blocks until the loop ends.
        vido::KASADISP(fp);
    }

    vt::FpScript script;
    // Driver calls such as the drawer's land in script.log, which the hotkey test adds after
    // log.ops.
    vt::ScriptedFpDriver fp{script};
    vt::SaleLog log;
    SaleDouble* window = nullptr;
};

TEST_F(MainLoop, EveryHotkeyReachesItsOperation) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::string ops;
        bool cleared;
        const char* focus;  // the part with the focus afterwards; nullptr: not looked at
        int row;            // the grid's current line afterwards
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier;
    // Up and Down move the line from 2 to 1 or 3. The receipt keys, F10 and F12 keep the search
    // text and leave focus on the grid. The Ctrl keys clear the search. The Alt rows only set the
    // frame state and do not look at focus.
    const Row rows[] = {
        {"Up", Qt::Key_Up, none, "", true, "EdtPretraga", 1},
        {"Down", Qt::Key_Down, none, "", true, "EdtPretraga", 3},
        {"Esc", Qt::Key_Escape, none, "", true, "EdtPretraga", 2},
        {"End", Qt::Key_End, none, "Racun(G);", false, "Brw", 2},
        {"Del", Qt::Key_Delete, none, "Storno();", true, "EdtPretraga", 2},
        {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier, "StornoSve();", true, "EdtPretraga", 2},
        {"+", Qt::Key_Plus, none, "IncrPlus();", true, "EdtPretraga", 2},
        {"-", Qt::Key_Minus, none, "IncrMinus();", true, "EdtPretraga", 2},
        {"F5", Qt::Key_F5, none, "Racun(G);", false, "Brw", 2},
        {"F6", Qt::Key_F6, none, "Racun(C);", false, "Brw", 2},
        {"F7", Qt::Key_F7, none, "Racun(K);", false, "Brw", 2},
        {"F8", Qt::Key_F8, none, "Racun(V);", false, "Brw", 2},
        {"F9", Qt::Key_F9, none, "Racun(U);", false, "Brw", 2},
        {"F10", Qt::Key_F10, none, "KolEdit();", false, "Brw", 2},
        {"F12", Qt::Key_F12, none, "Kalkulator(Brw);", false, "Brw", 2},
        {"Ctrl+A", Qt::Key_A, ctrl, "Stanje();", true, "Brw", 2},
        {"Ctrl+S", Qt::Key_S, ctrl, "Racun(S);", true, "Brw", 2},
        {"Ctrl+B", Qt::Key_B, ctrl, "Blagajna();", true, "Brw", 2},
        {"Ctrl+R", Qt::Key_R, ctrl, "Racuni();", true, "Brw", 2},
        {"Ctrl+P", Qt::Key_P, ctrl, "Operacije(IZV_PRESEK);", true, "Brw", 2},
        {"Ctrl+D", Qt::Key_D, ctrl, "Operacije(IZV_DNEVNI);", true, "Brw", 2},
        {"Ctrl+T", Qt::Key_T, ctrl, "Operacije(IZV_PERIOD);", true, "Brw", 2},
        {"Tab", Qt::Key_Tab, none, "Operacije(IZV_IZVESTAJI);", true, "Brw", 2},
        {"Ctrl+I", Qt::Key_I, ctrl, "Operacije(IZV_IZVESTAJI);", true, "Brw", 2},
        {"Ctrl+F", Qt::Key_F, ctrl, "Fioka;", true, "Brw", 2},
        {"Ctrl+E", Qt::Key_E, ctrl, "Racun(E);", true, "Brw", 2},
        {"Ctrl+N", Qt::Key_N, ctrl, "Racun(N);", true, "Brw", 2},
        {"Ctrl+O", Qt::Key_O, ctrl, "Popust();", true, "Brw", 2},
        {"Alt+N", Qt::Key_N, alt, "SetFrameState(1);", false, nullptr, 2},
        {"Alt+O", Qt::Key_O, alt, "SetFrameState(3);", false, nullptr, 2},
        {"Alt+M", Qt::Key_M, alt, "SetFrameState(2);", false, nullptr, 2},
        {"a key of no row and no character", Qt::Key_F3, none, "", false, "Brw", 2},
    };
    RunSale([&](SaleDouble& w) {
        for (const Row& r : rows) {
            w.Search()->setText("abc");
            w.Grid()->setCurrentRow(2);
            w.Grid()->setFocus();
            log.ops.clear();
            script.log.clear();
            // Sent to whatever holds the focus, so the key takes Qt's own event path as a typed
            // key would.
            QTest::keyClick(QApplication::focusWidget(), r.key, r.mods);
            EXPECT_EQ(log.ops + script.log, r.ops) << r.name;
            EXPECT_EQ(w.Search()->text().isEmpty(), r.cleared) << r.name;
            EXPECT_EQ(w.Grid()->currentRow(), r.row) << r.name;
            if (r.focus) {
                ASSERT_TRUE(QApplication::focusWidget()) << r.name;
                EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), r.focus)
                    << r.name;
            }
        }
    });
    // No key ended the loop with a result.
    EXPECT_EQ(nResult, 0);
}

TEST_F(MainLoop, CharactersOfTheSearchSetGoIntoTheSearchFieldOnce) {
    RunSale([&](SaleDouble& w) {
        w.Grid()->setCurrentRow(2);
        w.Grid()->setFocus();
        // A character of the set typed in the grid moves focus to the search field and lands there
        // once.
        QTest::keyClicks(w.Grid(), "m");  // from the grid: moved to the field
        EXPECT_TRUE(w.Search()->hasFocus());
        QTest::keyClicks(w.Search(), "l 7");  // in the field: typed once
        w.Grid()->setFocus();
        // A key event carrying č as its text: the set includes letters beyond ASCII.
        QTest::sendKeyEvent(QTest::Click, w.Grid(), Qt::Key(0x10D), QStringLiteral("č"),
                            Qt::NoModifier);
        w.Grid()->setFocus();
        QTest::keyClicks(w.Grid(), " ");
        EXPECT_EQ(w.Search()->text().toStdString(), "ml 7č ");
        EXPECT_EQ(w.Grid()->currentRow(), 2);  // the grid did not search by the letters

        // Outside the set the character stays with the part that has the focus.
        w.Grid()->setFocus();
        QTest::keyClicks(w.Grid(), "#");
        EXPECT_TRUE(w.Grid()->hasFocus());
        EXPECT_EQ(w.Search()->text().toStdString(), "ml 7č ");
        // Only the start's operations appear, so no character reached the hotkey table.
        EXPECT_EQ(log.ops, "Create();SetFrameState(2);");
    });
}

TEST_F(MainLoop, SetUpLampsAndTearDown) {
    // At Create the window already has the driver and a result of 0.
    log.onCreate = [&] {
        EXPECT_EQ(window->Fp, &fp);
        EXPECT_EQ(window->ModalResult, 0);
    };
    RunSale([&](SaleDouble& w) {
        EXPECT_EQ(vido::SaleWindowApp(), &w);
        // SysApp:App is where the running window is kept, and the only place.
        const rt::Value app = SysApp->Get("App");
        ASSERT_TRUE(app.IsObject());
        EXPECT_EQ(app.Obj()->ClassName(), "TMain");
        // Clearing SysApp:App makes SaleWindowApp null, so it reads the window from there. The
        // value is put back for the close.
        SysApp->SetNoIVar("App", rt::Value());
        EXPECT_EQ(vido::SaleWindowApp(), nullptr);
        SysApp->SetNoIVar("App", app);
        EXPECT_TRUE(w.Widget()->isMaximized());
        fp.SetRx(true);
        fp.SetRx(false);
        fp.SetTx(true);
        fp.SetTx(false);
    });
    EXPECT_EQ(log.ops, "Create();SetFrameState(2);Destroy();");
    EXPECT_EQ(log.lamps, "Rx1;Rx0;Tx1;Tx0;");
    EXPECT_EQ(vido::SaleWindowApp(), nullptr);
    EXPECT_TRUE(SysApp->Get("App").IsNil());
    // After the loop the lamp calls change nothing more in log.lamps.
    fp.SetRx(true);  // the driver no longer reaches the window
    EXPECT_EQ(log.lamps, "Rx1;Rx0;Tx1;Tx0;");
    EXPECT_EQ(nResult, 0);
}

TEST_F(MainLoop, AnotherWindowClosingDoesNotEndTheLoopButResultMinusOneDoes) {
    RunSale(
        [&](SaleDouble& w) {
            // A second top-level window opening and closing must not end the sale loop.
            QWidget other;
            other.show();
            other.close();
            QTest::qWait(50);
            log.ops += "alive;";
            // Setting -1 ends the loop with no close. RunSale is told not to close, and nResult
            // takes the -1.
            w.ModalResult = -1;  // as the update dialog sets it
        },
        false);
    EXPECT_EQ(log.ops, "Create();SetFrameState(2);alive;Destroy();");
    EXPECT_EQ(nResult, -1);
}

// The clock ticks once a second; a loaded machine may be late by a few seconds.
void WaitForClock(SaleDouble& w, const QString& time) {
    // Up to 100 waits of 50 ms, about 5 s. It returns without failing, and the caller checks the
    // text.
    for (int i = 0; i < 100 && w.LblVreme()->text() != time; ++i) QTest::qWait(50);
}

TEST_F(MainLoop, ClockTicksAndHotkeysStayOutWhileAModalDialogIsOpen) {
    vido::SetTimeOfDay([] { return QTime(9, 8, 7); });
    std::string seen;
    log.onOperation = [&](const std::string& op) {
        if (op != "Stanje") return;
        // A modal dialog opened from Stanje. While it runs the clock still updates, but hotkeys go
        // nowhere.
        QDialog dialog(window->Widget());
        QTimer::singleShot(0, [&] {
            vido::SetTimeOfDay([] { return QTime(13, 14, 15); });
            WaitForClock(*window, "13:14:15");
            seen = window->LblVreme()->text().toStdString() + " " +
                   window->LblDatum()->text().toStdString();
            // F5 goes to the dialog and F6 to the search field behind it. Neither shows up in the
            // log, so no hotkey reached the table.
            QTest::keyClick(&dialog, Qt::Key_F5);
            QTest::keyClick(window->Search(), Qt::Key_F6);
            dialog.accept();
        });
        dialog.exec();
    };
    RunSale([&](SaleDouble& w) {
        WaitForClock(w, "09:08:07");
        EXPECT_EQ(w.LblVreme()->text().toStdString(), "09:08:07");
        QTest::keyClick(w.Search(), Qt::Key_A, Qt::ControlModifier);
    });
    // The time read while the dialog was up, and the date label showing today.
    EXPECT_EQ(seen, "13:14:15 " + vido::Today().ToString());
    EXPECT_EQ(log.ops, "Create();SetFrameState(2);Stanje();Destroy();");
}

}  // namespace
