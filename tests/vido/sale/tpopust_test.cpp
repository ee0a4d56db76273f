// The discount dialog on real receipt lines: percentages typed, buttons clicked.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/keys.h"
#include "relata/pgquery.h"
#include "tests/support/click.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/relatatest.h"
#include "tests/support/screenshot.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditnumber.h"
#include "vido/data/sysrecords.h"
#include "vido/sale/tpopust.h"
#include "vido/shell/appsys.h"

using vido::TPopust;

namespace {

// The same document id goes into each inserted line and into the dialog's DokId, so the dialog
// lists exactly those lines.
constexpr const char* kDok = "001255000001";

class TPopustTest : public vt::RelataTest {
protected:
    // Kli_Sifra 001 matches the kid the lines are inserted with. The search path, naming this
    // year's schema, is set both through PGEXEC on conn and through Exec, so both resolve
    // vido_stav to the same table.
    void SetUp() override {
        vt::RelataTest::SetUp();
        // Stops before touching the database when the test was skipped or the base setup failed.
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        SysPos->SetNoIVar("Kli_Sifra", "001");
        std::string path = "set search_path to public, root, funkcije, posl" +
                           std::to_string(rt::Date::Today().Year()) + ";";
        relata::PGEXEC(conn, path);
        Exec(path);
        Exec(
            "insert into artikli (sifra, orgsifra, naziv, cena) values "
            "('000001','100001','HLEB',50), ('000002','100002','ŠEĆER',9.98), "
            "('000003','100003','ŽVAKA',0.5), ('000004','100004','ČAJ',100)");
    }

    // Lines (article id, quantity, price) of the open receipt, in order.
    void Lines(std::initializer_list<std::tuple<const char*, double, double>> lines) {
        // iznos is rounded in SQL, e.g. round(1.235×50, 2) = 61.75. to_string writes six decimals,
        // which the numeric columns accept.
        for (const auto& [sifra, kol, cena] : lines)
            Exec("insert into vido_stav (kid, dokid, sifra, kol, cena, iznos) values ('001','" +
                 std::string(kDok) + "','" + sifra + "'," + std::to_string(kol) + "," +
                 std::to_string(cena) + ", round(" + std::to_string(kol) + "*" +
                 std::to_string(cena) + ",2))");
    }

    std::string Line(int dokstav) {
        // Reads a line as price, amount and pop_cena. pop_cena holds the price before the discount
        // and 0.00 when there is none. Lines are numbered by dokstav in insert order.
        return Scalar(
            "select cena || ' ' || iznos || ' ' || pop_cena from vido_stav where dokstav=" +
            std::to_string(dokstav));
    }

    static void SetPercent(TPopust& d, const char* text) {
        d.EdtPop->setFocus();
        d.EdtPop->selectAll();
        for (const char* c = text; *c; ++c) platform::SendKey(d.EdtPop, *c, true);
        // Tab leaves the field so its value is committed before a button reads it.
        platform::SendKey(d.EdtPop, platform::K_TAB);
    }

    // Opens the dialog as the sale window does and runs `act` while it is shown.
    void Run(const std::function<void(TPopust&)>& act) {
        TPopust d;
        d.DokId = kDok;
        d.Create();
        vt::ModalScript script;
        // act runs inside the modal loop, and the script then closes the dialog so ShowModal
        // returns.
        script.Do([&](QWidget*) { act(d); }).Close();
        d.ShowModal(d.Brw);
    }
};

}  // namespace

TEST_F(TPopustTest, DiscountsReplaceEachOtherAndNeverCompound) {
    Lines({{"000004", 1, 100}, {"000001", 2, 50}, {"000004", 3, 100}});
    std::string afterTen, afterTwenty, popprc;
    Run([&](TPopust& d) {
        SetPercent(d, "10");
        vt::Click(d.BtnNaStavku);  // the cursor stands on the first line: ČAJ
        afterTen = Line(1) + " | " + Line(3);
        SetPercent(d, "20");
        vt::Click(d.BtnNaStavku);
        afterTwenty = Line(1) + " | " + Line(2) + " | " + Line(3);
        popprc = d.Ds->Get("popprc").ToText();
    });
    EXPECT_EQ(afterTen, "90.00 90.00 100.00 | 90.00 270.00 100.00");
    EXPECT_EQ(afterTwenty, "80.00 80.00 100.00 | 50.00 100.00 0.00 | 80.00 240.00 100.00");
    EXPECT_EQ(std::stod(popprc), 20.0);
}

TEST_F(TPopustTest, FullDiscountChargesOneDinar) {
    // 100 % sets every price to 1.00: round(1.235×1.00, 2) = 1.24. The 0.50 price rises to 1.00
    // and 2 × 1.00 = 2.00.
    Lines({{"000001", 1.235, 50}, {"000003", 2, 0.5}});
    double belowOne = 0;
    Run([&](TPopust& d) {
        SetPercent(d, "100");
        vt::Click(d.BtnNaSve);
        d.Ds->GoTo(2);
        belowOne = d.Ds->Get("popprc").Double();
    });
    EXPECT_EQ(Line(1), "1.00 1.24 50.00");
    EXPECT_EQ(Line(2), "1.00 2.00 0.50");
    EXPECT_LT(belowOne, 0) << "a price below 1.00 rises, so its percentage is negative";
}

// The discount column shows the percentage the cashier typed, while the prices stay as
// computed from it (the ratio of the rounded prices would be 10.0100 for 10 % of 9.99).
TEST_F(TPopustTest, TheColumnShowsThePercentageTyped) {
    Exec(
        "insert into artikli (sifra, orgsifra, naziv, cena) values "
        "('000005','100005','SO',2.57), ('000006','100006','ULJE',9.99)");
    // 9.99 at 10 % is 8.991, rounded to 8.99. 9.98 at 5 % is 9.481, giving 9.48. 2.57 at 5 % is
    // 2.4415, giving 2.44. 100 at 12.5 % is 87.50. Each line has quantity 1, so amount equals
    // price.
    struct Case {
        const char* sifra;
        const char* typed;
        const char* shown;
        const char* line;  // cena iznos pop_cena
    } cases[] = {
        {"000006", "10", "10.000", "8.99 8.99 9.99"},
        {"000002", "5", "5.000", "9.48 9.48 9.98"},
        {"000005", "5", "5.000", "2.44 2.44 2.57"},
        {"000004", "12.5", "12.500", "87.50 87.50 100.00"},
        {"000001", "100", "100.000", "1.00 1.00 50.00"},
        {"000004", "33", "33.000", "67.00 67.00 100.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sifra) + " " + c.typed);
        Exec("delete from vido_stav");
        Lines({{c.sifra, 1,
                std::stod(Scalar("select cena from artikli where sifra='" + std::string(c.sifra) +
                                 "'"))}});
        std::string shown;
        Run([&](TPopust& d) {
            SetPercent(d, c.typed);
            vt::Click(d.BtnNaSve);
            // Row 0, column 5 of the grid's model is the discount percentage shown.
            shown = d.Brw->model()->index(0, 5).data().toString().trimmed().toStdString();
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Scalar("select cena || ' ' || iznos || ' ' || pop_cena from vido_stav"), c.line);
    }
}

TEST_F(TPopustTest, PercentagesOutsideTheRangeAreRefused) {
    Lines({{"000001", 1, 50}});
    // Each value is refused with one warning, the field falls back to 0 and the line keeps no
    // discount.
    for (const char* bad : {"100.001", "150", "-5"}) {
        SCOPED_TRACE(bad);
        boxes.Clear();
        double field = -1;
        Run([&](TPopust& d) {
            SetPercent(d, bad);
            vt::Click(d.BtnNaSve);
            field = d.EdtPop->GetData().value();
        });
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, "Popust mora biti u opsegu (0 <= POPUST <= 100)");
        EXPECT_EQ(boxes.Messages()[0].title, "Upozorenje");
        EXPECT_EQ(field, 0);
        EXPECT_EQ(Line(1), "50.00 50.00 0.00");
    }
}

TEST_F(TPopustTest, TotalsAndCursorAfterEachOperation) {
    Lines({{"000001", 2, 50}, {"000002", 1.5, 9.98}, {"000001", 1, 50}});
    std::string totals;
    long afterApply = 0, afterWithdrawOne = 0, afterWithdrawAll = 0;
    Run([&](TPopust& d) {
        d.Ds->GoTo(3);
        d.Brw->RefreshAll();
        SetPercent(d, "10");
        vt::Click(d.BtnNaStavku);  // HLEB: lines 1 and 3
        afterApply = d.Brw->CursorRow();
        totals = d.InfUkupno->text().toStdString() + " " + d.InfPopust->text().toStdString() + " " +
                 d.InfZaUplatu->text().toStdString();
        vt::SaveScreenshot(&d, "tpopust");
        vt::Click(d.BtnUkiniNaStavku);
        afterWithdrawOne = d.Brw->CursorRow();
        vt::Click(d.BtnNaSve);
        vt::Click(d.BtnUkiniNaSve);
        afterWithdrawAll = d.Brw->CursorRow();
    });
    EXPECT_EQ(totals, "164.97 -15.00 149.97");
    EXPECT_EQ(afterApply, 3);
    EXPECT_EQ(afterWithdrawOne, 3);
    EXPECT_EQ(afterWithdrawAll, 1);
    EXPECT_EQ(Line(1) + " | " + Line(2), "50.00 100.00 0.00 | 9.98 14.97 0.00");
}

TEST_F(TPopustTest, TotalsAreNotRoundedPerLine) {
    // Each stored amount is round(0.125, 2) = 0.13, and those would sum to 0.26. The expected 0.25
    // is 2 × 0.125 rounded once.
    Lines({{"000001", 0.125, 1}, {"000001", 0.125, 1}});
    std::string due;
    Run([&](TPopust& d) { due = d.InfZaUplatu->text().toStdString(); });
    EXPECT_EQ(due, "0.25");
}

// Everything from the keyboard: Tab leaves the grid for the percentage and the buttons, in
// that order, and Space on a button applies it. Every text fits its rectangle.
TEST_F(TPopustTest, TabOrderAndTextsThatFit) {
    Lines({{"000004", 1, 100}, {"000001", 2, 50}});
    // Without the modal loop, only the keys sent here act on the dialog.
    TPopust d;  // shown without its modal loop, so only these keys act on it
    d.DokId = kDok;
    d.Create();
    d.show();
    QApplication::setActiveWindow(&d);
    d.Brw->setFocus();
    QApplication::processEvents();
    const std::vector<QWidget*> expected = {d.EdtPop,           d.BtnNaStavku,   d.BtnNaSve,
                                            d.BtnUkiniNaStavku, d.BtnUkiniNaSve, d.Brw};
    // From the grid, six Tabs visit the field, the four buttons and the grid again. Two Tabs back
    // reach BtnUkiniNaSve, then BtnUkiniNaStavku, and three forward from there land on the
    // percentage.
    EXPECT_EQ(vt::TabChain(6), expected);
    EXPECT_EQ(vt::TabChain(2, true), (std::vector<QWidget*>{expected[4], expected[3]}));
    vt::TabChain(3);  // grid -> percentage
    for (const char* c = "10"; *c; ++c) platform::SendKey(d.EdtPop, *c, true);
    EXPECT_EQ(vt::TabChain(1), std::vector<QWidget*>{d.BtnNaStavku});
    QTest::keyClick(d.BtnNaStavku, Qt::Key_Space);
    QApplication::processEvents();
    const std::vector<std::string> clipped = vt::ClippedTexts(&d);
    vt::SaveScreenshot(&d, "tpopust_keys");
    EXPECT_EQ(Line(1), "90.00 90.00 100.00");
    EXPECT_EQ(Line(2), "50.00 100.00 0.00");
    // Enter on the next button presses it as Space does.
    EXPECT_EQ(vt::TabChain(1), std::vector<QWidget*>{d.BtnNaSve});
    // Return applies 10 % to every line: HLEB 50.00 becomes 45.00 and 2 × 45.00 = 90.00, with
    // pop_cena 50.00.
    QTest::keyClick(d.BtnNaSve, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Line(2), "45.00 90.00 50.00");
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    // The name without its padding, so not cut with an ellipsis.
    EXPECT_EQ(d.Brw->model()->index(0, 2).data().toString().toStdString(), "ČAJ");
}
