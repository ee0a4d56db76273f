// F12 in the running sale window on the test's database: the calculator opens over it,
// hands its number to a numeric field and keeps the window's hotkeys from acting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "platform/gui/app.h"
#include "tests/vido/keyboard/calc_fixture.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/keyboard/kalkulator.h"
#include "vido/sale/tmain.h"
#include "vido/shell/calculator.h"
#include "vido/shell/kasadisp.h"

namespace {

using vido::TCalc;

class CalcInSale : public vt::SaleTest {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::InstallSaleWindow();
        vido::SetCalculator(vido::KALKULATOR);  // as the program installs it
    }
    void TearDown() override {
        vido::SetCalculator(nullptr);
        vido::SetSaleWindowFactory(nullptr);
        SaleTest::TearDown();
    }

    // The sale window by the program's own loop; steps run once it is up, then it closes.
    void RunSale(const std::function<void(vido::TMain&)>& steps) {
        QTimer::singleShot(0, [&] {
            auto* w = dynamic_cast<vido::TMain*>(vido::SaleWindowApp());
            ASSERT_TRUE(w);
            ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
            steps(*w);
            if (vido::SaleWindowApp()) w->close();
        });
        vido::KASADISP(fp);
    }
    void Scan(vido::TMain& w, const char* code) {
        platform::SetAppFocus(w.edtPretraga);
        QTest::keyClicks(w.edtPretraga, code);
        QTest::keyClick(w.edtPretraga, Qt::Key_Return);
    }
    int StoredLines(vido::TMain& w) {
        return Rows("select dokstav from posl" + year + ".vido_stav where dokid='" + w.DokId + "'")
            .size();
    }
};

TEST_F(CalcInSale, F12FromTheSearchFieldOnlyClosesAndTheWindowGetsTheFocus) {
    RunSale([&](vido::TMain& w) {
        platform::SetAppFocus(w.edtPretraga);
        std::string title;
        vt::WhenCalcOpens([&](TCalc& calc) {
            title = calc.windowTitle().toStdString();
            EXPECT_EQ(calc.parentWidget(), &w);  // owned by the sale window
            vt::TypeKeys("12+3=");
            EXPECT_EQ(vt::Display(calc), "         15.00");
            vt::TypeKeys("!");
        });
        QTest::keyClick(w.edtPretraga, Qt::Key_F12);
        EXPECT_EQ(title, "Kalkulator");
        EXPECT_EQ(vt::OpenCalc(), nullptr);
        EXPECT_EQ(w.edtPretraga->text().toStdString(), "");  // nothing typed into it
        // The window, activated again, puts the focus into its search field.
        EXPECT_EQ(vt::FocusAfter(&w), w.edtPretraga);
    });
}

TEST_F(CalcInSale, F12WritesIntoANumericFieldOfTheWindow) {
    struct Row {
        const char* name;
        std::string keys;
        double written;
    };
    const Row rows[] = {
        {"F12 after equals", "12+3=!", 15},
        {"F12 during an operand", "5+3!", 3},
        {"Esc", "12+3=^", 1},
    };
    RunSale([&](vido::TMain& w) {
        auto* field = new vido::TEditNumber(&w, {10, 10}, {120, 22});
        field->Create();
        field->show();
        for (const Row& r : rows) {
            field->SetData(rt::Value(1));
            platform::SetAppFocus(field);
            ASSERT_EQ(vt::FocusAfter(&w), field) << r.name;
            vt::WhenCalcOpens([&](TCalc&) { vt::TypeKeys(r.keys); });
            QTest::keyClick(field, Qt::Key_F12);
            EXPECT_DOUBLE_EQ(field->GetData().value(), r.written) << r.name;
            EXPECT_EQ(vt::FocusAfter(&w), field) << r.name;
        }
        delete field;
    });
}

TEST_F(CalcInSale, TheWindowsHotkeysRestWhileTheCalculatorIsOpen) {
    RunSale([&](vido::TMain& w) {
        Scan(w, "000123");
        Scan(w, "000124");
        ASSERT_EQ(StoredLines(w), 2);
        platform::SetAppFocus(w.Brw());
        vt::WhenCalcOpens([&](TCalc& calc) {
            vt::TypeKeys("5#");  // Del clears the entry, nothing else
            EXPECT_EQ(vt::Display(calc), "");
            // Keys aimed at the sale window are the calculator's too.
            QTest::keyClick(w.Brw(), Qt::Key_Delete);
            QTest::keyClick(w.Brw(), Qt::Key_Plus);
            QTest::keyClick(w.Brw(), Qt::Key_F5);
            EXPECT_EQ(vt::FocusAfter(&calc), calc.oEdit);
            vt::TypeKeys("^");
        });
        QTest::keyClick(w.Brw(), Qt::Key_F12);
        EXPECT_EQ(StoredLines(w), 2);
        EXPECT_EQ(Rows("select kol from posl" + year + ".vido_stav where dokid='" + w.DokId +
                       "' order by dokstav")[1][0],
                  "1.000");
        // Afterwards Del is the window's again.
        ASSERT_EQ(vt::FocusAfter(&w), w.edtPretraga);
        QTest::keyClick(w.Brw(), Qt::Key_Delete);
        EXPECT_EQ(StoredLines(w), 1);
        QTest::keyClick(w.edtPretraga, Qt::Key_Delete);
        EXPECT_EQ(StoredLines(w), 0);
    });
}

}  // namespace
