// The exchange-folder driver where it meets the database: deleting the device's articles
// empties the mirror only after the device program agreed, the settings dialog's model
// row, and the start-up routine opening the sale window against the simulated program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>

#include "tests/support/modalscript.h"
#include "tests/vido/fiscal/comtrade/comtrade_fixture.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/fiscal/comtrade/comtradedrivers.h"
#include "vido/fiscal/comtrade/comtradesettings.h"
#include "vido/sale/tmain.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"

namespace {

// Joins the database test base with the simulated device folder. The driver and the simulator
// share the folder that is passed to Start.
class ComTradeDb : public FiscalDbTest, public vt::ComTradeFixture {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        // The base setup may skip the test or fail fatally, and nothing below should run then.
        // Returning here means the driver is never started and no rows are inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        SysApp->SetNoIVar("Path", work.path().toStdString());
        Start(fp, {sim.Folder(), {}, 2, 19200, {}});
        // Puts two mirror rows in place, one with a PLU number and one without, so the delete
        // cases below can watch the count drop from 2 to 0.
        Exec(
            "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
            "('Mleko', '000001', 'KOM', 2, 3, 120, true), ('Hleb', '000002', 'KOM', 4, null, 0, "
            "false)");
    }
    // Gives the count back as text, as Scalar returns it, so it compares directly with the
    // expected "2" or "0".
    std::string MirrorCount() { return Scalar("select count(*) from fp_artikli"); }
    vt::ExposedComTrade fp;
};

// The cases run in order against the same mirror. Both refusals leave the two rows in place, so
// only the last case, answer "0", empties the mirror. Each refusal shows one box of the form
// "title | text".
TEST_F(ComTradeDb, DeletingTheDevicesArticlesEmptiesTheMirrorOnlyOnSuccess) {
    sim.SetArticles({{3, {"Mleko", "120.00", "4", "0"}}});
    struct Case {
        const char* answer;
        bool ok;
        const char* mirror;
        std::string box;
    } cases[] = {
        {"109", false, "2", "Greska | Greska pri brisanju"},
        {"-1", false, "2", "Greska | Nema konekcije"},
        {"0", true, "0", ""},
    };
    for (const auto& c : cases) {
        sim.Script({c.answer});
        // Each case scripts a single answer, so exactly one command "7" goes out per case.
        EXPECT_EQ(fp.ArtikleBrisi().Bool(), c.ok) << c.answer;
        EXPECT_EQ(Sent(), "7") << c.answer;
        EXPECT_EQ(MirrorCount(), c.mirror) << c.answer;
        EXPECT_EQ(Boxes(), c.box) << c.answer;
    }
    // The model's own answer: the device forgets its articles.
    EXPECT_TRUE(fp.ArtikleBrisi().Bool());
    // With no answer scripted, the simulator answers from its own model, which drops the article
    // set on the first line of this test.
    EXPECT_TRUE(sim.Articles().empty());
}

TEST_F(ComTradeDb, TheSettingsDialogOffersTheModel) {
    // Loading the script twice, together with the count over the whole result below, checks that
    // the second load adds no row.
    LoadDemoTwice("40_setup.sql");  // a second load adds nothing
    auto rows = Rows(
        "select klasa, \"CommType\", \"CommSpeed\"::int, \"CommPort\"::int, \"CommFile\", "
        "count(*) over () from moduli where tip = 'FP' and klasa = 'FpComTrade'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"FpComTrade", "Folder", "9600", "1", "C:\\FisCtt", "1"}));
    // Zero means that no code appears twice among the FP modules.
    EXPECT_EQ(Scalar("select count(*) - count(distinct sifra) from moduli where tip = 'FP'"), "0");
}

class ComTradeSale : public vt::SaleTest, public vt::ComTradeFixture {
protected:
    // Fills in the POS settings that the start-up routine reads to choose the folder driver and
    // open it on the simulator's folder.
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SysApp->SetNoIVar("Path", work.path().toStdString());
        vido::InstallSaleWindow();
        vido::RegisterComTradeDrivers();
        SysPos->SetNoIVar("Pos_Driver", "FpComTrade");
        SysPos->SetNoIVar("Pos_File", sim.Folder());
        SysPos->SetNoIVar("Pos_Ip", "");
        SysPos->SetNoIVar("Pos_Port", 2);
        SysPos->SetNoIVar("Pos_Speed", 19200);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
    }
    void TearDown() override {
        // Clears the factory installed in SetUp, so later tests do not build this sale window.
        vido::SetSaleWindowFactory(nullptr);
        SaleTest::TearDown();
    }
};

TEST_F(ComTradeSale, TheStartUpRoutineOpensTheSaleWindow) {
    bool shown = false;
    vido::KASAINIT([&](vido::TFpDriver& d) {
        EXPECT_EQ(d.ClassName(), "TFpComTrade");
        EXPECT_EQ(Sent(), "0_2_2");
        // Queued so that it runs inside the loop KASADISP enters. Closing the window ends that
        // loop, and then KASAINIT returns.
        QTimer::singleShot(0, [&] {
            auto* w = dynamic_cast<vido::TMain*>(vido::SaleWindowApp());
            ASSERT_TRUE(w);
            shown = QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
            w->close();
        });
        vido::KASADISP(d);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 28);
}

// The device program not running at the start: after "Ne" to waiting on, the start's box
// names the device, its folder (not a serial port) and what to do; the check's window names
// the folder too. Nothing else is shown.
TEST_F(ComTradeSale, ASilentProgramAtTheStartIsNamedWithItsFolder) {
    {
        // Kept in its own scope so QSettings writes the shortened limit to the file before the
        // start-up reads it.
        QSettings ini(registry.Folder() + "/vido.ini", QSettings::IniFormat);
        ini.setValue(vido::comtrade::kAnswerLimitKey, 0.3);
    }
    // Holding the endpoint keeps the simulated program silent, so every wait runs out.
    sim.Endpoint().Hold(true);
    std::vector<std::string> checking;
    vt::ModalScript script;
    // Runs while the modal question is up and collects the labels of the device-wait window at
    // that moment.
    script.Do([&](QWidget*) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == vido::DeviceWait::kName)
                for (auto* label : top->findChildren<QLabel*>())
                    checking.push_back(label->text().toStdString());
    });
    // Answering "Ne" to waiting longer makes the start give up, so the callback never runs.
    script.Press("Ne");
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver&) { ran = true; });
    EXPECT_FALSE(ran);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Program uredjaja ne odgovara.\nSacekati jos ?");
    // A folder driver must not describe itself by a serial port in its waiting window.
    for (const std::string& text : checking) EXPECT_EQ(text.find("Port: COM"), std::string::npos);
    EXPECT_EQ(Boxes(),
              "Paznja ! | Komunikacija sa uredjajem nije moguca !\r\n\r\nUredjaj: "
              "TFpComTrade\r\nFolder: " +
                  sim.Folder() +
                  "\r\n\r\nProverite da li je program uredjaja pokrenut i da li "
                  "prati taj folder, pa se prijavite ponovo.");
}

}  // namespace
