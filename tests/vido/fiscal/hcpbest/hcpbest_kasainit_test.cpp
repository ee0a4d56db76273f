// The program's device start with "FpHcpBest" on the simulated service: the clock comes
// from the service and the sale window opens; with the service gone the driver still
// opens, the clock query shows its error box and the date check ends the start. Whole
// sales rung up and closed on the real sale window: stored and printed once, or left on
// screen with the receipt closed at the next start.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/hcpbestservice.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/data/clock.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/paymentdialog.h"
#include "vido/shell/timeofday.h"

namespace {

const rt::Date kToday = rt::Date::FromYmd(2026, 3, 14);

class HcpBestStart : public vt::SaleTest {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (dir.path() + "/vido.ini").toUtf8());
        vido::InstallSaleWindow();
        vido::RegisterHcpBestDrivers();
        vido::SetClock([] { return kToday; });
        vido::SetTimeOfDay([] { return QTime(12, 0, 0); });
        SysPos->SetNoIVar("Pos_Driver", "FpHcpBest");
        SysPos->SetNoIVar("Pos_File", "");
        SysPos->SetNoIVar("Pos_Ip", vt::HcpBestService::kHost);
        SysPos->SetNoIVar("Pos_Port", sim.Port());
        SysPos->SetNoIVar("Pos_Speed", 0);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        SysApp->SetNoIVar("MaxKusur", 5000);
        SysApp->SetNoIVar("MaxKusurCek", 500);
        vido::SetPaymentDialog(vido::TNaplata::Run);
        QSettings ini(dir.path() + "/vido.ini", QSettings::IniFormat);
        ini.setValue(vido::hcpbest::kConnectWaitKey, 2000);
        ini.setValue(vido::hcpbest::kReadWaitKey, 300);
    }
    void TearDown() override {
        vido::SetSaleWindowFactory(nullptr);
        vido::SetClock({});
        vido::SetTimeOfDay({});
        qunsetenv("VIDO_SETTINGS");
        SaleTest::TearDown();
    }

    // One sale on the window the start opens: a line of 120.00 typed into the search field,
    // closed in cash (200) with End; then the steps of more. The document id.
    std::string Sell(vt::ModalScript& script, const std::function<void()>& after = {},
                     const std::function<void(vt::ModalScript&)>& more = {}) {
        std::string dokId;
        script.Do([](QWidget* d) {
            auto* pay = qobject_cast<vido::TNaplata*>(d);
            ASSERT_TRUE(pay);
            pay->EdtGot->setFocus();
            pay->EdtGot->selectAll();
            for (char c : std::string("200")) platform::SendKey(pay->EdtGot, c, true);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
        if (more) more(script);
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            OnSaleWindow([&](vido::TMain* w) {
                if (after) after();
                for (char c : std::string("123")) QTest::keyClick(w->edtPretraga, c);
                QTest::keyClick(w->edtPretraga, Qt::Key_Return);
                dokId = w->DokId;
                w->Racun("G");
                stayed = w->DokId == dokId;
                w->close();
            });
            vido::KASADISP(driver);
        });
        return dokId;
    }
    // Runs fn once the sale window is up and nothing modal is over it (the window's start
    // may ask the service before it shows).
    static void OnSaleWindow(const std::function<void(vido::TMain*)>& fn) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, fn] {
            auto* w = dynamic_cast<vido::TMain*>(vido::SaleWindowApp());
            if (!w || !w->isVisible() || QApplication::activeModalWidget()) return;
            poll->stop();
            poll->deleteLater();
            fn(w);
        });
        poll->start(10);
    }
    std::string Stored(const std::string& dokId) {
        return Scalar("select count(*)::text || ' ' || coalesce(max(iznos)::text, '-') from posl" +
                      year + ".vido_dok where dokid='" + dokId + "'");
    }
    int Closed() { return sim.Device().ReceiptsClosed(); }

    QTemporaryDir dir;
    vt::HcpBestService sim;
    vt::MessageRecorder boxes;
    bool stayed = false;
};

TEST_F(HcpBestStart, ClockFromTheServiceThenTheSaleWindow) {
    sim.SetClock("2026-03-14 12:00:07");
    bool opened = false;
    // Waits for the window: the start may still be talking to the service when the event
    // loop first turns.
    OnSaleWindow([&](vido::TMain* w) {
        opened = true;
        QTest::qWait(50);
        vt::SaveScreenshot(w, "hcpbest_sale_window");
        w->close();
    });
    vido::KASAINIT([](vido::TFpDriver& driver) { vido::KASADISP(driver); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"STANJE_KASE", "STANJE_RACUNA"}));
    EXPECT_EQ(boxes.Take(), "");
}

TEST_F(HcpBestStart, StoppedServiceShowsTheBoxAndReturnsToTheLogin) {
    sim.Refuse(true);
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver&) { ran = true; });
    EXPECT_FALSE(ran);
    // The service that does not answer is named as such, with its address, not as a clock.
    EXPECT_EQ(boxes.Take(),
              "Greska | Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija odbijena\r\n"
              "Fpp:[0]  || Paznja ! | Fiskalni uredjaj ne odgovara !\r\n\r\nUredjaj: TFpHcpBest\r\n"
              "Adresa: 127.0.0.1:" +
                  std::to_string(sim.Port()) +
                  "\r\n\r\nProverite da li je uredjaj ukljucen i povezan, pa se prijavite "
                  "ponovo.");
}

TEST_F(HcpBestStart, WholeSales) {
    sim.SetClock("2026-03-14 12:00:07");
    struct Case {
        const char* name;
        vt::HcpBestFaults faults;
        std::vector<std::string> sent;
        bool stored;
    };
    vt::HcpBestFaults dropped;
    dropped.dropReplyOf = "PAY";
    vt::HcpBestFaults refused;
    refused.failCommand = "RACUN";
    refused.failNumber = "39";
    const Case cases[] = {
        {"clean", {}, {"STANJE_KASE", "STANJE_RACUNA", "N", "RACUN", "STANJE_RACUNA", "PAY"}, true},
        {"payment done, reply lost",
         dropped,
         {"STANJE_KASE", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY", "STANJE_RACUNA"},
         true},
        {"receipt refused", refused, {"STANJE_KASE", "STANJE_RACUNA", "RACUN"}, false},
    };
    std::size_t seen = 0;
    int closed = 0;
    for (const Case& c : cases) {
        vt::ModalScript script;
        const std::string dokId = Sell(script, [&] { sim.SetFaults(c.faults); });
        sim.SetFaults({});
        auto kinds = sim.Commands();
        EXPECT_EQ(std::vector<std::string>(kinds.begin() + long(seen), kinds.end()), c.sent)
            << c.name;
        seen = kinds.size();
        EXPECT_EQ(Stored(dokId), c.stored ? "1 120.00" : "0 -") << c.name;
        EXPECT_EQ(stayed, !c.stored) << c.name;
        closed += c.stored ? 1 : 0;
        EXPECT_EQ(Closed(), closed) << c.name << ": printed once";
        EXPECT_EQ(script.Unanswered(), 0) << c.name;
        boxes.Take();
    }
}

TEST_F(HcpBestStart, SilentAfterTheReceiptThenClosedAtTheNextStart) {
    sim.SetClock("2026-03-14 12:00:07");
    vt::HcpBestFaults silent;
    silent.silentFrom = "STANJE_RACUNA";
    std::string dokId;
    {
        vt::ModalScript script;
        // "mozda je fiskalizovan": the device cannot tell, the cashier sees no receipt.
        dokId = Sell(
            script, [&] { sim.SetFaults(silent); }, [](vt::ModalScript& s) { s.Press("Ne"); });
        EXPECT_EQ(script.Unanswered(), 0);
    }
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Stored(dokId), "0 -");
    EXPECT_EQ(Closed(), 0);
    EXPECT_TRUE(sim.Device().ReceiptOpen());
    boxes.Take();

    // The next start offers to close it in cash; the sale window opens afterwards.
    sim.SetFaults({});
    vt::ModalScript script;
    script.Press("Da");
    bool opened = false;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        OnSaleWindow([&](vido::TMain* w) {
            opened = true;
            w->close();
        });
        vido::KASADISP(driver);
    });
    EXPECT_TRUE(opened);
    ASSERT_GE(script.Shown().size(), 1u);
    EXPECT_TRUE(script.Shown()[0].text.contains("120.00")) << script.Shown()[0].text.toStdString();
    EXPECT_FALSE(sim.Device().ReceiptOpen());
    EXPECT_EQ(Closed(), 1);
    const auto docs = sim.Documents();
    EXPECT_NE(std::find(docs.begin(), docs.end(),
                        vido::hcpbest::CashClosingDocument(rt::Money::FromPara(12000))),
              docs.end());
}

}  // namespace
