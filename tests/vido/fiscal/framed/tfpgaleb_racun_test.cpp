// The fiscal receipt of the framed driver over the simulated device and the real database:
// articles numbered and repriced, the printed receipt, the payment taken from the device's
// amount and corrected, and a receipt never reported otherwise than it ended on the device.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gui/keys.h"
#include "runtime/money.h"
#include "tests/support/modalscript.h"
#include "tests/support/refuseonce.h"
#include "tests/support/screenshot.h"
#include "tests/vido/fiscal/framed/framed_db_fixture.h"
#include "tests/vido/fiscal/receipt_helpers.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fppaidincash.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/framed/framedsettings.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using rt::Money;
using rt::Value;

Money P(long long para) { return Money::FromPara(para); }

class RacunTest : public FramedDbTest<vt::Galeb> {
protected:
    void SetUp() override {
        FramedDbTest<vt::Galeb>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noteLines = true;
        Article("000001", "Mleko", 1, "120");
        Article("000002", "Hleb", 4, "45");
        Article("000003", "Jaja", 2, "310");
        owner.resize(400, 300);
        owner.show();
    }

    static std::shared_ptr<vido::TType> Pay(double izn, double got, double kre = 0,
                                            double rac = 0) {
        return vt::PaymentRecord(izn, got, kre, rac);
    }
    static std::string Pairs(const Value& pairs) { return vt::ParaPairs(pairs); }

    // The sale lines of the last receipt the device began, as printed.
    std::vector<std::string> LastReceiptLines() {
        const auto j = sim.Device().Journal();
        std::vector<std::string> out;
        for (const std::string& l : j) {
            if (l == "FISKALNI ISECAK") out.clear();
            else if (l.find(" x ") != std::string::npos) out.push_back(l);
        }
        return out;
    }

    int Count(const std::string& journalLine) {
        auto j = sim.Device().Journal();
        return int(std::count(j.begin(), j.end(), journalLine));
    }

    QWidget owner;
};

TEST_F(RacunTest, NewArticlesAreNumberedProgrammedSoldAndPaid) {
    const std::string dok = "001255000001";
    Line(dok, "000001", "2", "120");
    Line(dok, "000002", "1", "45");
    Line(dok, "000003", "0.5", "310");
    auto pay = Pay(440, 500);
    // The progress window as the second of the three sale lines goes to the device.
    QString shot;
    fp.SetTx = [&](bool on) {
        if (on && shot.isEmpty() && vt::Bars() == "3/3 0/100 2/3")
            shot = vt::ShootProgress("framed_tfpprodaja_sale");
    };
    Value result = fp.Racun(&owner, dok, *pay);
    EXPECT_FALSE(shot.isEmpty()) << vt::Bars();

    EXPECT_EQ(Pairs(result),
              "IZN=44000;GOT=50000;CEK=0;KRE=0;RAC=0;UPL=50000;POV=6000;ZAVRSEN=.T.;");
    auto mirror = Mirror();
    ASSERT_EQ(mirror.size(), 3u);
    std::vector<std::string> plus;
    for (const auto& row : mirror) plus.push_back(row[3]);
    std::sort(plus.begin(), plus.end());
    EXPECT_EQ(plus, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(mirror[0],
              (std::vector<std::string>{"Hleb", "000002", "-", mirror[0][3], "45.00", "true"}));

    auto articles = sim.Device().Articles();
    EXPECT_EQ(articles.size(), 4u);  // with the test article
    for (const auto& row : mirror) EXPECT_EQ(articles.at(std::stoi(row[3])).price.Text(), row[4]);
    // Hleb's rate has no device group: group 0.
    EXPECT_EQ(articles.at(std::stoi(mirror[0][3])).tax, "\xC0");

    auto header = sim.Device().Header();
    EXPECT_EQ(header[0],
              "\xDD"
              "edomir Jovanovi\xFC");
    EXPECT_EQ(header[1], "001.255.000001");
    auto j = sim.Device().Journal();
    std::string journal;
    for (const auto& l : j) journal += l + "\n";
    EXPECT_NE(journal.find("Mleko" + std::string(25, ' ') + " 2.000 x 120.00 = 240.00"),
              std::string::npos)
        << journal;
    EXPECT_NE(journal.find("Jaja" + std::string(26, ' ') + " 0.500 x 310.00 = 155.00"),
              std::string::npos);
    EXPECT_NE(journal.find("P 500.00\nUKUPNO 440.00\nPOVRACAJ 60.00\nKRAJ FISKALNOG ISECKA"),
              std::string::npos)
        << journal;
    EXPECT_FALSE(sim.Device().ReceiptOpen());
    EXPECT_EQ(boxes.Messages().size(), 0u);

    // The next receipt: Mleko dearer (one repricing per line), Hleb at its price (no command).
    const std::string dok2 = "001255000002";
    Line(dok2, "000001", "1", "130");
    Line(dok2, "000002", "1", "45");
    Line(dok2, "000001", "1", "130");
    Sent();
    result = fp.Racun(&owner, dok2, *Pay(305, 305));
    auto sent = Sent();
    std::string mleko = mirror[2][3];
    EXPECT_EQ(Only(sent, "107"), "107:C" + mleko + ",130.00 107:C" + mleko + ",130.00");
    EXPECT_EQ(Only(sent, "52"), "52:S" + mleko + " 52:S" + mirror[0][3] + " 52:S" + mleko);
    EXPECT_EQ(Pairs(result), "IZN=30500;GOT=30500;CEK=0;KRE=0;RAC=0;UPL=30500;POV=0;ZAVRSEN=.T.;");
    EXPECT_EQ(Mirror()[2][4], "130.00");
}

TEST_F(RacunTest, CashShortOfTheDeviceAmountOpensTheCorrection) {
    Line("001255000001", "000001", "1", "120");
    fp.Racun(&owner, "001255000001", *Pay(120, 120));
    // The mirror and the device disagree: the mirror says 100, the device still sells at 120.
    Exec("update fp_artikli set cena=100");
    Line("001255000002", "000001", "1", "100");
    auto pay = Pay(100, 100);
    vt::ModalScript script;
    std::string title;
    script
        .Key(Qt::Key_Escape)  // only reopens the dialog
        .Do([&](QWidget* w) {
            auto* d = qobject_cast<vido::TNaplata*>(w);
            ASSERT_TRUE(d);
            title = w->windowTitle().toStdString();
            vt::SaveScreenshot(w, "framed_korektura");
            d->EdtGot->setFocus();
            d->EdtGot->selectAll();
            for (char c : std::string("150")) platform::SendKey(d->EdtGot, c, true);
            platform::SendKey(d->EdtGot, platform::K_TAB);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
    Value result = fp.Racun(&owner, "001255000002", *pay);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(title, "Korektura placanja");
    EXPECT_EQ(Pairs(result),
              "IZN=12000;GOT=15000;CEK=0;KRE=0;RAC=0;UPL=15000;POV=3000;ZAVRSEN=.T.;");
    EXPECT_EQ(Count("P 150.00"), 1);
    EXPECT_EQ(Mirror()[0][4], "100.00");  // nothing repriced: the mirror had the price
    ASSERT_GE(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages().back().text.rfind("Nekorektno zadata placanja !", 0), 0u);
}

// The device settles the close: no box says it failed.
TEST_F(RacunTest, CloseWhoseAnswerIsLostIsCompletedOnce) {
    Line("001255000001", "000002", "2", "45");
    sim.SetFaults({.dropCommand = 56});
    Value result = fp.Racun(&owner, "001255000001", *Pay(90, 100));
    EXPECT_EQ(Pairs(result),
              "IZN=9000;GOT=10000;CEK=0;KRE=0;RAC=0;UPL=10000;POV=1000;ZAVRSEN=.T.;");
    EXPECT_EQ(Count("KRAJ FISKALNOG ISECKA"), 1);
    EXPECT_EQ(Count("P 100.00"), 1);
    EXPECT_EQ(sim.Device().Day().receipts, 1);
    auto cmds = sim.Device().Commands();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 56), 1);
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages().front().text;
}

// Keys typed on the progress window reach the owner's field after the receipt, and the focus
// is back there, also when no window held it as the receipt began (the payment dialog just
// gone, the window system not yet done).
TEST_F(RacunTest, TheFocusAndTheKeysTypedMeanwhileAreBackOnTheOwnersField) {
    auto* field = new QLineEdit(&owner);
    field->show();
    owner.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 5000));
    QApplication::setActiveWindow(nullptr);
    Line("001255000001", "000001", "1", "120");
    bool typed = false;
    fp.SetTx = [&](bool on) {
        QWidget* progress = QApplication::activeWindow();
        if (!on || typed || !qobject_cast<vido::TFpProdaja*>(progress)) return;
        typed = true;
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : progress;
        // Typed now, taken in while the driver waits for the device.
        for (char c : std::string("12"))
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(
                    to, new QKeyEvent(t, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(c)));
    };
    EXPECT_EQ(Pairs(fp.Racun(&owner, "001255000001", *Pay(120, 120))),
              "IZN=12000;GOT=12000;CEK=0;KRE=0;RAC=0;UPL=12000;POV=0;ZAVRSEN=.T.;");
    fp.SetTx = [](bool) {};
    EXPECT_TRUE(typed) << "the progress window had the focus";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !vido::DeviceWait::KeysKept() && QApplication::focusWidget() == field; },
        5000));
    EXPECT_EQ(field->text().toStdString(), "12");
}

// A sale line whose exchange failed: the receipt's open flag and amounts (the device fills
// every other field with noise) tell whether the device took it. Taken, it is not sent
// again; shown not taken, it is sent once more; a silent device gets one state query and
// nothing else.
TEST_F(RacunTest, ALineWhoseExchangeFailedIsSentAgainOnlyWhenTheAmountsSaySo) {
    struct Case {
        const char* name;
        vt::FramedFaults faults;
        bool completed;
        int hleb;                // Hleb lines printed
        std::string afterLine2;  // the commands after the second line's first request
    };
    const Case cases[] = {
        {"reply lost, line taken",
         {.dropReply = true, .onlyCommand = 52, .times = 1, .after = 1},
         true,
         1,
         "76 76 53 56"},
        {"request refused, line not taken",
         {.nak = true, .onlyCommand = 52, .times = 1, .after = 1},
         true,
         1,
         "76 52 76 53 56"},
        {"silent from line 2", {.silent = true, .onlyCommand = 52, .after = 1}, false, 0, "76"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string dok = "00125500001" + std::to_string(++n);
        Line(dok, "000001", "2", "120");
        Line(dok, "000002", "1", "45");
        const std::size_t heard = sim.Heard().size();
        const int before = Count("Hleb                           1.000 x 45.00 = 45.00 \xC0");
        sim.SetFaults(c.faults);
        Value result = fp.Racun(&owner, dok, *Pay(285, 300));
        sim.SetFaults({});
        EXPECT_EQ(
            Pairs(result).find(c.completed ? "ZAVRSEN=.T." : "ZAVRSEN=.F.") != std::string::npos,
            true)
            << c.name << ": " << Pairs(result);
        EXPECT_EQ(Count("Hleb                           1.000 x 45.00 = 45.00 \xC0") - before,
                  c.hleb)
            << c.name;
        EXPECT_EQ(vt::CommandsAfterLine2(sim.Heard(), heard), c.afterLine2) << c.name;
        if (!c.completed) {
            // No payment went: the receipt cannot have been finished.
            EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kNoAnswerUnpaid) << c.name;
            fp.RacunPlati(fp.RacunInfo().second);
        }
        EXPECT_FALSE(sim.Device().ReceiptOpen()) << c.name;
    }
}

const std::vector<std::string> kThreeLines = {
    "Mleko                          2.000 x 120.00 = 240.00 \xC4",
    "Hleb                           1.000 x 45.00 = 45.00 \xC0",
    "Jaja                           0.500 x 310.00 = 155.00 \x80"};

// Written ahead: a sale command whose note the server refuses is never sent, one whose
// acknowledgement it refuses stops the receipt after it; nothing more goes to the device.
// The next closing goes on from what the device holds: each line printed once.
TEST_F(RacunTest, ARecordTheServerRefusesStopsTheReceiptAndTheNextClosingGoesOn) {
    struct Case {
        const char* name;
        const char* table;
        int nth;
        std::size_t sent;  // sale commands sent before the stop
    } cases[] = {
        {"sent record of line 1 refused", "vido_fiskal_sent", 1, 0},
        {"sent record of line 2 refused", "vido_fiskal_sent", 2, 1},
        {"acknowledgement of line 2 refused", "vido_fiskal_ack", 2, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "00125500002" + std::to_string(++n);
        Line(dok, "000001", "2", "120");
        Line(dok, "000002", "1", "45");
        Line(dok, "000003", "0.5", "310");
        Exec(vt::RefuseOnceSql(c.table, c.nth));
        Sent();
        Value result = fp.Racun(&owner, dok, *Pay(440, 440));
        EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kNoteFailed);
        auto sent = Sent();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const std::string& r) { return r.rfind("52:", 0) == 0; }),
                  long(c.sent));
        EXPECT_EQ(Only(sent, "53") + Only(sent, "56"), "") << "nothing after the stop";
        ASSERT_TRUE(sim.Device().ReceiptOpen());
        EXPECT_EQ(LastReceiptLines(), std::vector<std::string>(kThreeLines.begin(),
                                                               kThreeLines.begin() + long(c.sent)));

        result = fp.Racun(&owner, dok, *Pay(440, 440));
        EXPECT_EQ(Pairs(result),
                  "IZN=44000;GOT=44000;CEK=0;KRE=0;RAC=0;UPL=44000;POV=0;ZAVRSEN=.T.;");
        EXPECT_EQ(LastReceiptLines(), kThreeLines);
        EXPECT_EQ(vido::NotedSent(dok).size(), 3u);
        EXPECT_FALSE(sim.Device().ReceiptOpen());
    }
}

// Line 2's reply lost, then the device silent: the receipt stops, not known how far. The
// device back, the next closing finds this sale's own receipt (line 2 was noted as sent and
// the device's amount is lines 1 and 2) and goes on with line 3.
TEST_F(RacunTest, ItsOwnReceiptWhoseLineReplyWasLostGoesOn) {
    const std::string dok = "001255000031";
    Line(dok, "000001", "2", "120");
    Line(dok, "000002", "1", "45");
    Line(dok, "000003", "0.5", "310");
    sim.SetPlan({{.command = 52, .after = 1, .times = 1, .fault = {.dropReply = true}},
                 {.command = 76, .after = 1, .fault = {.silent = true}}});
    Value result = fp.Racun(&owner, dok, *Pay(440, 440));
    EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kNoAnswerUnpaid);
    sim.SetPlan({});
    EXPECT_EQ(LastReceiptLines(),
              std::vector<std::string>(kThreeLines.begin(), kThreeLines.begin() + 2));
    boxes.Clear();
    result = fp.Racun(&owner, dok, *Pay(440, 440));
    EXPECT_EQ(Pairs(result), "IZN=44000;GOT=44000;CEK=0;KRE=0;RAC=0;UPL=44000;POV=0;ZAVRSEN=.T.;");
    EXPECT_EQ(LastReceiptLines(), kThreeLines);
    EXPECT_EQ(Count("KRAJ FISKALNOG ISECKA"), 1);
}

// Another receipt open on the device: nothing of the sale goes to it, and the box says what
// the cashier can do.
TEST_F(RacunTest, AnotherReceiptOpenIsNotSoldOnto) {
    sim.Device().AddArticle(5, "\xC0", P(1000), "Test");
    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(5, 2.5));
    Line("001255000001", "000002", "1", "45");
    Sent();
    Value result = fp.Racun(&owner, "001255000001", *Pay(45, 45));
    EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kOtherOpen);
    EXPECT_NE(std::string(vido::fpstop::kOtherOpen).find("pokrenite ga ponovo"), std::string::npos);
    EXPECT_EQ(Only(Sent(), "52"), "");
    EXPECT_TRUE(vido::NotedSent("001255000001").empty());
    EXPECT_TRUE(fp.RacunPlati(fp.RacunInfo().second));
}

TEST_F(RacunTest, RefusedCardIsPaidInCashAndTheRecordSaysSo) {
    Line("001255000001", "000003", "1", "310");
    boxes.Clear();
    // 100 over the amount passes the payment check; the device takes no card over it.
    Value result = fp.Racun(&owner, "001255000001", *Pay(310, 0, 410));
    EXPECT_EQ(Pairs(result), "IZN=31000;GOT=31000;CEK=0;KRE=0;RAC=0;UPL=31000;POV=0;ZAVRSEN=.T.;");
    EXPECT_EQ(Count("P 310.00"), 1);
    EXPECT_EQ(sim.Device().Day().card, Money());
    EXPECT_EQ(sim.Device().Day().cash, P(31000));
    // After the device's own refusal, the cashier is told the card became cash.
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_EQ(boxes.Messages().back().text,
              vido::FpPaidInCashText({{vido::FpPaidPart::Card, P(41000)}}, P(31000)));
}

// Each payment part is in the note before it goes, and the note follows what the device
// took: a part it refused gives way to the cash that paid the rest. A note that cannot take
// the parts gets nothing sent; the receipt stays open and the next closing pays it once.
TEST_F(RacunTest, PaymentPartsAreNotedBeforeTheyGo) {
    using vido::FpPaidPart;
    struct Case {
        const char* name;
        long long got, kre;
        bool refused;  // the note's first write of parts is refused
    } cases[] = {
        {"cash", 31000, 0, false},
        {"a card over the amount, refused: the rest in cash", 0, 41000, false},
        {"the parts' record refused", 31000, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000003", "1", "310");
        if (c.refused) Exec(vt::RefuseOnceSql("vido_fiskal_pay"));
        auto pay = [&c] { return Pay(310, double(c.got) / 100, double(c.kre) / 100); };
        Value result = fp.Racun(&owner, dok, *pay());
        if (c.refused) {
            EXPECT_EQ(Pairs(result),
                      "IZN=31000;GOT=31000;CEK=0;KRE=0;RAC=0;UPL=31000;POV=0;ZAVRSEN=.F.;"
                      "PREKID=" +
                          std::string(vido::fpstop::kNoteFailed) + ";");
            EXPECT_EQ(Count("P 310.00"), n - 1) << "nothing paid";
            EXPECT_TRUE(vido::NotedPaid(dok).empty());
            EXPECT_TRUE(sim.Device().ReceiptOpen());
            result = fp.Racun(&owner, dok, *pay());
            Exec(
                "drop trigger refuse_once_vido_fiskal_pay on vido_fiskal_pay; "
                "drop sequence refuse_once_vido_fiskal_pay_seq");
        }
        EXPECT_NE(Pairs(result).find("ZAVRSEN=.T."), std::string::npos) << Pairs(result);
        EXPECT_EQ(vido::NotedPaid(dok), (std::vector<FpPaidPart>{{FpPaidPart::Cash, P(31000)}}));
        EXPECT_FALSE(sim.Device().ReceiptOpen());
    }
    EXPECT_EQ(Count("P 310.00"), 3) << "each receipt paid once";
}

TEST_F(RacunTest, TransferAtAnotherAmountClosesAutomaticallyAsCheque) {
    Line("001255000001", "000003", "1", "310");
    Value result = fp.Racun(&owner, "001255000001", *Pay(300, 0, 0, 300));
    EXPECT_EQ(Pairs(result),
              "IZN=31000;GOT=0;CEK=0;KRE=0;RAC=31000;UPL=31000;POV=-1000;ZAVRSEN=.T.;");
    ASSERT_GE(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages().back().text, "Korektura placanja sa automatskim zatvaranjem.");
    EXPECT_EQ(boxes.Messages().back().title, "Paznja");
    EXPECT_EQ(Count("C 310.00"), 1);
}

TEST_F(RacunTest, NumbersSkipTheTestArticleAndUnnumberedLinesAreNotSold) {
    Exec(
        "insert into fp_artikli (naziv, sifra, plu, cena, stt) values ('Staro', '000009', 64999, "
        "1, true)");
    Line("001255000001", "000001", "1", "120");
    fp.Racun(&owner, "001255000001", *Pay(120, 120));
    EXPECT_EQ(Only(Sent(), "107").substr(0, 12),
              "107:P\xC4"
              "65001,");

    // Jaja cannot be programmed: the receipt stops before the device opens it.
    sim.Device().SetRefused(107, "P");
    Line("001255000002", "000001", "1", "120");
    Line("001255000002", "000003", "1", "310");
    Value result = fp.Racun(&owner, "001255000002", *Pay(430, 430));
    auto sent = Sent();
    EXPECT_EQ(Only(sent, "48"), "");
    EXPECT_EQ(Only(sent, "52"), "");
    EXPECT_EQ(Pairs(result),
              "IZN=43000;GOT=43000;CEK=0;KRE=0;RAC=0;UPL=43000;ZAVRSEN=.F.;PREKID=Artikal 000003 "
              "Jaja nije upisan u fiskalni uredjaj.\r\nProdaja ostaje na ekranu: uklonite tu "
              "stavku, ili upisite artikal u fiskalni uredjaj, pa pritisnite End.;");
    EXPECT_FALSE(sim.Device().ReceiptOpen());
    EXPECT_EQ(Count("KRAJ FISKALNOG ISECKA"), 1);  // only the first receipt
}

TEST_F(RacunTest, ArticlesSharingANameAreSoldOncePerLine) {
    Article("000004", "Sok", 1, "80");
    Article("000005", "Sok", 1, "80");
    Line("001255000001", "000004", "1", "80");
    Line("001255000001", "000005", "2", "80");
    Value result = fp.Racun(&owner, "001255000001", *Pay(240, 240));
    EXPECT_EQ(Only(Sent(), "52"), "52:S1 52:S1*2.000");
    EXPECT_EQ(Mirror().size(), 1u);
    EXPECT_EQ(Pairs(result), "IZN=24000;GOT=24000;CEK=0;KRE=0;RAC=0;UPL=24000;POV=0;ZAVRSEN=.T.;");
}

TEST_F(RacunTest, OperatorFromTheSettingsAndAReceiptNeverOpened) {
    {
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(vido::framed::kOperatorKey, "2");
        ini.setValue(vido::framed::kPasswordKey, "1111");
    }
    Line("001255000001", "000002", "1", "45");
    Value result = fp.Racun(&owner, "001255000001", *Pay(45, 50));
    auto sent = Sent();
    EXPECT_EQ(Only(sent, "48"), "48:2;1111,5");
    EXPECT_EQ(Only(sent, "52"), "");  // no lines for a receipt the device did not open
    EXPECT_EQ(Only(sent, "53"), "");
    EXPECT_EQ(Pairs(result),
              std::string("IZN=4500;GOT=5000;CEK=0;KRE=0;RAC=0;UPL=5000;ZAVRSEN=.F.;PREKID=") +
                  vido::fpstop::kNotOpened + ";");
    EXPECT_FALSE(sim.Device().ReceiptOpen());
}

TEST_F(RacunTest, ReceiptLeftOpenIsReportedAndPaid) {
    sim.Device().AddArticle(5, "\xC0", P(1000), "Test");
    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(5, 2.5));
    auto [open, due] = fp.RacunInfo();
    EXPECT_TRUE(open);
    EXPECT_EQ(due, P(2500));
    EXPECT_TRUE(fp.RacunPlati(due));
    EXPECT_FALSE(sim.Device().ReceiptOpen());
}

}  // namespace

namespace {

TEST_F(RacunTest, DeadDeviceEndsTheReceiptUncompletedWithoutSendingLines) {
    Line("001255000001", "000002", "3", "45");
    sim.SetFaults({.silent = true});
    Value result = fp.Racun(&owner, "001255000001", *Pay(135, 135));
    EXPECT_EQ(Pairs(result),
              std::string("IZN=13500;GOT=13500;CEK=0;KRE=0;RAC=0;UPL=13500;ZAVRSEN=.F.;PREKID=") +
                  vido::fpstop::kNoAnswerUnpaid + ";");
    // The receipt query before anything else: then it stops, its stop the one box the sale
    // window shows.
    EXPECT_EQ(boxes.Messages().size(), 0u);
    EXPECT_TRUE(Mirror().empty());
}

}  // namespace

// What the device prints for a sale, line by line: any change to the driver or the
// simulator that alters the printed receipt shows here.
TEST_F(RacunTest, SaleLeavesItsJournal) {
    const std::string dok = "001255000007";
    Line(dok, "000001", "2", "120");
    Line(dok, "000002", "1", "45");
    Line(dok, "000003", "0.5", "310");
    Value result = fp.Racun(&owner, dok, *Pay(440, 300, 140));
    EXPECT_EQ(Pairs(result),
              "IZN=44000;GOT=30000;CEK=0;KRE=14000;RAC=0;UPL=44000;POV=0;ZAVRSEN=.T.;");
    std::string journal;
    for (const auto& line : sim.Device().Journal()) journal += line + "\n";
    // The cashier's name and the tax letter ending each line are in the device's code page.
    EXPECT_EQ(journal,
              "FISKALNI ISECAK\n"
              "\xDD"
              "edomir Jovanovi\xFC\n"
              "001.255.000007\n"
              "Mleko                          2.000 x 120.00 = 240.00 \xC4\n"
              "Hleb                           1.000 x 45.00 = 45.00 \xC0\n"
              "Jaja                           0.500 x 310.00 = 155.00 \x80\n"
              "D 140.00\n"
              "P 300.00\n"
              "UKUPNO 440.00\n"
              "KRAJ FISKALNOG ISECKA\n")
        << journal;
}
