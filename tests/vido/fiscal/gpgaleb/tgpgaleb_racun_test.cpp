// The GpGaleb and Fp600 fiscal receipt over the simulated device and the real database:
// numbering per class, the header, the payment fitted to the device's amount, faults, and
// the rest, open-receipt and non-fiscal text commands.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gui/keys.h"
#include "tests/support/modalscript.h"
#include "tests/vido/fiscal/gpgaleb/gpgaleb_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/sale/tnaplata.h"

namespace {

using rt::Money;
using rt::Value;

Money P(long long para) { return Money::FromPara(para); }

// SetUp returns early when the database fixture skipped or failed, so no articles are inserted
// without a database. Otherwise it adds three articles by code and shows the parent widget handed
// to every Racun call.
template <class Driver>
class Receipt : public vt::GpGalebDbTest<Driver> {
protected:
    void SetUp() override {
        vt::GpGalebDbTest<Driver>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->noteLines = true;
        this->Article("000001", "Mleko", 1, "120");
        this->Article("000002", "Hleb", 4, "45");
        this->Article("000003", "Jaja", 2, "310");
        owner.resize(400, 300);
        owner.show();
    }
    // Counts journal lines equal to the whole string, for example how many times "KRAJ FISKALNOG
    // ISECKA" was printed.
    int Count(const std::string& journalLine) {
        auto j = this->sim.Device().Journal();
        return int(std::count(j.begin(), j.end(), journalLine));
    }
    // Lines are joined with newlines so that a run of consecutive lines can be found as one
    // substring.
    std::string Journal() {
        std::string out;
        for (const auto& l : this->sim.Device().Journal()) out += l + "\n";
        return out;
    }
    // Gives "name=plu" pairs ordered by PLU with the name's padding trimmed, for example "Hleb=2
    // Mleko=3".
    std::string MirrorPlus() {
        std::string out;
        for (const auto& r : this->Rows("select trim(naziv), plu from fp_artikli order by plu"))
            out += (out.empty() ? "" : " ") + r[0] + "=" + r[1];
        return out;
    }
    // Drains what was sent and keeps only the entries of the given command code.
    std::string SentOf(const std::string& command) { return this->Only(this->Sent(), command); }

    // A sale of Mleko x2 and Hleb, numbered first and second, then Mleko dearer: repriced.
    void SellTwoReceipts(const std::string& first, const std::string& second) {
        // Mleko 2 x 120.00 plus Hleb 45.00 gives 285.00; paid with 300.00 in cash, the change is
        // 15.00 (POV=1500). Result amounts are in para.
        Line("001255000001", "000001", "2", "120");
        Line("001255000001", "000002", "1", "45");
        Value result = this->fp.Racun(&owner, "001255000001", *vt::PaymentRecord(285, 300));
        EXPECT_EQ(vt::ParaPairs(result),
                  "IZN=28500;GOT=30000;CEK=0;KRE=0;RAC=0;UPL=30000;POV=1500;ZAVRSEN=.T.;");
        // Hleb gets the lower PLU although Mleko's line comes first.
        EXPECT_EQ(MirrorPlus(), "Hleb=" + first + " Mleko=" + second);
        auto header = this->sim.Device().Header();
        EXPECT_EQ(header[0],
                  "\xDD"
                  "edomir jovanovi\xFC");  // surname's case kept
        // The document number is printed grouped 3.3.6.
        EXPECT_EQ(header[1], "001.255.000001");
        const std::string j = Journal();
        // The name is padded to 30 (five letters plus 25 spaces), the quantity shown with three
        // decimals, and 2 x 120.00 = 240.00.
        EXPECT_NE(j.find("Mleko" + std::string(25, ' ') + " 2.000 x 120.00 = 240.00"),
                  std::string::npos)
            << j;
        EXPECT_NE(j.find("P 300.00\nUKUPNO 285.00\nPOVRACAJ 15.00\nKRAJ FISKALNOG ISECKA"),
                  std::string::npos)
            << j;
        this->Sent();
        // Mleko is sold again at 130.00. The driver changes the price of Mleko's existing PLU
        // (107:C) instead of programming a new article, then sells by that PLU.
        Line("001255000002", "000001", "1", "130");
        result = this->fp.Racun(&owner, "001255000002", *vt::PaymentRecord(130, 130));
        auto sent = this->Sent();
        EXPECT_EQ(this->Only(sent, "107"), "107:C" + second + ",130.00");
        EXPECT_EQ(this->Only(sent, "52"), "52:S" + second);
        EXPECT_EQ(this->Only(sent, "53"), "53:P130.00");
        EXPECT_EQ(vt::ParaPairs(result),
                  "IZN=13000;GOT=13000;CEK=0;KRE=0;RAC=0;UPL=13000;POV=0;ZAVRSEN=.T.;");
        EXPECT_EQ(this->boxes.Messages().size(), 0u);
    }
    // In a class template, unqualified calls don't look into the dependent base, so this forwarder
    // lets SellTwoReceipts call Line without this->.
    void Line(const std::string& dok, const std::string& sifra, const std::string& kol,
              const std::string& cena) {
        this->FiscalDbTest::Line(dok, sifra, kol, cena);
    }

    QWidget owner;
};

using GpGalebReceipt = Receipt<vt::GpGaleb>;
using Fp600Receipt = Receipt<vt::Fp600>;

// GpGaleb hands out new PLUs from 2, Fp600 from 1; the rest of the flow is shared.
TEST_F(GpGalebReceipt, NumberedFromTwoRepricedAndJournalled) { SellTwoReceipts("2", "3"); }
TEST_F(Fp600Receipt, NumberedFromOneRepricedAndJournalled) { SellTwoReceipts("1", "2"); }

TEST_F(GpGalebReceipt, PaymentsFittedToTheDevicesAmount) {
    // Cash over the amount within the change allowed.
    Line("001255000001", "000003", "1", "310");
    // 400.00 in cash for 310.00 leaves 90.00 change, within the limit.
    EXPECT_EQ(vt::ParaPairs(fp.Racun(&owner, "001255000001", *vt::PaymentRecord(310, 400))),
              "IZN=31000;GOT=40000;CEK=0;KRE=0;RAC=0;UPL=40000;POV=9000;ZAVRSEN=.T.;");

    // A card over it is refused by the check (no change on cards): the correction asks.
    Line("001255000002", "000003", "1", "310");
    vt::ModalScript script;
    // When the payment dialog shows, the script types 310 into the card field, leaves it with Tab,
    // and sends End to whichever widget then has focus.
    script.Do([&](QWidget* w) {
        auto* d = qobject_cast<vido::TNaplata*>(w);
        ASSERT_TRUE(d);
        d->EdtKre->setFocus();
        d->EdtKre->selectAll();
        for (char c : std::string("310")) platform::SendKey(d->EdtKre, c, true);
        platform::SendKey(d->EdtKre, platform::K_TAB);
        platform::SendKey(QApplication::focusWidget(), platform::K_END);
    });
    Value result = fp.Racun(&owner, "001255000002", *vt::PaymentRecord(310, 0, 400));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(vt::ParaPairs(result),
              "IZN=31000;GOT=0;CEK=0;KRE=31000;RAC=0;UPL=31000;POV=0;ZAVRSEN=.T.;");
    // Only the corrected 310.00 reaches the journal as a card line, and only once.
    EXPECT_EQ(Count("D 310.00"), 1);
    boxes.Clear();

    // A transfer of another amount: closed automatically as one cheque payment.
    Line("001255000003", "000003", "1", "310");
    // The lines' total, 310.00, replaces the record's 300.00 transfer (RAC=31000). POV is 300.00
    // less 310.00, giving -1000 para, and the journal shows one "C 310.00".
    result = fp.Racun(&owner, "001255000003", *vt::PaymentRecord(300, 0, 0, 300));
    EXPECT_EQ(vt::ParaPairs(result),
              "IZN=31000;GOT=0;CEK=0;KRE=0;RAC=31000;UPL=31000;POV=-1000;ZAVRSEN=.T.;");
    EXPECT_EQ(boxes.Messages().back().text, "Korektura placanja sa automatskim zatvaranjem.");
    EXPECT_EQ(Count("C 310.00"), 1);
    boxes.Clear();

    // A card the device refuses: the rest paid in cash, and the record says so.
    Line("001255000004", "000003", "1", "310");
    Sent();
    sim.Device().SetRefused(53, "D");
    result = fp.Racun(&owner, "001255000004", *vt::PaymentRecord(310, 0, 310));
    EXPECT_EQ(SentOf("53"), "53:D310.00 53:P310.00");
    EXPECT_EQ(vt::ParaPairs(result),
              "IZN=31000;GOT=31000;CEK=0;KRE=0;RAC=0;UPL=31000;POV=0;ZAVRSEN=.T.;");
    // The day's cash is the first receipt's 400.00 less 90.00 change, plus this 310.00: 31000 +
    // 31000 para.
    EXPECT_EQ(sim.Device().Day().cash, P(31000 + 31000));
}

TEST_F(Fp600Receipt, FaultsEndStoredOnceOrOpen) {
    // The close carried out but its answer lost: completed, printed once.
    Line("001255000001", "000002", "2", "45");
    // Even with the answer to 56 lost, the receipt is reported completed and the end marker
    // appears once.
    sim.SetFaults({.dropCommand = 56});
    Value result = fp.Racun(&owner, "001255000001", *vt::PaymentRecord(90, 100));
    EXPECT_EQ(vt::ParaPairs(result),
              "IZN=9000;GOT=10000;CEK=0;KRE=0;RAC=0;UPL=10000;POV=1000;ZAVRSEN=.T.;");
    EXPECT_EQ(Count("KRAJ FISKALNOG ISECKA"), 1);
    sim.SetFaults({});
    boxes.Clear();

    // The opening refused: nothing more is sent and the receipt is not completed.
    Line("001255000002", "000002", "1", "45");
    Sent();
    // Every 48 is refused, with no data given; none of 52, 53 or 56 follows the refused opening.
    sim.Device().SetRefused(48);
    result = fp.Racun(&owner, "001255000002", *vt::PaymentRecord(45, 45));
    sim.Device().SetRefused(0);
    auto sent = Sent();
    EXPECT_EQ(Only(sent, "52") + Only(sent, "53") + Only(sent, "56"), "");
    EXPECT_NE(vt::ParaPairs(result).find("ZAVRSEN=.F.;"), std::string::npos);
    boxes.Clear();

    // A device that falls silent during the lines: not completed, left open on the device.
    Line("001255000003", "000002", "1", "45");
    Line("001255000003", "000001", "1", "120");
    // Only 52 goes silent, after one answer, so the first line is answered and the second is not.
    sim.SetFaults({.silent = true, .onlyCommand = 52, .after = 1});
    result = fp.Racun(&owner, "001255000003", *vt::PaymentRecord(165, 165));
    EXPECT_NE(vt::ParaPairs(result).find("ZAVRSEN=.F.;"), std::string::npos);
    sim.SetFaults({});
    // The single end marker is still the first receipt's; the silent receipt printed none.
    EXPECT_EQ(Count("KRAJ FISKALNOG ISECKA"), 1);
}

TEST_F(GpGalebReceipt, RestOpenInfoAndText) {
    // 10.00 x 2.5 = 25.00, which RacunInfo reports as due while the receipt is open.
    sim.Device().AddArticle(5, "\xC0", P(1000), "Test");
    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(5, 2.5));
    auto [open, due] = fp.RacunInfo();
    EXPECT_TRUE(open);
    EXPECT_EQ(due, P(2500));
    Sent();
    EXPECT_TRUE(fp.RacunPlati(due));
    auto sent = this->Sent();
    EXPECT_EQ(Only(sent, "53") + " " + Only(sent, "56"), "53:P25.00 56:");
    EXPECT_FALSE(sim.Device().ReceiptOpen());
    EXPECT_FALSE(fp.RacunPlati(Money()));  // only the close, refused: nothing open
    EXPECT_EQ(this->Sent(), std::vector<std::string>{"56:"});
    // A negative amount is still sent as a cash payment, -1.50, and the call fails.
    EXPECT_FALSE(fp.RacunPlati(P(-150)));
    EXPECT_EQ(SentOf("53"), "53:P-1.50");
    boxes.Clear();

    // An empty list sends nothing. Otherwise 38: opens and 39: ends the block around one 42 per
    // line, and the refused "Dva" does not stop the lines after it.
    fp.Tekst({});
    EXPECT_TRUE(this->Sent().empty());
    sim.Device().SetRefused(42, "Dva");
    fp.Tekst({"Jedan", "Dva", "Čaša"});
    EXPECT_EQ(this->Sent(), (std::vector<std::string>{"38:", "42:Jedan", "42:Dva",
                                                      "42:\xDD"
                                                      "a\xFE"
                                                      "a",
                                                      "39:"}));
    boxes.Clear();
}

// Unlike GpGaleb, Fp600 sends a cash payment even of 0.00 before the close; with no receipt open,
// both calls fail.
TEST_F(Fp600Receipt, RestAlwaysPaysThenCloses) {
    EXPECT_FALSE(fp.RacunPlati(Money()));
    EXPECT_EQ(this->Sent(), (std::vector<std::string>{"53:P0.00", "56:"}));
    EXPECT_FALSE(fp.RacunPlati(P(-2050)));
    EXPECT_EQ(this->Sent(), (std::vector<std::string>{"53:P-20.50", "56:"}));
    boxes.Clear();
}

}  // namespace
