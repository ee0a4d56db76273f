// The HCP fiscal receipt over the simulated printer and the real database: articles
// numbered and repriced, the lines sold, the payment taken from the device's amount and
// corrected, and a receipt reported completed exactly when the device no longer holds it.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "runtime/money.h"
#include "runtime/ui.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/fiscal/fptestkit.h"
#include "tests/vido/fiscal/hcp/hcp_db_fixture.h"
#include "tests/vido/fiscal/heldbeginning.h"
#include "tests/vido/fiscal/saleslines.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fpreceiptstops.h"

namespace {

using namespace std::string_literals;
using rt::Money;
using rt::Value;

std::shared_ptr<vido::TType> Pay(double izn, double got, double kre = 0, double rac = 0) {
    return vt::PaymentRecord(izn, got, kre, rac);
}

std::string Pairs(const Value& pairs) { return vt::ParaPairs(pairs); }

template <class Driver>
class HcpRacun : public HcpDbTest<Driver> {
protected:
    void SetUp() override {
        HcpDbTest<Driver>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Article("000001", "Mleko", 1, "120");
        this->Article("000002", "Hleb", 4, "45");
        this->Article("000003", "Jaja", 2, "310");
    }
    std::string Journal() {
        std::string out;
        for (const auto& l : this->printer.Model().Journal()) out += l + "\n";
        return out;
    }
    int Count(const std::string& line) {
        auto j = this->printer.Model().Journal();
        return int(std::count(j.begin(), j.end(), line));
    }
    // The sale commands the device carried out from the from-th on, as "plu*thousandths".
    std::vector<std::string> SoldFrom(std::size_t from) {
        const auto sold = this->printer.Lines();
        std::vector<std::string> out;
        for (std::size_t i = from; i < sold.size(); ++i)
            out.push_back(std::to_string(sold[i].first) + "*" + std::to_string(sold[i].second));
        return out;
    }
    std::string PluOf(const std::string& naziv) {
        return this->Scalar("select plu from fp_artikli where naziv='" + naziv + "'");
    }
};

using RacunTest = HcpRacun<vt::Hcp>;
using SecundaRacunTest = HcpRacun<vt::HcpSecunda>;

TEST_F(RacunTest, ArticlesNumberedFromTheHighestAndSoldWithTheDeviceAmount) {
    struct Case {
        const char* name;
        int numbered;         // mirror rows numbered 1..n beforehand
        const char* refused;  // the article the device refuses, "" none
        const char* mleko;    // device numbers given ("-" none)
        const char* jaja;
        bool sold;
    } cases[] = {
        {"first article ever", 0, "", "2", "1", true},
        {"after 1 to 7", 7, "", "9", "8", true},
        {"the first refused", 7, "Jaja", "8", "-", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from fp_artikli");
        for (int i = 1; i <= c.numbered; ++i)
            Exec("insert into fp_artikli (naziv, sifra, plu, cena, stt) values ('Staro " +
                 std::to_string(i) + "', '9', " + std::to_string(i) + ", 1, true)");
        printer.RefuseName(c.refused);
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000001", "1", "120");
        Line(dok, "000003", "0.5", "310");
        const int closed = printer.ReceiptsClosed();
        Value result = fp.Racun(&owner, dok, *Pay(275, 300));
        EXPECT_EQ(PluOf("Mleko"), c.mleko);
        EXPECT_EQ(PluOf("Jaja"), std::string(c.jaja) == "-" ? "" : c.jaja);
        EXPECT_EQ(printer.ReceiptsClosed(), closed + (c.sold ? 1 : 0));
        if (c.sold) {
            EXPECT_EQ(Pairs(result),
                      "IZN=27500;GOT=30000;CEK=0;KRE=0;RAC=0;UPL=30000;POV=2500;ZAVRSEN=.T.;");
        } else {
            // No line goes to the device for a receipt with an article it does not know.
            EXPECT_EQ(Pairs(result),
                      "IZN=27500;GOT=30000;CEK=0;KRE=0;RAC=0;UPL=30000;ZAVRSEN=.F.;PREKID=Artikal "
                      "000003 Jaja nije upisan u fiskalni uredjaj.\r\nProdaja ostaje na ekranu: "
                      "uklonite tu stavku, ili upisite artikal u fiskalni uredjaj, pa pritisnite "
                      "End.;");
            EXPECT_FALSE(printer.ReceiptOpen());
        }
    }
    EXPECT_EQ(boxes.Messages().size(), 1u);  // the refusal's box
    const std::string journal = Journal();
    EXPECT_NE(journal.find("Mleko 1.000 x 120.00 = 120.00 2\nJaja 0.500 x 310.00 = 155.00 3\n"
                           "GOTOVINA 300.00\nUKUPNO 275.00\nPOVRACAJ 25.00\nKRAJ FISKALNOG ISECKA"),
              std::string::npos)
        << journal;
    // The last header: the cashier trimmed, the document number in groups.
    const std::string header = printer.Header();
    const std::string cashier = fp.FormatTxt("Petar Petrović", "CP_852", "CP_FPR_LAT", "*");
    EXPECT_EQ(header.substr(0, 43),
              "\x7F" + std::string(9, ' ') + cashier + std::string(9 + 10, ' '));
    EXPECT_EQ(header.substr(43, 43),
              "\x7F" + std::string(9, ' ') + "001.255.000002" + std::string(9 + 10, ' '));
}

TEST_F(RacunTest, OneProgrammingPerArticleOneRepricingPerLine) {
    Line("001255000001", "000002", "1", "45");
    Line("001255000001", "000002", "2", "45");
    Value result = fp.Racun(&owner, "001255000001", *Pay(135, 135));
    EXPECT_EQ(Pairs(result), "IZN=13500;GOT=13500;CEK=0;KRE=0;RAC=0;UPL=13500;POV=0;ZAVRSEN=.T.;");
    EXPECT_EQ(Sent(0x0C).size(), 1u);
    EXPECT_EQ(Sent(0x30),
              (std::vector<std::string>{"01 00 00 00 E8 03 00 00", "01 00 00 00 D0 07 00 00"}));

    // Dearer on both lines: its price goes once per line, no article is programmed again.
    Line("001255000002", "000002", "1", "50");
    Line("001255000002", "000002", "1", "50");
    result = fp.Racun(&owner, "001255000002", *Pay(100, 100));
    EXPECT_EQ(Sent(0x0C).size(), 1u);
    EXPECT_EQ(Sent(0x0B),
              (std::vector<std::string>{"01 00 00 00 88 13 00 00", "01 00 00 00 88 13 00 00"}));
    EXPECT_EQ(Pairs(result), "IZN=10000;GOT=10000;CEK=0;KRE=0;RAC=0;UPL=10000;POV=0;ZAVRSEN=.T.;");
    EXPECT_EQ(Mirror()[0], (std::vector<std::string>{"Hleb", "000002", "-", "1", "50.00", "true"}));
    EXPECT_EQ(Count("Hleb 1.000 x 50.00 = 50.00 0"), 2);
    EXPECT_EQ(boxes.Messages().size(), 0u);
}

TEST_F(SecundaRacunTest, TheNarrowModelSplitsAQuantityFromTen) {
    Line("001255000001", "000002", "12.345", "45");
    Value result = fp.Racun(&owner, "001255000001", *Pay(555.53, 600));
    EXPECT_EQ(Sent(0x30),
              (std::vector<std::string>{"01 00 00 00 E0 2E 00 00", "01 00 00 00 59 01 00 00"}));
    EXPECT_EQ(Pairs(result),
              "IZN=55553;GOT=60000;CEK=0;KRE=0;RAC=0;UPL=60000;POV=4447;ZAVRSEN=.T.;");
}

TEST_F(RacunTest, PaymentFittedToTheDeviceAmount) {
    // The mirror says 100 and the line 100, the device still sells at 120.
    Line("001255000001", "000001", "1", "120");
    fp.Racun(&owner, "001255000001", *Pay(120, 120));
    Exec("update fp_artikli set cena=100");
    struct Case {
        const char* name;
        double izn, got, rac;
        std::string pairs;
        std::string lastBox;
        std::string journal;
    } cases[] = {
        {"cash covers, change within the limit: no dialog", 100, 150, 0,
         "IZN=12000;GOT=15000;CEK=0;KRE=0;RAC=0;UPL=15000;POV=3000;ZAVRSEN=.T.;", "",
         "GOTOVINA 150.00"},
        {"transfer of another amount", 100, 0, 100,
         "IZN=12000;GOT=0;CEK=0;KRE=0;RAC=12000;UPL=12000;POV=-2000;ZAVRSEN=.T.;",
         "Korektura placanja sa automatskim zatvaranjem.", "CEK 120.00"},
    };
    int n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000001", "1", "100");
        vt::ModalScript script;  // any dialog would stay unanswered
        Value result = fp.Racun(&owner, dok, *Pay(c.izn, c.got, 0, c.rac));
        EXPECT_EQ(script.Shown().size(), 0u);
        EXPECT_EQ(Pairs(result), c.pairs);
        if (c.lastBox.empty()) {
            EXPECT_EQ(boxes.Messages().size(), 0u);
        } else {
            ASSERT_FALSE(boxes.Messages().empty());
            EXPECT_EQ(boxes.Messages().back().text, c.lastBox);
            EXPECT_EQ(boxes.Messages().back().title, "Paznja");
        }
        EXPECT_EQ(Count(c.journal), 1);
    }
}

TEST_F(RacunTest, CashShortOfTheDeviceAmountOpensTheCorrection) {
    Line("001255000001", "000001", "1", "120");
    fp.Racun(&owner, "001255000001", *Pay(120, 120));
    Exec("update fp_artikli set cena=100");
    Line("001255000002", "000001", "1", "100");
    std::vector<std::string> focused, gotShown;
    auto see = [&](QWidget* w) {
        auto* d = qobject_cast<vido::TNaplata*>(w);
        EXPECT_TRUE(d);
        if (!d) return static_cast<vido::TNaplata*>(nullptr);
        focused.push_back(QApplication::focusWidget() == d->EdtGot ? "EdtGot" : "other");
        gotShown.push_back(Money::FromValue(Value(d->EdtGot->GetData())).Text());
        return d;
    };
    auto enter = [](vido::TNaplata* d, const std::string& amount) {
        d->EdtGot->selectAll();
        for (char c : amount) platform::SendKey(d->EdtGot, c, true);
        platform::SendKey(d->EdtGot, platform::K_TAB);
        platform::SendKey(QApplication::focusWidget(), platform::K_END);
    };
    vt::ModalScript script;
    script
        .Do(
            [&](QWidget* w) {
                // Esc is not a way out: the dialog comes again.
                see(w);
                vt::SaveScreenshot(w, "hcp_korektura");
                platform::SendKey(QApplication::focusWidget(), platform::K_ESC);
            },
            true)
        .Do(
            [&](QWidget* w) {
                // 110 is still short: refused, then left with Esc.
                if (auto* d = see(w)) enter(d, "110");
                platform::SendKey(QApplication::focusWidget(), platform::K_ESC);
            },
            true)
        .Do(
            [&](QWidget* w) {
                if (auto* d = see(w)) enter(d, "150");
            },
            true);
    Value result = fp.Racun(&owner, "001255000002", *Pay(100, 100));
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(script.Shown().size(), 3u);
    EXPECT_EQ(script.Shown()[0].title.toStdString(), "Korektura placanja");
    EXPECT_EQ(focused, (std::vector<std::string>{"EdtGot", "EdtGot", "EdtGot"}));
    EXPECT_EQ(gotShown, (std::vector<std::string>{"100.00", "100.00", "110.00"}));
    EXPECT_EQ(Pairs(result),
              "IZN=12000;GOT=15000;CEK=0;KRE=0;RAC=0;UPL=15000;POV=3000;ZAVRSEN=.T.;");
    EXPECT_EQ(Count("GOTOVINA 150.00"), 1);
    ASSERT_GE(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages().front().text.rfind("Nekorektno zadata placanja !", 0), 0u);
}

TEST_F(RacunTest, DeviceFaultsEndCompletedOnceOrNotCompletedWithTheReason) {
    struct Case {
        const char* name;
        vt::HcpFaults faults;
        bool completed;
        int closed;
        std::string lastBox;
    } cases[] = {
        {"silence after the lines",
         {.silentFrom = 0x38, .after = 1},
         false,
         0,
         "Greska [TFpHcp:38] | (31) Uredjaj se ne odaziva"},
        {"the payment done, its reply lost",
         {.dropReplyOf = 0x33},
         true,
         1,
         "Greska [TFpHcp:33] | (31) Uredjaj se ne odaziva"},
        {"07 00 during a line",
         {.paperNoticeOf = 0x30},
         true,
         1,
         "Greska [TFpHcp:30] | (51) Fiskalni printer\r\n(0) Komanda izvrsena, problem sa "
         "stampacam ili nema papira\r\nZamenite papir, pritisnite OK na stampacu a zatim OK na "
         "programu"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetFaults({});
        // A receipt left open by the case before is the next start's to close.
        if (printer.ReceiptOpen()) printer.Model().Cancel();
        boxes.Clear();
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000002", "2", "45");
        const int closed = printer.ReceiptsClosed();
        const auto payments = printer.Payments().size();
        sim.SetFaults(c.faults);
        Value result = fp.Racun(&owner, dok, *Pay(90, 100));
        sim.SetFaults({});
        EXPECT_EQ(printer.ReceiptsClosed() - closed, c.closed);
        EXPECT_EQ(printer.Payments().size() - payments, std::size_t(c.closed));
        if (c.completed) {
            EXPECT_EQ(Pairs(result),
                      "IZN=9000;GOT=10000;CEK=0;KRE=0;RAC=0;UPL=10000;POV=1000;ZAVRSEN=.T.;");
        } else {
            EXPECT_EQ(Pairs(result),
                      std::string("IZN=9000;GOT=10000;CEK=0;KRE=0;RAC=0;UPL=10000;POV=1000;"
                                  "ZAVRSEN=.F.;PREKID=") +
                          vido::fpstop::kNoAnswer + ";");
            EXPECT_TRUE(printer.ReceiptOpen());
        }
        ASSERT_FALSE(boxes.Messages().empty());
        const auto& box = boxes.Messages()[c.completed ? 0 : boxes.Messages().size() - 1];
        EXPECT_EQ(box.title + " | " + box.text, c.lastBox);
    }
    // The sale lines of every case reached the device once each.
    EXPECT_EQ(Sent(0x30).size(), 3u);
}

TEST_F(RacunTest, AReceiptAlreadyOpenGetsNoLines) {
    printer.AddArticle(5, {"Test", 2, 1000});
    ASSERT_TRUE(fp.TrsLine(5, 2.5));
    Line("001255000001", "000002", "1", "45");
    Value result = fp.Racun(&owner, "001255000001", *Pay(45, 45));
    EXPECT_EQ(Sent(0x30).size(), 1u);
    EXPECT_NE(Pairs(result).find("ZAVRSEN=.F.;"), std::string::npos);
    // As the start-up finds it: open, with its amount, and paid in cash.
    auto [open, due] = fp.RacunInfo();
    EXPECT_TRUE(open);
    EXPECT_EQ(due, Money::FromPara(2500));
    EXPECT_TRUE(fp.RacunPlati(due));
    EXPECT_FALSE(printer.ReceiptOpen());
    EXPECT_EQ(Count("GOTOVINA 25.00"), 1);
}

// A receipt stopped while its lines went out stays open on the device with the first of
// them (the protocol has no cancel): the retry sells only the rest onto it, without a second
// header, and the receipt holds every line once.
TEST_F(RacunTest, AReceiptStoppedMidLinesGoesOnWithTheRestAtTheRetry) {
    struct Case {
        const char* name;
        vt::HcpFaults faults;
        long long due;  // what the device holds of the receipt when it stopped
    } cases[] = {
        {"silent from line 2", {.silentFrom = 0x30, .after = 1}, 12000},
        {"line 2 taken, the line cut in its reply", {.cutReplyOf = 0x30, .after = 1}, 21000},
    };
    Line("001255000099", "000003", "1", "310");
    Line("001255000098", "000001", "1", "120");
    Line("001255000098", "000002", "2", "45");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000001", "1", "120");
        Line(dok, "000002", "2", "45");
        Line(dok, "000003", "1", "310");
        const std::size_t lines = printer.Lines().size();
        const std::size_t headers = Sent(0x16).size();
        const int closed = printer.ReceiptsClosed();
        sim.SetFaults(c.faults);
        Value first = fp.Racun(&owner, dok, *Pay(520, 600));
        sim.SetFaults({});
        // No payment went: the device finished nothing, and the cashier reads so.
        EXPECT_NE(Pairs(first).find("ZAVRSEN=.F.;PREKID="s + vido::fpstop::kNoAnswerUnpaid),
                  std::string::npos)
            << Pairs(first);
        ASSERT_TRUE(printer.ReceiptOpen());
        EXPECT_EQ(printer.Due(), c.due);
        // Another sale that begins alike gets nothing onto it.
        const std::size_t before = printer.Lines().size();
        Value other = fp.Racun(&owner, "001255000098", *Pay(210, 210));
        EXPECT_NE(Pairs(other).find("PREKID=Na fiskalnom uredjaju je vec otvoren racun"),
                  std::string::npos);
        EXPECT_EQ(printer.Lines().size(), before);
        // As the next start asks it: this document's beginning, not another's.
        EXPECT_FALSE(fp.ResumeReceipt("001255000099"));
        EXPECT_TRUE(fp.ResumeReceipt(dok));

        Value second = fp.Racun(&owner, dok, *Pay(520, 600));
        EXPECT_EQ(Pairs(second),
                  "IZN=52000;GOT=60000;CEK=0;KRE=0;RAC=0;UPL=60000;POV=8000;ZAVRSEN=.T.;");
        EXPECT_FALSE(printer.ReceiptOpen());
        EXPECT_EQ(printer.ReceiptsClosed() - closed, 1);
        EXPECT_EQ(SoldFrom(lines),
                  (std::vector<std::string>{PluOf("Mleko") + "*1000", PluOf("Hleb") + "*2000",
                                            PluOf("Jaja") + "*1000"}))
            << "each line once";
        EXPECT_EQ(Sent(0x16).size() - headers, 1u) << "one header";
    }
}

// A receipt held open with lines 1-2 of three, its note lagging the device: the device's
// amount due picks the one beginning of the commands the note recorded as sent, and the sale
// goes on with line 3 alone; an amount no beginning comes to gets nothing onto the receipt.
TEST_F(RacunTest, TheDevicesAmountPicksTheBeginningOfTheSentLines) {
    int n = 0;
    for (const vt::HeldBeginningCase& c : vt::HeldBeginningCases()) {
        SCOPED_TRACE(c.name);
        const std::string dok = "00125500001" + std::to_string(++n);
        for (const vt::HeldSaleLine& l : vt::kHeldSale) Line(dok, l.sifra, l.kol, l.cena);
        const int closed = printer.ReceiptsClosed();
        sim.SetFaults({.silentFrom = 0x30, .after = 2});
        fp.Racun(&owner, dok, *Pay(520, 600));
        sim.SetFaults({});
        ASSERT_TRUE(printer.ReceiptOpen());
        ASSERT_EQ(printer.Due(), 21000);
        Exec(vt::HeldBeginningSql(dok, c));
        EXPECT_EQ(fp.ResumeReceipt(dok), c.resumed);

        const std::size_t sold = printer.Lines().size();
        const Value result = fp.Racun(&owner, dok, *Pay(520, 600));
        if (!c.resumed) {
            // The sale opened it: its own receipt, holding what the note does not tell.
            EXPECT_NE(Pairs(result).find("PREKID=Fiskalni uredjaj drzi otvoren racun ove prodaje "
                                         "sa drugim stavkama"),
                      std::string::npos)
                << Pairs(result);
            EXPECT_EQ(printer.Lines().size(), sold) << "nothing onto it";
            EXPECT_TRUE(fp.RacunPlati(fp.RacunInfo().second));
            continue;
        }
        EXPECT_NE(Pairs(result).find("ZAVRSEN=.T.;"), std::string::npos) << Pairs(result);
        EXPECT_EQ(SoldFrom(sold), std::vector<std::string>{PluOf("Jaja") + "*1000"})
            << "line 3 alone";
        ASSERT_EQ(printer.ReceiptsClosed(), closed + 1);
        EXPECT_EQ(vt::PrintedSaleLines(printer.Model().Receipt(closed)),
                  (std::vector<std::string>{"Mleko 1.000 x 120.00", "Hleb 2.000 x 45.00",
                                            "Jaja 1.000 x 310.00"}));
    }
}

// The cash part of a split payment taken, then the device silent: the receipt is the sale's,
// its payment begun. Closed again (the next start took it on), only what is still due is paid,
// in the recorded parts when they come to it: the card stays card whatever the cashier typed
// this time. A device whose amount shows none of the recorded parts taken may have taken
// some (one that reports the receipt's total while it is being paid shows the same): nothing
// goes to it again, and the cashier is told what it shows.
TEST_F(RacunTest, APaymentBegunIsPaidOnlyWhatIsStillDue) {
    struct Case {
        const char* name;
        vt::HcpFaults faults;
        std::vector<std::string> paid;  // the device's payments, "amount/type"
        std::string pairs;
    } cases[] = {
        {"cash taken, the card not heard",
         {.silentFrom = 0x33, .after = 1},
         {"30000/0", "22000/1"},
         "IZN=52000;GOT=30000;CEK=0;KRE=22000;RAC=0;UPL=52000;POV=0;ZAVRSEN=.T.;"},
        {"nothing heard",
         {.silentFrom = 0x33},
         {},
         "IZN=52000;GOT=60000;CEK=0;KRE=0;RAC=0;UPL=60000;ZAVRSEN=.F.;PREKID=Fiskalni "
         "uredjaj drzi otvoren racun ove prodaje i za naplatu javlja 520.00, a poslati su mu "
         "delovi placanja: gotovina 300.00, kartica 220.00. Iz toga se ne vidi koje je od njih "
         "naplatio, pa mu nista nije ponovo poslato.\r\nProdaja ostaje na ekranu: pogledajte "
         "traku uredjaja, na tastaturi uredjaja naplatite delove koje nije naplatio, svaki istom "
         "vrstom placanja, pa pritisnite End.;"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "00125500006" + std::to_string(++n);
        for (const vt::HeldSaleLine& l : vt::kHeldSale) Line(dok, l.sifra, l.kol, l.cena);
        const std::size_t payments = printer.Payments().size();
        const int closed = printer.ReceiptsClosed();
        sim.SetFaults(c.faults);
        EXPECT_NE(Pairs(fp.Racun(&owner, dok, *Pay(520, 300, 220))).find("ZAVRSEN=.F."),
                  std::string::npos);
        sim.SetFaults({});
        ASSERT_TRUE(printer.ReceiptOpen());
        EXPECT_TRUE(fp.ResumeReceipt(dok)) << "the sale's receipt, its payment begun or not";

        const Value result = fp.Racun(&owner, dok, *Pay(520, 600));
        EXPECT_EQ(Pairs(result), c.pairs);
        std::vector<std::string> paid;
        const auto all = printer.Payments();
        for (std::size_t i = payments; i < all.size(); ++i)
            paid.push_back(std::to_string(all[i].amount) + "/" + std::to_string(all[i].type));
        EXPECT_EQ(paid, c.paid);
        // Told, the cashier finishes the payment on the device's keys.
        if (printer.ReceiptOpen()) printer.Model().PayRestAndClose();
        EXPECT_EQ(printer.ReceiptsClosed(), closed + 1);
        EXPECT_EQ(SoldFrom(0).size(), std::size_t(3 * n)) << "no line sent twice";
    }
}

// The cash part of cash 300.00 and card 220.00 carried out, its reply lost: the device's
// figures judge it. A device whose amount due fell by it took it, and what it leaves is paid
// in cash; one that reports the receipt's total while it is being paid cannot tell, so
// nothing more goes to it and the cashier is told what it shows.
TEST_F(RacunTest, APartWhoseReplyWasLostIsJudgedByTheDevicesFigures) {
    struct Case {
        const char* name;
        bool tellsTotal;
        std::vector<std::string> paid;  // the device's payments, "amount/type"
        std::string pairs;
    } cases[] = {
        {"the amount due fell by it",
         false,
         {"30000/0", "22000/0"},
         "IZN=52000;GOT=52000;CEK=0;KRE=0;RAC=0;UPL=52000;POV=0;ZAVRSEN=.T.;"},
        {"the device reports its total",
         true,
         {"30000/0"},
         "IZN=52000;GOT=30000;CEK=0;KRE=22000;RAC=0;UPL=52000;POV=0;ZAVRSEN=.F.;PREKID=Fiskalni "
         "uredjaj drzi otvoren racun ove prodaje i za naplatu javlja 520.00, a poslati su mu "
         "delovi placanja: gotovina 300.00, kartica 220.00. Iz toga se ne vidi koje je od njih "
         "naplatio, pa mu nista nije ponovo poslato.\r\nProdaja ostaje na ekranu: pogledajte "
         "traku uredjaja, na tastaturi uredjaja naplatite delove koje nije naplatio, svaki istom "
         "vrstom placanja, pa pritisnite End.;"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "00125500008" + std::to_string(++n);
        for (const vt::HeldSaleLine& l : vt::kHeldSale) Line(dok, l.sifra, l.kol, l.cena);
        const std::size_t payments = printer.Payments().size();
        printer.StateTellsTotal(c.tellsTotal);
        sim.SetFaults({.dropReplyOf = 0x33});
        const Value result = fp.Racun(&owner, dok, *Pay(520, 300, 220));
        sim.SetFaults({});
        printer.StateTellsTotal(false);
        EXPECT_EQ(Pairs(result), c.pairs);
        std::vector<std::string> paid;
        const auto all = printer.Payments();
        for (std::size_t i = payments; i < all.size(); ++i)
            paid.push_back(std::to_string(all[i].amount) + "/" + std::to_string(all[i].type));
        EXPECT_EQ(paid, c.paid) << "nothing paid twice";
        if (printer.ReceiptOpen()) printer.Model().PayRestAndClose();
    }
}

// Cash 100.00 and card 210.00 of 310.00, the card refused by the device: the rest is paid in
// cash and the sale is recorded so; the cashier reads the words every family gives, the card the
// terminal may have charged already among them.
TEST_F(RacunTest, ARefusedCardIsFinishedInCashAndTheCashierToldOfTheTerminal) {
    Line("001255000001", "000003", "1", "310");
    sim.SetFaults({.errorOf = 0x33, .errorCode = vt::HcpPrinter::kBadQuantity, .after = 1});
    boxes.Clear();
    const Value result = fp.Racun(&owner, "001255000001", *Pay(310, 100, 210));
    sim.SetFaults({});
    EXPECT_EQ(Pairs(result), "IZN=31000;GOT=31000;CEK=0;KRE=0;RAC=0;UPL=31000;POV=0;ZAVRSEN=.T.;");
    std::vector<std::string> paid;
    for (const auto& p : printer.Payments())
        paid.push_back(std::to_string(p.amount) + "/" + std::to_string(p.type));
    EXPECT_EQ(paid, (std::vector<std::string>{"10000/0", "21000/0"}));
    EXPECT_FALSE(printer.ReceiptOpen());
    EXPECT_EQ(boxes.Take(),
              "Greska [TFpHcp:33] | (51) Fiskalni printer:\r\n(33) Neadekvatna kolicina || "
              "Paznja | Fiskalni uredjaj nije prihvatio placanje (kartica 210.00); racun je "
              "zavrsen placanjem u gotovini.\r\nNaplatite od kupca ukupno 310.00 u gotovini. Ako "
              "je kartica vec zaduzena na terminalu, ponistite to zaduzenje.");
}

// The driver counting the commands it sends.
class CountedHcp : public vt::Hcp {
public:
    bool Message(const std::string& cmd, const std::vector<std::string>& params = {},
                 const std::string& kind = "S") override {
        sent.push_back(cmd);
        return vt::Hcp::Message(cmd, params, kind);
    }
    std::vector<std::string> sent;
};
using CountedRacunTest = HcpRacun<CountedHcp>;

// The cash part taken, the device silent at the card part: the window is free after that
// exchange's limit and one short state query, not after more whole limits; the cashier reads
// the device's box once and the stop.
TEST_F(CountedRacunTest, ASilentPaymentPartFreesTheWindowAfterOneLimitAndAShortStateQuery) {
    const std::string dok = "001255000071";
    for (const vt::HeldSaleLine& l : vt::kHeldSale) Line(dok, l.sifra, l.kol, l.cena);
    sim.SetFaults({.silentFrom = 0x33, .after = 1});
    Value result;
    long long waited = 0;
    {
        rt::SameBoxOnce oneBoxEach;  // as the sale window closes a sale
        const auto start = std::chrono::steady_clock::now();
        result = fp.Racun(&owner, dok, *Pay(520, 300, 220));
        waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
    }
    sim.SetFaults({});
    EXPECT_NE(Pairs(result).find("ZAVRSEN=.F.;PREKID="s + vido::fpstop::kNoAnswer),
              std::string::npos)
        << Pairs(result);
    const auto last = std::find(fp.sent.rbegin(), fp.sent.rend(), "33");
    ASSERT_NE(last, fp.sent.rend());
    EXPECT_EQ(std::vector<std::string>(fp.sent.rbegin(), last), std::vector<std::string>{"38"})
        << "after the silent part: one state query";
    EXPECT_EQ(boxes.Take(), "Greska [TFpHcp:33] | (31) Uredjaj se ne odaziva");
    // A whole limit is 20 empty reads; the old way asked the state three more whole limits.
    // How long the window was held is a figure, not a check: a busy machine stretches it.
    const long long limit = 20LL * vt::kTestReadWait;
    EXPECT_GE(waited, limit);
    std::printf("silent payment part: the window free after %lld ms (limit %lld ms)\n", waited,
                limit);
    RecordProperty("waited_ms", std::to_string(waited));
}

// The narrow model sells 12.5 as 12 and 0.5: stopped between the two, the retry sends only
// the half.
TEST_F(SecundaRacunTest, ALineHeldInPartGoesOnWithItsRestAtTheRetry) {
    const std::string dok = "001255000001";
    Line(dok, "000002", "12.5", "45");
    Line(dok, "000001", "1", "120");
    sim.SetFaults({.silentFrom = 0x30, .after = 1});
    Value first = fp.Racun(&owner, dok, *Pay(682.5, 700));
    sim.SetFaults({});
    EXPECT_NE(Pairs(first).find("ZAVRSEN=.F.;"), std::string::npos);
    ASSERT_TRUE(printer.ReceiptOpen());
    EXPECT_EQ(printer.Due(), 54000);
    EXPECT_TRUE(fp.ResumeReceipt(dok));

    Value second = fp.Racun(&owner, dok, *Pay(682.5, 700));
    EXPECT_NE(Pairs(second).find("ZAVRSEN=.T.;"), std::string::npos);
    EXPECT_EQ(SoldFrom(0),
              (std::vector<std::string>{PluOf("Hleb") + "*12000", PluOf("Hleb") + "*500",
                                        PluOf("Mleko") + "*1000"}));
    EXPECT_EQ(printer.ReceiptsClosed(), 1);
    EXPECT_FALSE(printer.ReceiptOpen());
}

TEST_F(RacunTest, ADeadDeviceGetsNothingAndOneBox) {
    Line("001255000001", "000002", "3", "45");
    sim.SetFaults({.silent = true});
    Value result = fp.Racun(&owner, "001255000001", *Pay(135, 135));
    EXPECT_EQ(Pairs(result),
              "IZN=13500;GOT=13500;CEK=0;KRE=0;RAC=0;UPL=13500;ZAVRSEN=.F.;"
              "PREKID=Fiskalni uredjaj se ne odaziva.\r\nRacun je ostao otvoren.;");
    EXPECT_EQ(boxes.Take(), "Greska [TFpHcp:38] | (31) Uredjaj se ne odaziva");
    EXPECT_TRUE(Mirror().empty());
}

// Paid past a refused line, the device's receipt would lack a line the sale stores.
TEST_F(RacunTest, ARefusedLineStopsTheReceiptBeforeAnyPayment) {
    for (int refused : {1, 2}) {
        SCOPED_TRACE(refused);
        const std::string dok = "00125500000" + std::to_string(refused);
        Line(dok, "000002", "3", "45");
        Line(dok, "000002", "1", "45");
        int seen = 0;
        sim.Device().On(0x30, [&seen, refused](std::string_view) {
            // 33: a refusal of the line itself (an unknown article is programmed again).
            return ++seen == refused ? vt::HcpAnswer{{}, 33} : vt::HcpAnswer{};
        });
        Value result = fp.Racun(&owner, dok, *Pay(180, 180));
        EXPECT_NE(Pairs(result).find("ZAVRSEN=.F.;PREKID=Fiskalni uredjaj nije prihvatio stavku "
                                     "racuna."),
                  std::string::npos)
            << Pairs(result);
        EXPECT_EQ(seen, refused);
        EXPECT_TRUE(Sent(0x33).empty());
        EXPECT_EQ(printer.ReceiptsClosed(), 0);
    }
}

TEST_F(RacunTest, NothingToPayOrPrintSendsNothing) {
    const auto before = sim.Requests().size();
    EXPECT_TRUE(fp.RacunPlati(Money()));
    EXPECT_TRUE(fp.RacunPlati(Money::FromPara(-100)));
    fp.Tekst({});
    fp.Tekst();
    EXPECT_EQ(sim.Requests().size(), before);
    fp.Tekst({"  Jedini red  "});
    ASSERT_EQ(printer.TextLines().size(), 1u);
    EXPECT_EQ(printer.TextLines()[0],
              "\x01\xFF"
              "Jedini red" +
                  std::string(22, ' '));
    fp.Tekst({" Prvi", "Drugi ", "  Treci"});
    const auto lines = printer.TextLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(0, 6), "\x00\xFFPrvi"s);
    EXPECT_EQ(lines[3].substr(0, 7), "\x01\xFFTreci");
    EXPECT_EQ(sim.Requests().size(), before + 4);
}

}  // namespace
