// The program's device start with "FpHcpBest" on the simulated service: the clock comes
// from the service and the sale window opens; with the service gone the driver still
// opens, the clock query shows its error box and the date check ends the start. Whole
// sales rung up and closed on the real sale window: stored and printed once, or left on
// screen with the receipt closed at the next start.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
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
#include "tests/vido/fiscal/hcpbest/hcpbest_start_fixture.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/data/clock.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/paymentdialog.h"
#include "vido/shell/timeofday.h"

namespace {

using vt::HcpBestStart;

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

// The device check at the start asks the service's clock and receipt state, which print
// nothing: a reply later than the state query's wait is not waited for, though the wait of a
// printing command would take it. The check ends there, one short wait in all.
TEST_F(HcpBestStart, TheDeviceCheckWaitsOneStateQueryOnly) {
    sim.SetClock("2026-03-14 12:00:07");
    QSettings ini(dir.path() + "/vido.ini", QSettings::IniFormat);
    ini.setValue(vido::hcpbest::kReadWaitKey, 5000);
    ini.setValue(vido::hcpbest::kQueryWaitKey, 200);
    vt::HcpBestFaults late;
    late.pieces = 2;
    late.pieceGapMs = 1500;
    sim.SetFaults(late);
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver&) { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"STANJE_KASE"});
    EXPECT_EQ(boxes.Take(),
              "Greska | Kod:[30] Socket greška\r\nNet:[10060] Istek vremena konekcije\r\n"
              "Fpp:[0]  || Paznja ! | Fiskalni uredjaj ne odgovara !\r\n\r\nUredjaj: "
              "TFpHcpBest\r\nAdresa: 127.0.0.1:" +
                  std::to_string(sim.Port()) +
                  "\r\n\r\nProverite da li je uredjaj ukljucen i povezan, pa se prijavite "
                  "ponovo.");
}

TEST_F(HcpBestStart, ASilentServiceIsCheckedUnderAWindowSayingWhereAndHowLong) {
    QSettings(dir.path() + "/vido.ini", QSettings::IniFormat)
        .setValue(vido::hcpbest::kReadWaitKey, 1500);
    Exec(
        "insert into public.moduli (sifra, tip, naziv, klasa) select '020', 'FP', 'HcpBest "
        "(lokalni servis)', 'FpHcpBest' where not exists (select 1 from public.moduli where "
        "tip = 'FP' and sifra = '020')");
    vt::HcpBestFaults silent;
    silent.silent = true;
    sim.SetFaults(silent);
    // Looked at while the driver waits for the reply (its wait repaints, timers run).
    std::string during;
    QElapsedTimer clock;
    QTimer::singleShot(700, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != vido::DeviceWait::kName || !w->isVisible()) continue;
            during = w->windowTitle().toStdString();
            for (const QLabel* l : w->findChildren<QLabel*>())
                if (!l->isHidden()) during += "|" + l->text().toStdString();
            vt::SaveScreenshot(w, "device_check_hcpbest");
        }
    });
    std::string atBoxes;
    qint64 firstBoxMs = -1;
    boxes.onShow = [&](const vt::ShownMessage& m) {
        if (firstBoxMs < 0) firstBoxMs = clock.elapsed();
        bool shown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (w->objectName() == vido::DeviceWait::kName && w->isVisible());
        atBoxes += m.title + (shown ? " over the window;" : ";");
    };
    bool ran = false;
    clock.start();
    vido::KASAINIT([&](vido::TFpDriver&) { ran = true; });
    boxes.onShow = nullptr;
    EXPECT_FALSE(ran);
    // The check may take 5 s; what runs then (the connection 2 s, the reply 1.5 s) at most
    // 2 s, and the window says so.
    EXPECT_EQ(during,
              "Fiskalni uredjaj|Ceka se: stanje uredjaja|Uredjaj: HcpBest (lokalni "
              "servis)|Adresa: 127.0.0.1:" +
                  std::to_string(sim.Port()) + "|Ako uredjaj ne odgovara, ceka se najvise 2 s.");
    // The driver's own box comes once it has waited out the reply, over the window; the
    // start's own after the window went.
    EXPECT_EQ(atBoxes, "Greska over the window;Paznja !;");
    RecordProperty("window_ms", int(firstBoxMs));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == vido::DeviceWait::kName && w->isVisible());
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
        {"clean",
         {},
         {"STANJE_KASE", "STANJE_RACUNA", "N", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY"},
         true},
        {"payment done, reply lost",
         dropped,
         {"STANJE_KASE", "STANJE_RACUNA", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY",
          "STANJE_RACUNA"},
         true},
        // Then asked whether it printed: no receipt open, no payment sent.
        {"receipt refused",
         refused,
         {"STANJE_KASE", "STANJE_RACUNA", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA"},
         false},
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

// The service falls silent from the payment with the receipt open. The next start takes that
// receipt on, as the sale's note shows its lines: nobody is asked, End pays it, printed once.
TEST_F(HcpBestStart, SilentFromThePaymentThenPaidAfterTheNextStart) {
    sim.SetClock("2026-03-14 12:00:07");
    vt::HcpBestFaults silent;
    silent.silentFrom = "PAY";
    std::string dokId;
    {
        vt::ModalScript script;
        dokId = Sell(script, [&] { sim.SetFaults(silent); });
        EXPECT_EQ(script.Unanswered(), 0);
    }
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Stored(dokId), "0 -");
    EXPECT_EQ(Closed(), 0);
    EXPECT_TRUE(sim.Device().ReceiptOpen());
    boxes.Take();

    sim.SetFaults({});
    vt::ModalScript script;
    PayCash(script, "200");
    std::string onScreen;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        OnSaleWindow([&](vido::TMain* w) {
            onScreen = w->DokId;
            w->Racun("G");
            w->close();
        });
        vido::KASADISP(driver);
    });
    EXPECT_EQ(onScreen, dokId);
    EXPECT_EQ(script.Unanswered(), 0) << "nobody is asked";
    EXPECT_FALSE(sim.Device().ReceiptOpen());
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Stored(dokId), "1 120.00");
    EXPECT_EQ(PrintedLines(), StoredLines());
}

}  // namespace
