// The DP 25 fiscal receipt over the simulated printer and the real database: articles
// numbered and repriced, the lines sold while paper is there, the payment taken from the
// device's amount and corrected, the rest paid in cash, and the faults of the line.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "runtime/money.h"
#include "tests/support/modalscript.h"
#include "tests/support/refuseonce.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/fiscal/dp25/dp25_db_fixture.h"
#include "tests/vido/fiscal/dp25/dp25_printed.h"
#include "tests/vido/fiscal/heldbeginning.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/shell/fiscalnote.h"

namespace {

using rt::Money;
using rt::Value;

Money P(long long para) { return Money::FromPara(para); }

class Dp25DayReport : public Dp25DbTest {
protected:
    void SellOneDay() {
        sim.Model().SetArticle(1, {"Roba", "\xC4", P(10000), "", 0});
        ASSERT_TRUE(fp.TrsHdr());
        ASSERT_TRUE(fp.TrsLine(1, 1));
        ASSERT_TRUE(fp.TrsEnd(P(5000), P(3000), P(2000)));
        Sent();
    }
    std::vector<std::vector<std::string>> Stored() {
        return Rows(
            "select r.broj::text, r.iznos::text, r.gotovina::text, r.cek::text, "
            "r.kartica::text, r.t2::text, r.t9::text, d.tip from " +
            Year() + ".vido_report r join " + Year() +
            ".vido_dok d on d.kid=r.kid and d.dokid=r.dokid order by r.dokid");
    }
};

TEST_F(Dp25DayReport, SumsReadBeforeTheZReportAndStored) {
    SellOneDay();
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"65:4", "69:0"}));
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "100.00", "50.00", "30.00", "20.00", "100.00",
                                                 "0.00", "D"}));
}

TEST_F(Dp25DayReport, FailedSumsAskTheCashierAndAFailedZStoresNothing) {
    SellOneDay();
    sim.Device().SetRefused(65);
    vt::ModalScript script;
    script.Press("Ne");
    EXPECT_FALSE(fp.DayRep());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"65:4"}));
    EXPECT_TRUE(Stored().empty());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text,
              "Iznosi dana nisu procitani sa uredjaja.\nUraditi dnevni izvestaj bez njih ?");

    script.Press("Da");
    EXPECT_TRUE(fp.DayRep());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"65:4", "69:0"}));
    auto rows = Stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "100.00", "0.00", "0.00", "0.00", "100.00",
                                                 "0.00", "D"}));

    sim.Device().SetRefused(69);
    EXPECT_FALSE(fp.DayRep());
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_EQ(sim.Model().ZCount(), 1);
}

class Dp25Racun : public Dp25DbTest {
protected:
    void SetUp() override {
        Dp25DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Article("000001", "Mleko", 1, "120");
        Article("000002", "Hleb", 4, "45");
        Article("000003", "Jaja", 2, "310");
        owner.resize(400, 300);
        owner.show();
    }

    static std::shared_ptr<vido::TType> Pay(double izn, double got, double kre = 0,
                                            double rac = 0) {
        auto pay = vido::TType::New();
        pay->SetNoIVar("Izn", Value::Num(izn, 2));
        pay->SetNoIVar("Got", Value::Num(got, 2));
        pay->SetNoIVar("Cek", 0);
        pay->SetNoIVar("Kre", Value::Num(kre, 2));
        pay->SetNoIVar("Rac", Value::Num(rac, 2));
        pay->SetNoIVar("Upl", Value::Num(got + kre + rac, 2));
        return pay;
    }

    // The returned pairs as "NAME=value;", amounts in para; the stop text left out.
    static std::string Pairs(const Value& pairs) {
        std::string s;
        for (std::size_t i = 1; i <= pairs.Size(); ++i) {
            if (pairs[i][1].Text() == vido::kFpStopped) continue;
            Value v = pairs[i][2];
            s += pairs[i][1].Text() + "=" +
                 (v.IsNumber() ? std::to_string(Money::FromValue(v).Para()) : v.ToText()) + ";";
        }
        return s;
    }

    static Value Member(const Value& pairs, const std::string& name) {
        for (std::size_t i = 1; i <= pairs.Size(); ++i)
            if (pairs[i][1].Text() == name) return pairs[i][2];
        return Value();
    }

    // Racun as the sale window calls it: the document's note written first.
    Value Racun(const std::string& dok, vido::TType& pay) {
        vido::PendingReceipt note;
        note.kid = "001";
        note.dokid = dok;
        note.tip = "S";
        EXPECT_TRUE(vido::LoadPending("001", dok) || vido::SavePending(note));
        return fp.Racun(&owner, dok, pay);
    }

    int Count(const std::string& journalLine) {
        auto j = sim.Model().Journal();
        return int(std::count(j.begin(), j.end(), journalLine));
    }

    QWidget owner;
};

TEST_F(Dp25Racun, NewArticlesNumberedThenKnownArticlesSendNoProgramming) {
    const std::string dok = "001255000001";
    Line(dok, "000001", "2", "120");
    Line(dok, "000003", "0.5", "310");
    Value result = Racun(dok, *Pay(395, 400));
    EXPECT_EQ(Pairs(result),
              "IZN=39500;GOT=40000;CEK=0;KRE=0;RAC=0;UPL=40000;POV=500;ZAVRSEN=.T.;");
    auto mirror = Mirror();
    ASSERT_EQ(mirror.size(), 2u);
    EXPECT_EQ(mirror[0],
              (std::vector<std::string>{"Jaja", "000003", "3", mirror[0][3], "310.00", "true"}));
    std::vector<std::string> plus{mirror[0][3], mirror[1][3]};
    std::sort(plus.begin(), plus.end());
    EXPECT_EQ(plus, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(sim.Model().FindArticle(std::stoll(mirror[0][3]))->tax, "\x80");
    auto sent = Sent();
    EXPECT_EQ(Only(sent, "48"), "48:1;0,1");
    EXPECT_EQ(Only(sent, "52"), "52:S+" + mirror[1][3] + "*2.000 52:S+" + mirror[0][3] + "*0.500");
    EXPECT_EQ(Only(sent, "53") + " " + Only(sent, "56"), "53:P400.00 56:");
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    EXPECT_TRUE(boxes.Messages().empty());

    Line("001255000002", "000001", "1", "120");
    result = Racun("001255000002", *Pay(120, 120));
    sent = Sent();
    EXPECT_EQ(Only(sent, "107"), "");
    EXPECT_EQ(Commands(sent), "76 74 48 74 52 76 74 53 56");
    EXPECT_EQ(Pairs(result), "IZN=12000;GOT=12000;CEK=0;KRE=0;RAC=0;UPL=12000;POV=0;ZAVRSEN=.T.;");
}

TEST_F(Dp25Racun, RefusedArticleKeepsNoNumberAndTheNextTakesIt) {
    Line("001255000001", "000001", "1", "120");  // Mleko: tax group 2, letter 196
    Line("001255000001", "000002", "1", "45");
    sim.Device().SetRefused(107, "P\xC4");
    Value result = Racun("001255000001", *Pay(165, 165));
    auto mirror = Mirror();
    ASSERT_EQ(mirror.size(), 2u);
    EXPECT_EQ(mirror[0][0] + " " + mirror[0][3], "Hleb 1");
    EXPECT_EQ(mirror[1][0] + " " + mirror[1][3], "Mleko -");
    // A line without a device number leaves nothing opened on the device.
    EXPECT_EQ(Only(Sent(), "48"), "");
    EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), ".F.");
    EXPECT_FALSE(vido::FpStoppedText(result).empty());
    EXPECT_FALSE(sim.Model().ReceiptOpen());
}

TEST_F(Dp25Racun, PricesProgrammedOnceThenRepricedBeforeTheReceiptOpens) {
    Line("001255000001", "000001", "1", "120");
    Line("001255000001", "000001", "1", "130");
    Racun("001255000001", *Pay(260, 260));
    auto sent = Sent();
    EXPECT_EQ(Only(sent, "107"),
              "107:P\xC4"
              "1,120.00,Mleko" +
                  std::string(17, ' ') + " 107:C1,130.00");
    EXPECT_LT(std::find(sent.begin(), sent.end(), "107:C1,130.00") - sent.begin(),
              std::find(sent.begin(), sent.end(), "48:1;0,1") - sent.begin());
    EXPECT_EQ(Mirror()[0][4], "130.00");

    // A price the device refuses leaves the mirror's.
    Line("001255000002", "000001", "1", "140");
    sim.Device().SetRefused(107, "C");
    Racun("001255000002", *Pay(130, 130));
    EXPECT_EQ(Only(Sent(), "107"), "107:C1,140.00");
    EXPECT_EQ(Mirror()[0][4], "130.00");
}

TEST_F(Dp25Racun, CashShortOpensTheCorrection) {
    Line("001255000001", "000001", "1", "120");
    Racun("001255000001", *Pay(120, 120));
    Exec("update fp_artikli set cena=100");  // the device still sells at 120
    Line("001255000002", "000001", "1", "100");
    sim.Device().SetRefused(107, "C");
    vt::ModalScript script;
    std::string title;
    script.Do([&](QWidget* w) {
        auto* d = qobject_cast<vido::TNaplata*>(w);
        ASSERT_TRUE(d);
        title = w->windowTitle().toStdString();
        d->EdtGot->setFocus();
        d->EdtGot->selectAll();
        for (char c : std::string("150")) platform::SendKey(d->EdtGot, c, true);
        platform::SendKey(d->EdtGot, platform::K_TAB);
        platform::SendKey(QApplication::focusWidget(), platform::K_END);
    });
    Value result = Racun("001255000002", *Pay(100, 100));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(title, "Korektura placanja");
    EXPECT_EQ(Pairs(result),
              "IZN=12000;GOT=15000;CEK=0;KRE=0;RAC=0;UPL=15000;POV=3000;ZAVRSEN=.T.;");
    EXPECT_EQ(Count("P 150.00"), 1);
}

TEST_F(Dp25Racun, TransferAtAnotherAmountClosesAutomatically) {
    Line("001255000001", "000003", "1", "310");
    Value result = Racun("001255000001", *Pay(300, 0, 0, 300));
    EXPECT_EQ(Pairs(result),
              "IZN=31000;GOT=0;CEK=0;KRE=0;RAC=31000;UPL=31000;POV=-1000;ZAVRSEN=.T.;");
    EXPECT_EQ(boxes.Messages().back().text, "Korektura placanja sa automatskim zatvaranjem.");
    EXPECT_EQ(Only(Sent(), "53"), "53:C310.00");
}

TEST_F(Dp25Racun, ReceiptLeftOpenIsPaidInCashAndClosed) {
    Line("001255000001", "000003", "1", "310");
    sim.Device().SetRefused(53, "D");
    Value result = Racun("001255000001", *Pay(310, 0, 310));
    auto sent = Sent();
    EXPECT_EQ(Only(sent, "53") + " " + Only(sent, "56"), "53:D310.00 53:P310.00 56:");
    EXPECT_EQ(Pairs(result), "IZN=31000;GOT=31000;CEK=0;KRE=0;RAC=0;UPL=31000;POV=0;ZAVRSEN=.T.;");
    EXPECT_FALSE(sim.Model().ReceiptOpen());

    EXPECT_TRUE(fp.RacunPlati(Money()) == false);  // nothing open: the close alone, refused
    EXPECT_EQ(Sent(), (std::vector<std::string>{"56:"}));
    auto [open, due] = fp.RacunInfo();
    EXPECT_FALSE(open);
    EXPECT_EQ(due, Money());
    fp.Tekst({"nista"});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"76:T"}));
}

TEST_F(Dp25Racun, FaultsOfTheLine) {
    // The close carried out, its answer lost: stored once, printed once.
    Line("001255000001", "000002", "2", "45");
    sim.SetFaults({.dropCommand = 56});
    Value result = Racun("001255000001", *Pay(90, 100));
    EXPECT_EQ(Pairs(result),
              "IZN=9000;GOT=10000;CEK=0;KRE=0;RAC=0;UPL=10000;POV=1000;ZAVRSEN=.T.;");
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    EXPECT_EQ(Count(vt::FiscalDeviceModel::kReceiptEnd), 1);
    sim.SetFaults({});
    boxes.Clear();

    // Paper runs out while the lines are sold: the wait, then the receipt goes on.
    Line("001255000002", "000002", "1", "45");
    Sent();
    sim.Device().SetPaperOutFor(2, 1);  // the opening's check passes
    result = Racun("001255000002", *Pay(45, 45));
    EXPECT_EQ(Commands(Sent()), "76 74 48 74 74 74 52 76 74 53 56");
    EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), ".T.");
    ASSERT_EQ(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages()[0].text, "Fiskalni printer:\r\n(30) Nema papira");
}

// A sale line whose exchange failed: the receipt's amount tells whether the device took it
// (every field the text leaves unused is noise). After the line's wait ran out, one state
// query settles the receipt, waiting seconds rather than the whole wait: a device that has
// not answered it by then gets nothing more, and the receipt stops as not answering.
TEST_F(Dp25Racun, ALineWhoseReplyIsLostIsToldByTheReceiptsAmount) {
    Line("001255000001", "000002", "1", "45");
    Racun("001255000001", *Pay(45, 45));  // the articles are programmed
    struct Case {
        const char* name;
        std::vector<vt::FaultStep> plan;
        long replyTime;  // the driver's wait for a reply, in hundredths
        bool completed;
        std::string afterLine2;  // the commands the line heard after line 2's request
        const char* stopped;
        int hleb;  // line 2 printed
    };
    const Case cases[] = {
        {"reply lost, line taken",
         {{.command = 52, .after = 1, .times = 1, .fault = {.dropReply = true}}},
         50,
         true,
         "76 76 74 53 56",
         "",
         1},
        {"silent from line 2",
         {{.command = 52, .after = 1, .fault = {.silent = true}}},
         50,
         false,
         "76",
         vido::fpstop::kNoAnswerUnpaid,
         0},
        // Answered only after the settling wait (2 s) though within the line's (3 s); the
        // closing's own first state query goes before.
        {"reply lost, the state answered late",
         {{.command = 52, .after = 1, .times = 1, .fault = {.dropReply = true}},
          {.command = 76, .after = 1, .times = 1, .fault = {.delayMs = 2500}}},
         300,
         false,
         "76",
         vido::fpstop::kNoAnswerUnpaid,
         1},
    };
    int n = 1;
    for (const Case& c : cases) {
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000001", "1", "120");
        Line(dok, "000002", "2", "45");
        const int closed = sim.Model().ReceiptsClosed();
        const std::size_t heard = sim.Heard().size();
        const std::size_t printed = sim.Model().Journal().size();
        sim.SetPlan(c.plan);
        fp.SetReplyTime(c.replyTime);
        Value result = Racun(dok, *Pay(210, 210));
        fp.SetReplyTime(50);
        vt::Pump(1000);  // a late reply has come and gone
        sim.SetPlan({});
        EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), c.completed ? ".T." : ".F.")
            << c.name;
        EXPECT_EQ(vido::FpStoppedText(result), c.stopped) << c.name;
        EXPECT_EQ(vt::CommandsAfterLine2(sim.Heard(), heard), c.afterLine2) << c.name;
        if (!c.completed) fp.RacunPlati(fp.RacunInfo().second);
        EXPECT_EQ(sim.Model().ReceiptsClosed(), closed + 1) << c.name;
        const auto journal = sim.Model().Journal();
        EXPECT_EQ(std::count_if(journal.begin() + long(printed), journal.end(),
                                [](const std::string& l) { return l.rfind("Hleb ", 0) == 0; }),
                  c.hleb)
            << c.name;
    }
}

// The program stopped while line 2 went out: the next start takes on the receipt the device
// holds when it holds the lines the sale's note recorded as acknowledged, confirmed by its
// count and total, and the closing sells the rest.
TEST_F(Dp25Racun, AReceiptLeftOpenMidLinesIsTakenOnByItsSale) {
    Line("001255000001", "000001", "1", "120");
    Line("001255000001", "000002", "2", "45");
    Line("001255000001", "000003", "1", "310");
    Line("001255000002", "000003", "1", "310");
    Exec("insert into vido_fiskal (kid, dokid, tip) values ('001', '001255000001', 'S')");
    sim.SetFaults({.silent = true, .onlyCommand = 52, .times = 1, .after = 1});
    Value result = Racun("001255000001", *Pay(520, 600));
    sim.SetFaults({});
    EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), ".F.");
    ASSERT_TRUE(sim.Model().ReceiptOpen());
    EXPECT_FALSE(fp.ResumeReceipt("001255000002"));
    EXPECT_TRUE(fp.ResumeReceipt("001255000001"));
    Sent();

    boxes.Clear();
    result = Racun("001255000001", *Pay(520, 600));
    const auto sent = Sent();
    EXPECT_EQ(Pairs(result),
              "IZN=52000;GOT=60000;CEK=0;KRE=0;RAC=0;UPL=60000;POV=8000;ZAVRSEN=.T.;");
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& r) { return r.rfind("52:", 0) == 0; }),
              2);
    // Nothing the device must refuse while it holds the receipt: no second opening, no
    // article programmed into it, no refusal box.
    EXPECT_EQ(Only(sent, "48") + Only(sent, "107"), "");
    EXPECT_EQ(vt::Boxes(boxes), "");
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    const vt::Dp25Printed printed = vt::PrintedSince(sim.Model().Journal(), 0);
    EXPECT_EQ(printed.lines, (std::vector<std::string>{"Mleko|1.000|120.00", "Hleb|2.000|45.00",
                                                       "Jaja|1.000|310.00"}));
    EXPECT_EQ(printed.paid, (std::map<char, Money>{{'P', P(60000)}}));
    EXPECT_FALSE(fp.ResumeReceipt("001255000001"));  // nothing open
}

// A receipt held open with lines 1-2 of three, its note lagging the device: the device's
// amount picks the one beginning of the lines the note recorded as sent, and the sale goes on
// with line 3 alone; an amount no beginning comes to gets nothing onto the receipt.
TEST_F(Dp25Racun, TheDevicesAmountPicksTheBeginningOfTheSentLines) {
    int n = 0;
    for (const vt::HeldBeginningCase& c : vt::HeldBeginningCases()) {
        SCOPED_TRACE(c.name);
        const std::string dok = "00125500001" + std::to_string(++n);
        for (const vt::HeldSaleLine& l : vt::kHeldSale) Line(dok, l.sifra, l.kol, l.cena);
        const std::size_t from = sim.Model().Journal().size();
        sim.SetFaults({.silent = true, .onlyCommand = 52, .times = 1, .after = 2});
        Racun(dok, *Pay(520, 600));
        sim.SetFaults({});
        ASSERT_TRUE(sim.Model().ReceiptOpen());
        Exec(vt::HeldBeginningSql(dok, c));
        EXPECT_EQ(fp.ResumeReceipt(dok), c.resumed);
        Sent();

        const Value result = Racun(dok, *Pay(520, 600));
        const auto sent = Sent();
        const vt::Dp25Printed printed = vt::PrintedSince(sim.Model().Journal(), from);
        if (!c.resumed) {
            EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kOtherOpen);
            EXPECT_EQ(Only(sent, "52") + Only(sent, "53"), "") << "nothing onto it";
            EXPECT_EQ(printed.closed, 0);
            EXPECT_TRUE(fp.RacunPlati(fp.RacunInfo().second));
            continue;
        }
        EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), ".T.");
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const std::string& r) { return r.rfind("52:", 0) == 0; }),
                  1)
            << "line 3 alone";
        EXPECT_EQ(printed.lines, (std::vector<std::string>{"Mleko|1.000|120.00", "Hleb|2.000|45.00",
                                                           "Jaja|1.000|310.00"}));
        EXPECT_EQ(printed.paid, (std::map<char, Money>{{'P', P(60000)}}));
        EXPECT_EQ(printed.closed, 1);
    }
}

// The server refuses the note's first record of a sale command, once: the line never goes to
// the device and the receipt stops, saying so; the next closing goes on with the receipt it
// opened and prints each line once.
TEST_F(Dp25Racun, ALineTheNoteCannotRecordIsNotSent) {
    const std::string dok = "001255000001";
    Line(dok, "000001", "1", "120");
    Line(dok, "000002", "2", "45");
    Exec(vt::RefuseOnceSql("vido_fiskal_sent"));
    Value result = Racun(dok, *Pay(210, 210));
    EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), ".F.");
    EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kNoteFailed);
    EXPECT_EQ(Only(Sent(), "52"), "");
    EXPECT_TRUE(sim.Model().ReceiptOpen());
    EXPECT_EQ(vt::PrintedSince(sim.Model().Journal(), 0).lines, std::vector<std::string>{});

    result = Racun(dok, *Pay(210, 210));
    const auto sent = Sent();
    EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), ".T.");
    EXPECT_EQ(Only(sent, "48"), "");
    const vt::Dp25Printed printed = vt::PrintedSince(sim.Model().Journal(), 0);
    EXPECT_EQ(printed.lines, (std::vector<std::string>{"Mleko|1.000|120.00", "Hleb|2.000|45.00"}));
    EXPECT_EQ(printed.paid, (std::map<char, Money>{{'P', P(21000)}}));
    EXPECT_EQ(printed.closed, 1);
}

TEST_F(Dp25Racun, SilentDeviceCompletesNothingWithFewBoxes) {
    Line("001255000001", "000002", "1", "45");
    Racun("001255000001", *Pay(45, 45));  // the article is programmed
    boxes.Clear();
    Line("001255000002", "000002", "1", "45");
    sim.SetFaults({.silent = true});
    Value result = Racun("001255000002", *Pay(45, 45));
    EXPECT_EQ(Member(result, vido::kFpCompleted).ToText(), ".F.");
    // Nothing was paid: the receipt was not finished. That stop is the one box, the sale
    // window's; the driver shows none of its own.
    EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kNoAnswerUnpaid);
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages().front().text;
}

}  // namespace
