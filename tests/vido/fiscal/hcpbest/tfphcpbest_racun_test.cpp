// The fiscal receipt of the local XML service driver over the simulated service and the
// real database: device articles numbered and repriced one document each, the receipt,
// the device's total, the payment fitted to it, and the faults of each step.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "tests/support/modalscript.h"
#include "tests/support/refuseonce.h"
#include "tests/vido/fiscal/hcpbest/hcpbest_db_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/fiscalnote_pay.h"

namespace {

using Kinds = std::vector<std::string>;
using vt::HcpBestFaults;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class HcpBestRacun : public HcpBestDbTest {
protected:
    void SetUp() override {
        HcpBestDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Article("000001", "Mleko", 1, "120.50");
        Article("000002", "Hleb", 2, "45");
        Article("000003", "Televizor", 1, "987.30");
    }
    // The receipt of dok paid as pay; the pairs returned. As the sale window does, the sale's
    // note is written before and goes once the receipt is completed.
    std::string Run(const std::string& dok, const std::shared_ptr<vido::TType>& pay) {
        Noted(dok);
        const std::string pairs = Pairs(fp.Racun(&owner, dok, *pay));
        if (Has(pairs, "ZAVRSEN=.T.")) vido::DropPending("001", dok);
        return pairs;
    }
    static void Noted(const std::string& dok) {
        if (vido::LoadPending("001", dok)) return;
        vido::PendingReceipt note;
        note.kid = "001";
        note.dokid = dok;
        note.tip = "S";
        ASSERT_TRUE(vido::SavePending(note));
    }
};

TEST_F(HcpBestRacun, NewArticlesThenKnownOnesThenAPriceChange) {
    Line("001255000001", "000001", "2", "120.50");
    Line("001255000001", "000002", "1", "45");
    EXPECT_EQ(Run("001255000001", Pay(286, 300)),
              "IZN=28600;GOT=30000;CEK=0;KRE=0;RAC=0;UPL=30000;POV=1400;ZAVRSEN=.T.;");
    EXPECT_EQ(Sent(), (Kinds{"N", "N", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY"}));
    // The empty mirror numbers from 1, in the order of the names; prices in hundredths.
    const auto docs = sim.Documents();
    ASSERT_EQ(docs.size(), 6u);
    EXPECT_TRUE(Has(docs[0],
                    "<DATA PLU='1' DESC='Hleb' VAT='3' BCR='-1' PRC='4500' DEP='0' "
                    "MES='0' AMN='0' CMD='N'/>"))
        << docs[0];
    EXPECT_TRUE(Has(docs[1],
                    "<DATA PLU='2' DESC='Mleko' VAT='2' BCR='-1' PRC='12050' DEP='0' "
                    "MES='0' AMN='0' CMD='N'/>"))
        << docs[1];
    EXPECT_TRUE(Has(Last("RACUN"),
                    "\t<DATA BCR='2' PRC='120.50' AMN='2.000'/>\r\n"
                    "\t<DATA BCR='1' PRC='45.00' AMN='1.000'/>\r\n</RACUN>"));
    EXPECT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                            {"Hleb", "000002", "3", "1", "45.00", "true"},
                            {"Mleko", "000001", "2", "2", "120.50", "true"}}));
    EXPECT_EQ(Closed(), 1);

    // Every article known at its price: the state, the receipt, the state and the payment.
    const int before = sim.Accepted();
    Line("001255000002", "000002", "2", "45");
    EXPECT_TRUE(Has(Run("001255000002", Pay(90, 90)), "ZAVRSEN=.T."));
    EXPECT_EQ(sim.Accepted() - before, 4);
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY"}));

    // A new price goes to the device first, and the line sells at it.
    Line("001255000003", "000001", "1", "130");
    EXPECT_TRUE(Has(Run("001255000003", Pay(130, 130)), "ZAVRSEN=.T."));
    EXPECT_EQ(Sent(), (Kinds{"P", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY"}));
    EXPECT_TRUE(Has(Last("P"), "PLU='2' DESC='Mleko' VAT='2' BCR='-1' PRC='13000'"));
    EXPECT_TRUE(Has(Last("RACUN"), "PRC='130.00' AMN='1.000'"));
    EXPECT_EQ(sim.Device().FindArticle(2)->price, rt::Money::FromPara(13000));
    EXPECT_EQ(boxes.Take(), "");
}

// The model switched away and back with the mirror emptied: the service still holds every
// article it was given. The first receipt passes over the numbers it holds under other
// articles (each mirrored, none a failed try), gives an article of the receipt the number the
// service holds it under (never programmed twice), finds its own article under its number,
// programs the new one under the first free number, and prints.
TEST_F(HcpBestRacun, AfterTheMirrorWasEmptiedTheServicesOwnArticlesAreNoFailedTry) {
    const auto held = [this](long long plu, const std::string& name, long long para) {
        sim.Device().SetArticle(plu, {name, "2", rt::Money::FromPara(para), "", 0});
    };
    held(1, "Staro 1", 1000);
    held(2, "Staro 2", 1000);
    held(3, "Mleko", 12050);
    held(4, "Staro 4", 1000);
    held(5, "Staro 5", 1000);
    held(6, "Hleb", 4500);
    Line("001255000001", "000002", "1", "45");
    Line("001255000001", "000001", "2", "120.50");
    Line("001255000001", "000003", "1", "987.30");
    EXPECT_EQ(Run("001255000001", Pay(1273.30, 1300)),
              "IZN=127330;GOT=130000;CEK=0;KRE=0;RAC=0;UPL=130000;POV=2670;ZAVRSEN=.T.;");
    EXPECT_EQ(boxes.Take(), "");
    EXPECT_EQ(Closed(), 1);
    EXPECT_TRUE(Has(Last("RACUN"),
                    "\t<DATA BCR='6' PRC='45.00' AMN='1.000'/>\r\n"
                    "\t<DATA BCR='3' PRC='120.50' AMN='2.000'/>\r\n"
                    "\t<DATA BCR='7' PRC='987.30' AMN='1.000'/>\r\n</RACUN>"));
    EXPECT_EQ(Rows("select trim(naziv), plu::text from fp_artikli order by plu"),
              (std::vector<std::vector<std::string>>{{"Staro 1", "1"},
                                                     {"Staro 2", "2"},
                                                     {"Mleko", "3"},
                                                     {"Staro 4", "4"},
                                                     {"Staro 5", "5"},
                                                     {"Hleb", "6"},
                                                     {"Televizor", "7"}}));
    std::vector<std::string> names;
    for (const auto& [plu, a] : sim.Device().Articles()) names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Staro 1", "Staro 2", "Mleko", "Staro 4", "Staro 5",
                                               "Hleb", "Televizor"}))
        << "nothing written over, nothing twice";
}

TEST_F(HcpBestRacun, TwoLinesOfOneNewArticleAreOneDocument) {
    Line("001255000001", "000001", "1", "120.50");
    Line("001255000001", "000001", "3", "120.50");
    EXPECT_TRUE(Has(Run("001255000001", Pay(482, 500)), "ZAVRSEN=.T."));
    EXPECT_EQ(Sent(), (Kinds{"N", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY"}));
    EXPECT_TRUE(Has(Last("RACUN"),
                    "BCR='1' PRC='120.50' AMN='1.000'/>\r\n\t<DATA BCR='1' "
                    "PRC='120.50' AMN='3.000'"));
}

TEST_F(HcpBestRacun, ARefusedArticleKeepsNoNumberAndStopsTheReceipt) {
    HcpBestFaults f;
    f.failCommand = "N";
    f.failNumber = "19";
    f.failTimes = 1;
    sim.SetFaults(f);
    Line("001255000001", "000002", "1", "45");
    Line("001255000001", "000001", "1", "120.50");
    const std::string pairs = Run("001255000001", Pay(165.5, 200));
    EXPECT_TRUE(Has(pairs, "ZAVRSEN=.F.;PREKID=")) << pairs;
    // Hleb was refused under 1; Mleko got that number. No receipt went out.
    EXPECT_EQ(Sent(), (Kinds{"N", "N"}));
    EXPECT_TRUE(Has(Last("N"), "PLU='1' DESC='Mleko'"));
    EXPECT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                            {"Hleb", "000002", "3", "-", "0.00", "false"},
                            {"Mleko", "000001", "2", "1", "120.50", "true"}}));
    EXPECT_EQ(boxes.Take(),
              "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[19] Baza artikala je puna.");
    // No receipt open: the service cannot tell more (that nothing went is the note's to say).
    EXPECT_EQ(fp.Printed(fp.ReceiptMark("001255000001"), {}), vido::FpPrinted::Unknown);
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA"}));

    // The next receipt tries it again under the next number.
    sim.SetFaults({});
    EXPECT_TRUE(Has(Run("001255000001", Pay(165.5, 200)), "ZAVRSEN=.T."));
    EXPECT_EQ(Sent(), (Kinds{"N", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY"}));
    EXPECT_TRUE(Has(Last("N"), "PLU='2' DESC='Hleb'"));
}

// The receipt document is recorded in the sale's note before it goes, and as taken once the
// service took it. When the server refuses that record, nothing goes to the service; the
// next try records and prints it once.
TEST_F(HcpBestRacun, TheDocumentIsNotedBeforeItGoes) {
    Line("001255000001", "000002", "2", "45");
    Line("001255000001", "000001", "1", "120.50");
    Exec(vt::RefuseOnceSql("vido_fiskal_sent"));
    Noted("001255000001");
    const rt::Value refused = fp.Racun(&owner, "001255000001", *Pay(210.5, 210.5));
    EXPECT_EQ(vido::FpStoppedText(refused), vido::fpstop::kNoteFailed);
    EXPECT_EQ(Sent(), (Kinds{"N", "N", "STANJE_RACUNA"})) << "no receipt document";
    EXPECT_EQ(fp.Printed(fp.ReceiptMark("001255000001"), {}), vido::FpPrinted::Unknown);
    EXPECT_TRUE(vido::NotedSent("001255000001").empty());
    boxes.Clear();

    HcpBestFaults held;
    held.holdReplyOf = "RACUN";
    sim.SetFaults(held);
    SetWaits(2000, 300);
    EXPECT_TRUE(Has(Run("001255000001", Pay(210.5, 210.5)), "ZAVRSEN=.F."));
    // Its reply never came: the lines are noted as sent, none as taken.
    const std::vector<vido::FpAckedLine> sent = vido::NotedSent("001255000001");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (vido::FpAckedLine{1, 2, rt::Money::FromPara(4500), 0}));
    EXPECT_EQ(sent[1], (vido::FpAckedLine{2, 1, rt::Money::FromPara(12050), 1}));
    EXPECT_TRUE(vido::NotedAcked("001255000001").empty());
    sim.SetFaults({});
    EXPECT_TRUE(Has(Run("001255000001", Pay(210.5, 210.5)), "ZAVRSEN=.T."));
    EXPECT_EQ(Closed(), 1);
    const auto journal = sim.Device().Journal();
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& l) { return Has(l, " x "); }),
              2)
        << "each line printed once";
}

// The payment is recorded in the sale's note, part for part as its document gives them,
// before it goes: when the server refuses the record, no payment goes and the service keeps
// the receipt open. A payment the service refuses took nothing, and its record goes.
TEST_F(HcpBestRacun, ThePaymentIsNotedBeforeItGoes) {
    const std::string dok = "001255000001";
    Line(dok, "000003", "1", "987.30");
    SetWaits(2000, 300);
    Exec(vt::RefuseOnceSql("vido_fiskal_pay"));
    Noted(dok);
    const rt::Value unnoted = fp.Racun(&owner, dok, *Pay(987.3, 0, 500, 487.3));
    EXPECT_EQ(vido::FpStoppedText(unnoted), vido::fpstop::kNoteFailed);
    EXPECT_EQ(Sent(), (Kinds{"N", "STANJE_RACUNA", "RACUN", "STANJE_RACUNA"})) << "no payment";
    EXPECT_TRUE(sim.Device().ReceiptOpen());
    EXPECT_TRUE(vido::NotedPaid(dok).empty());

    using Part = vido::FpPaidPart;
    const std::vector<Part> parts = {{Part::Cheque, rt::Money::FromPara(50000)},
                                     {Part::Card, rt::Money::FromPara(48730)}};
    HcpBestFaults silent;
    silent.silentFrom = "PAY";
    sim.SetFaults(silent);
    EXPECT_TRUE(Has(Run(dok, Pay(987.3, 0, 500, 487.3)), "ZAVRSEN=.F."));
    // One state query after the silent payment.
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA", "STANJE_RACUNA", "PAY", "STANJE_RACUNA"}));
    EXPECT_EQ(vido::NotedPaid(dok), parts) << "what went, part for part";
    EXPECT_TRUE(Has(Last("PAY"), "PAY='C' AMN='500.00'/>\r\n\t<DATA PAY='K' AMN='487.30'"));

    HcpBestFaults refused;
    refused.failCommand = "PAY";
    refused.failNumber = "39";
    sim.SetFaults(refused);
    EXPECT_TRUE(Has(Run(dok, Pay(987.3, 0, 500, 487.3)), "ZAVRSEN=.F."));
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA", "STANJE_RACUNA", "PAY"}));
    EXPECT_TRUE(vido::NotedPaid(dok).empty()) << "the service took nothing";
    EXPECT_EQ(fp.Printed(fp.ReceiptMark(dok), {}), vido::FpPrinted::Open);

    sim.SetFaults({});
    EXPECT_TRUE(Has(Run(dok, Pay(987.3, 0, 500, 487.3)), "ZAVRSEN=.T."));
    EXPECT_EQ(Closed(), 1);
}

TEST_F(HcpBestRacun, PaymentFittedToTheDeviceTotal) {
    Line("001255000001", "000003", "1", "987.30");
    ASSERT_TRUE(Has(Run("001255000001", Pay(987.3, 987.3)), "ZAVRSEN=.T."));  // numbered
    struct Case {
        const char* name;
        std::shared_ptr<vido::TType> pay;
        std::string payment;  // the payment document's lines
        std::string pairs;
        std::string boxes;
    };
    const Case cases[] = {
        {"cash above the total", Pay(987.3, 1000), "\t<DATA PAY='G' AMN='1000.00'/>\r\n",
         "IZN=98730;GOT=100000;CEK=0;KRE=0;RAC=0;UPL=100000;POV=1270;ZAVRSEN=.T.;", ""},
        {"cheque and card", Pay(987.3, 0, 500, 487.3),
         "\t<DATA PAY='C' AMN='500.00'/>\r\n\t<DATA PAY='K' AMN='487.30'/>\r\n",
         "IZN=98730;GOT=0;CEK=50000;KRE=48730;RAC=0;UPL=98730;POV=0;ZAVRSEN=.T.;", ""},
        {"transfer of another amount", Pay(1000, 0, 0, 0, 1000),
         "\t<DATA PAY='C' AMN='987.30'/>\r\n",
         // The change stays as the check computed it before the correction.
         "IZN=98730;GOT=0;CEK=0;KRE=0;RAC=98730;UPL=98730;POV=1270;ZAVRSEN=.T.;",
         "Upozorenje | Nekorektno zadata placanja ! || Paznja | Korektura placanja sa "
         "automatskim zatvaranjem."},
    };
    for (const Case& c : cases) {
        Sent();
        const std::string pairs = Run("001255000001", c.pay);
        EXPECT_EQ(pairs, c.pairs) << c.name;
        EXPECT_EQ(Last("PAY"), vido::hcpbest::kDeclaration + std::string("\r\n<RACUN>\r\n") +
                                   c.payment + "</RACUN>")
            << c.name;
        EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY"})) << c.name;
        EXPECT_EQ(boxes.Take(), c.boxes) << c.name;
    }
    EXPECT_EQ(Closed(), 4);
}

TEST_F(HcpBestRacun, TooLittleCashReopensTheCorrectionUntilValid) {
    Line("001255000001", "000003", "1", "987.30");
    vt::ModalScript script;
    script.Key(Qt::Key_Escape);  // cancelled: it comes back
    script.Do([](QWidget* w) {
        auto* d = qobject_cast<vido::TNaplata*>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), "Korektura placanja");
        d->EdtGot->setFocus();
        d->EdtGot->selectAll();
        for (char c : std::string("1000")) platform::SendKey(d->EdtGot, c, true);
        platform::SendKey(QApplication::focusWidget(), platform::K_END);
    });
    const std::string pairs = Run("001255000001", Pay(980, 980));
    EXPECT_EQ(pairs, "IZN=98730;GOT=100000;CEK=0;KRE=0;RAC=0;UPL=100000;POV=1270;ZAVRSEN=.T.;");
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].title, "Korektura placanja");
    EXPECT_TRUE(Has(Last("PAY"), "PAY='G' AMN='1000.00'"));
}

TEST_F(HcpBestRacun, NamesAreEscapedAndSentAsUtf8) {
    Article("000004", "A''<&B", 1, "10");  // as SQL writes the quote
    Article("000005", "Šećer", 2, "99");
    Line("001255000001", "000004", "1", "10");
    Line("001255000001", "000005", "1", "99");
    EXPECT_TRUE(Has(Run("001255000001", Pay(109, 109)), "ZAVRSEN=.T."));
    ASSERT_GE(sim.Documents().size(), 2u);
    EXPECT_TRUE(Has(sim.Documents()[0], "DESC='A&apos;&lt;&amp;B'"));
    EXPECT_TRUE(Has(sim.Documents()[1], "DESC='Šećer'"));
    EXPECT_EQ(sim.Device().FindArticle(1)->name, "A'<&B");
    EXPECT_EQ(sim.Device().FindArticle(2)->name, "Šećer");
    Line("001255000002", "000005", "1", "101");
    EXPECT_TRUE(Has(Run("001255000002", Pay(101, 101)), "ZAVRSEN=.T."));
    EXPECT_TRUE(Has(Last("P"), "PLU='2' DESC='Šećer' VAT='3' BCR='-1' PRC='10100'"));
    EXPECT_EQ(sim.Device().FindArticle(2)->name, "Šećer");
}

TEST_F(HcpBestRacun, Faults) {
    Line("001255000001", "000002", "2", "45");
    ASSERT_TRUE(Has(Run("001255000001", Pay(90, 90)), "ZAVRSEN=.T."));
    Sent();
    boxes.Take();
    SetWaits(2000, 300);
    struct Case {
        const char* name;
        HcpBestFaults faults;
        bool completed;
        Kinds sent;
        int closed;  // receipts the device closed by this one
        vido::FpPrinted printed;
        std::string lastBox;  // the driver's last box; empty: it showed none
        std::string stopped;  // what stopped the receipt, for the sale window's box
    };
    HcpBestFaults dropped;
    dropped.dropReplyOf = "PAY";
    HcpBestFaults refused;
    refused.failCommand = "RACUN";
    refused.failNumber = "39";
    HcpBestFaults silent;
    silent.silentFrom = "PAY";
    const Case cases[] = {
        // Completed, its note gone: the service has nothing that tells it afterwards.
        {"payment done, reply lost",
         dropped,
         true,
         {"STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY", "STANJE_RACUNA"},
         1,
         vido::FpPrinted::Unknown,
         "",  // settled from the service's state: nothing to tell
         ""},
        {"receipt refused",
         refused,
         false,
         {"STANJE_RACUNA", "RACUN"},
         0,
         vido::FpPrinted::No,
         "Greska | Neuspesno slanje racuna",
         vido::fpstop::kNotOpened},
        // One limit and one short state query; the stop is the cashier's one box.
        {"silent from the payment",
         silent,
         false,
         {"STANJE_RACUNA", "RACUN", "STANJE_RACUNA", "PAY", "STANJE_RACUNA"},
         0,
         vido::FpPrinted::Open,
         "",
         vido::fpstop::kNoAnswer},
    };
    for (const Case& c : cases) {
        sim.SetFaults(c.faults);
        const int before = Closed();
        const std::string pairs = Run("001255000001", Pay(90, 90));
        EXPECT_EQ(Has(pairs, "ZAVRSEN=.T."), c.completed) << c.name << ": " << pairs;
        if (!c.stopped.empty()) {
            EXPECT_TRUE(Has(pairs, "PREKID=" + c.stopped)) << pairs;
        }
        EXPECT_EQ(Sent(), c.sent) << c.name;
        EXPECT_EQ(Closed() - before, c.closed) << c.name;
        sim.SetFaults({});
        EXPECT_EQ(fp.Printed(fp.ReceiptMark("001255000001"), {}), c.printed) << c.name;
        const auto& shown = boxes.Messages();
        if (c.lastBox.empty()) {
            EXPECT_TRUE(shown.empty()) << c.name << ": " << shown.front().text;
        } else {
            ASSERT_FALSE(shown.empty()) << c.name;
            EXPECT_EQ(shown.back().title + " | " + shown.back().text, c.lastBox) << c.name;
        }
        // As the sale window does once the receipt is settled: its note goes.
        if (c.printed != vido::FpPrinted::Open) vido::DropPending("001", "001255000001");
        boxes.Clear();
        Sent();
    }
    // The receipt left open by the service silent from its payment is found and closed in
    // cash.
    EXPECT_EQ(fp.RacunInfo(), std::make_pair(true, rt::Money::FromPara(9000)));
    EXPECT_TRUE(fp.RacunPlati(rt::Money::FromPara(9000)));
    EXPECT_EQ(fp.RacunInfo(), std::make_pair(false, rt::Money()));
    EXPECT_EQ(Closed(), 3);
}

// A service may add a receipt document sent while one is open to that receipt. The retry of
// a receipt the device holds open sends only its payment; another sale's receipt is not
// sent while one stands open.
TEST_F(HcpBestRacun, AReceiptHeldOpenIsPaidNotSentAgain) {
    Line("001255000001", "000002", "2", "45");
    Line("001255000002", "000002", "1", "45");
    HcpBestFaults held;
    held.addToOpenReceipt = true;
    HcpBestFaults refused = held;
    refused.failCommand = "PAY";
    refused.failNumber = "39";
    sim.SetFaults(refused);
    EXPECT_TRUE(Has(Run("001255000001", Pay(90, 90)), "ZAVRSEN=.F."));
    EXPECT_EQ(fp.Printed(fp.ReceiptMark("001255000001"), {}), vido::FpPrinted::Open);
    Sent();
    sim.SetFaults(held);
    // Another sale while it stands open: nothing of it goes out.
    EXPECT_TRUE(Has(Run("001255000002", Pay(45, 45)), "ZAVRSEN=.F."));
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA"}));
    EXPECT_EQ(fp.Printed(fp.ReceiptMark("001255000002"), {}), vido::FpPrinted::Open);
    Sent();
    // Its own retry: the payment only.
    EXPECT_TRUE(Has(Run("001255000001", Pay(90, 90)), "ZAVRSEN=.T."));
    EXPECT_EQ(Sent(), (Kinds{"STANJE_RACUNA", "STANJE_RACUNA", "PAY"}));
    EXPECT_EQ(Closed(), 1);
    const auto journal = sim.Device().Journal();
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& l) { return Has(l, " x "); }),
              1)
        << "one line, printed once";
}

// The receipt's reply was held and the state could not be read: the retry pays the receipt
// the device holds open, sending nothing else and showing no device box; a retry of another
// total sends nothing and names both amounts.
TEST_F(HcpBestRacun, AReceiptWhoseReplyWasLostIsPaidOnTheRetry) {
    SetWaits(2000, 300);
    struct Case {
        const char* name;
        const char* kol;  // the retry's quantity: 2 is the receipt the device holds
        bool completed;
        const char* stopped;
    };
    const Case cases[] = {{"the same receipt", "2", true, ""},
                          {"another total", "3", false,
                           "Na fiskalnom uredjaju je otvoren racun od 90.00, a racun iznosi "
                           "135.00.\r\nRacun je ostao otvoren."}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000002", "2", "45");
        HcpBestFaults lost;
        lost.holdReplyOf = "RACUN";
        sim.SetFaults(lost);
        EXPECT_FALSE(Has(Run(dok, Pay(90, 90)), "ZAVRSEN=.T.")) << c.name;
        sim.SetFaults({});
        Exec("update " + Year() + ".vido_stav set kol=" + c.kol + " where dokid='" + dok + "'");
        boxes.Clear();
        const rt::Value returned = fp.Racun(&owner, dok, *Pay(135, 135));
        EXPECT_EQ(Has(Pairs(returned), "ZAVRSEN=.T."), c.completed) << c.name;
        EXPECT_EQ(vido::FpStoppedText(returned), c.stopped) << c.name;
        EXPECT_TRUE(boxes.Messages().empty()) << c.name;
        if (!c.completed) fp.RacunPlati(rt::Money::FromPara(9000));
        EXPECT_EQ(fp.RacunInfo(), std::make_pair(false, rt::Money())) << c.name;
    }
}

}  // namespace
