// The PosNet fiscal receipt over the simulated device and the real database: the mirror
// kept in the database alone, the header, the split quantities, the payment taken from the
// device's total and corrected, the open-receipt state and its close, the non-fiscal text,
// and a receipt never reported otherwise than it ended on the device.
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/keys.h"
#include "runtime/money.h"
#include "runtime/text.h"
#include "tests/vido/fiscal/heldbeginning.h"
#include "tests/vido/fiscal/posnet/posnet_db_fixture.h"
#include "tests/vido/fiscal/receipt_helpers.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/tprogbar.h"
#include "vido/fiscal/fppaidincash.h"
#include "vido/fiscal/fpreceiptstops.h"
#include "vido/fiscal/posnet/posnetformat.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/paymentdialog.h"

namespace {

using rt::Money;
using rt::Value;

constexpr const char* kDok = "001255000123";

using vt::ParaPairs;
using vt::PaymentRecord;
using vt::PosNetFaults;

class PosNetRacun : public PosNetDbTest {
protected:
    void SetUp() override {
        PosNetDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SysUsr->SetNoIVar("Ime", " Petar ");
        SysUsr->SetNoIVar("Prezime", "Petrović ");
        vido::SetPaymentDialog(vido::TNaplata::Run);
        Article("000001", "Mleko", 1, "120");
        Article("000002", "Hleb", 4, "45");
        Article("000003", "Jaja", 2, "310");
        owner.resize(400, 300);
        owner.show();
    }

    std::string Journal() {
        std::string out;
        for (const auto& l : model.Fiscal().Journal()) out += l + "\n";
        return out;
    }
    // The requests of one command since the last Sent(), joined by " ".
    static std::string Only(const std::vector<std::string>& sent, const std::string& command) {
        std::string out;
        for (const std::string& r : sent)
            if (r.rfind(command, 0) == 0) out += (out.empty() ? "" : " ") + r;
        return out;
    }
    static std::string LineOf(const std::string& name, const char* rest) {
        return "*l|" + rt::PadR(name, 30) + "*|" + rest;
    }

    // Mleko, Hleb and Jaja (520.00) on kDok; the device hears no third line, so its receipt
    // stays open holding the first two; then it hears again.
    void StoppedAtLineThree() {
        Line(kDok, "000001", "1", "120");
        Line(kDok, "000002", "2", "45");
        Line(kDok, "000003", "1", "310");
        sim.SetFaults({.silentFrom = "*l", .strikeAfter = 2});
        // The receipt asks nothing on the way: its stop tells the cashier.
        fp.Racun(&owner, kDok, *vt::PaymentRecord(520, 600));
        sim.SetFaults({});
    }

    QWidget owner;
};

TEST_F(PosNetRacun, NewArticlesAreNumberedInTheDatabaseAndSoldByName) {
    Line(kDok, "000001", "2", "120");
    Line(kDok, "000002", "1", "45");
    Sent();
    Value result = fp.Racun(&owner, kDok, *PaymentRecord(285, 300));
    EXPECT_EQ(ParaPairs(result),
              "IZN=28500;GOT=30000;CEK=0;KRE=0;RAC=0;UPL=30000;POV=1500;ZAVRSEN=.T.;");
    // Numbers of the program's own, consecutive from 1; the price written, stt left alone.
    auto mirror = Mirror();
    ASSERT_EQ(mirror.size(), 2u);
    EXPECT_EQ(std::vector<std::string>({mirror[0][3], mirror[1][3]}) ==
                      std::vector<std::string>({"1", "2"}) ||
                  std::vector<std::string>({mirror[0][3], mirror[1][3]}) ==
                      std::vector<std::string>({"2", "1"}),
              true);
    EXPECT_EQ(mirror[0],
              (std::vector<std::string>{"Hleb", "000002", "-", mirror[0][3], "45.00", "false"}));
    EXPECT_EQ(mirror[1],
              (std::vector<std::string>{"Mleko", "000001", "2", mirror[1][3], "120.00", "false"}));
    const auto sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].substr(0, 3), "#i|") << "nothing for the articles before the header";
    EXPECT_EQ(model.Header(), (std::vector<std::string>{"Petar Petrovic", "001.255.000123"}));
    EXPECT_EQ(Only(sent, "*l"),
              LineOf("Mleko", "12000@|2000@|2^|0^") + " " + LineOf("Hleb", "4500@|1000@|0^|0^"));
    EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
              (std::vector<std::string>{"*u", "*e|30000@|0@|0@", "*i"}));
    const std::string j = Journal();
    EXPECT_NE(j.find("FISKALNI ISECAK\nPetar Petrovic\n001.255.000123\n"
                     "Mleko 2.000 x 120.00 = 240.00 2\nHleb 1.000 x 45.00 = 45.00 0\n"
                     "GOTOVINA 300.00\nUKUPNO 285.00\nPOVRACAJ 15.00\nKRAJ FISKALNOG ISECKA\n"),
              std::string::npos)
        << j;
    EXPECT_EQ(boxes.Messages().size(), 0u);

    // The highest number + 1 also past a gap.
    Exec("update fp_artikli set plu=7 where trim(naziv)='Hleb'");
    Line("001255000124", "000003", "1", "310");
    fp.Racun(&owner, "001255000124", *PaymentRecord(310, 310));
    EXPECT_EQ(Mirror()[1],
              (std::vector<std::string>{"Jaja", "000003", "3", "8", "310.00", "false"}));
}

TEST_F(PosNetRacun, MirrorAtTheLinePricesIsLeftAloneAndANewPriceGoesOnlyWithTheLine) {
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena) values "
        "('Mleko', '000001', 'KOM', 2, 4, 120), ('Hleb', '000002', 'KOM', 0, 5, 45)");
    const std::string before =
        Scalar("select string_agg(oid::text || xmin::text, ',' order by oid) from fp_artikli");
    vido::TFpProdaja fresh;
    fresh.Create();
    const std::string untouched = vt::BarText(fresh.PBarArt) + " " + vt::BarText(fresh.PBarCene);
    std::vector<std::string> bars;
    fp.SetRx = [&bars](bool on) {
        if (on) bars.push_back(vt::Bars());
    };

    Line(kDok, "000001", "1", "120");
    Line(kDok, "000002", "2", "45");
    EXPECT_EQ(ParaPairs(fp.Racun(&owner, kDok, *PaymentRecord(210, 210))).substr(0, 10),
              "IZN=21000;");
    EXPECT_EQ(Scalar("select string_agg(oid::text || xmin::text, ',' order by oid) from "
                     "fp_artikli"),
              before);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars[0].substr(0, untouched.size()), untouched) << bars[0];
    EXPECT_EQ(bars.back(), "none");

    // Mleko dearer: the mirror takes the line price; the device hears it with the line.
    Line("001255000124", "000001", "1", "130");
    Sent();
    fp.Racun(&owner, "001255000124", *PaymentRecord(130, 130));
    const auto sent = Sent();
    EXPECT_EQ(Mirror()[1][4], "130.00");
    EXPECT_EQ(Only(sent, "#r"), "");
    EXPECT_EQ(Only(sent, "*l"), LineOf("Mleko", "13000@|1000@|2^|0^"));
}

TEST_F(PosNetRacun, QuantitiesAboveTenGoAsWholeUnitsAndThousandths) {
    struct Case {
        const char* kol;
        std::vector<double> parts;
        std::string sent;  // quantities of the "*l" requests
    } cases[] = {
        {"1", {1}, "1000"},
        {"0.5", {0.5}, "500"},
        {"10", {10}, "10000"},
        {"10.001", {10, 0.001}, "10000 1"},
        {"12.5", {12, 0.5}, "12000 500"},
        {"15", {15}, "15000"},
        {"-3", {-3}, "-3000"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kol);
        EXPECT_EQ(vido::posnet::SplitQuantity(std::stod(c.kol)), c.parts);
        // Jaja first, so the receipt's total stays above 0.
        const std::string dok = "0012550002" + std::to_string(10 + n++);
        Line(dok, "000003", "1", "310");
        Line(dok, "000002", c.kol, "45");
        const std::size_t from = sim.Link().Parsed().size();
        const double amount = 310 + std::stod(c.kol) * 45;
        EXPECT_NE(
            ParaPairs(fp.Racun(&owner, dok, *PaymentRecord(amount, amount))).find("ZAVRSEN=.T."),
            std::string::npos);
        const auto parsed = sim.Link().Parsed();
        std::string quantities;
        for (std::size_t i = from; i < parsed.size(); ++i)
            if (parsed[i].command == "*l" && parsed[i].params[0].text.rfind("Hleb", 0) == 0)
                quantities += (quantities.empty() ? "" : " ") + parsed[i].params[2].text;
        EXPECT_EQ(quantities, c.sent);
    }
}

TEST_F(PosNetRacun, CashShortOfTheDeviceTotalIsCorrectedInTheDialog) {
    // Mleko on two lines at two prices: both sold at the one the mirror takes, 130.
    Exec(
        "insert into fp_artikli (naziv, sifra, tarifa, plu, cena) values "
        "('Mleko', '000001', 2, 4, 120)");
    Line(kDok, "000001", "1", "120");
    Line(kDok, "000001", "1", "130");
    std::string title;
    script
        .Key(Qt::Key_Escape)  // only opens it again
        .Do([&](QWidget* w) {
            auto* d = qobject_cast<vido::TNaplata*>(w);
            ASSERT_TRUE(d);
            title = w->windowTitle().toStdString();
            d->EdtGot->setFocus();
            d->EdtGot->selectAll();
            for (char c : std::string("300")) platform::SendKey(d->EdtGot, c, true);
            platform::SendKey(d->EdtGot, platform::K_TAB);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
    Value result = fp.Racun(&owner, kDok, *PaymentRecord(250, 250));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(title, "Korektura placanja");
    // Both lines at the one price the mirror holds: 260 on the device.
    EXPECT_EQ(ParaPairs(result),
              "IZN=26000;GOT=30000;CEK=0;KRE=0;RAC=0;UPL=30000;POV=4000;ZAVRSEN=.T.;");
    ASSERT_GE(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text.rfind("Nekorektno zadata placanja !", 0), 0u);
    EXPECT_NE(Journal().find("GOTOVINA 300.00\nUKUPNO 260.00"), std::string::npos);
}

TEST_F(PosNetRacun, TransferAtAnotherAmountIsMadeTheDeviceTotal) {
    Line(kDok, "000003", "1", "310");
    Sent();
    Value result = fp.Racun(&owner, kDok, *PaymentRecord(300, 0, 0, 300));
    EXPECT_EQ(ParaPairs(result),
              "IZN=31000;GOT=0;CEK=0;KRE=0;RAC=31000;UPL=31000;POV=-1000;ZAVRSEN=.T.;");
    ASSERT_GE(boxes.Messages().size(), 2u);
    EXPECT_EQ(boxes.Messages().back().text, "Korektura placanja sa automatskim zatvaranjem.");
    EXPECT_EQ(boxes.Messages().back().title, "Paznja");
    EXPECT_EQ(Only(Sent(), "*e"), "*e|0@|31000@|0@");
    EXPECT_NE(Journal().find("CEK 310.00\nUKUPNO 310.00"), std::string::npos);
}

TEST_F(PosNetRacun, ReceiptTheEndCommandLeftOpenIsClosedAndTheRestShownAsCash) {
    // The device refuses the end command and keeps the receipt open: RacunPlati pays it
    // in cash, and the record says so.
    Line(kDok, "000003", "1", "310");
    sim.Device().On("*e", [this](const vido::posnet::Params& p) {
        const bool amounts = p.size() == 3 && (p[0].text + p[1].text + p[2].text) != "000";
        if (amounts) return vt::PosNetAnswer::Ack(59);
        model.Fiscal().PayRestAndClose();
        return vt::PosNetAnswer::Ack(0);
    });
    Sent();
    boxes.Clear();
    Value result = fp.Racun(&owner, kDok, *PaymentRecord(310, 0, 310));
    EXPECT_EQ(Only(Sent(), "*e"), "*e|0@|0@|31000@ *e|0@|0@|0@");
    EXPECT_EQ(ParaPairs(result),
              "IZN=31000;GOT=31000;CEK=0;KRE=0;RAC=0;UPL=31000;POV=0;ZAVRSEN=.T.;");
    EXPECT_FALSE(model.Fiscal().ReceiptOpen());
    EXPECT_NE(Journal().find("GOTOVINA 310.00\nUKUPNO 310.00"), std::string::npos);
    // After the device's own refusal the cashier reads what became of the card: cash.
    const auto& shown = boxes.Messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Paznja");
    EXPECT_EQ(shown[1].text,
              "Fiskalni uredjaj nije prihvatio placanje (kartica 310.00); racun je zavrsen "
              "placanjem u gotovini.\r\nNaplatite od kupca ukupno 310.00 u gotovini. Ako je "
              "kartica vec zaduzena na terminalu, ponistite to zaduzenje.");
    EXPECT_EQ(shown[1].text,
              vido::FpPaidInCashText({{vido::FpPaidPart::Card, Money::FromPara(31000)}},
                                     Money::FromPara(31000)));
}

TEST_F(PosNetRacun, OpenReceiptStateAndItsClose) {
    struct Case {
        const char* name;
        vt::PosNetAnswer answer;
        bool open;
        long long para;
        std::string sent;
    } cases[] = {
        {"none", vt::PosNetAnswer::Data({{"0", "^"}, {"0", "^"}, {"0", "@"}}), false, 0, "*i"},
        {"open", vt::PosNetAnswer::Data({{"1", "^"}, {"0", "^"}, {"1234", "@"}}), true, 1234, "*i"},
        {"amount 0", vt::PosNetAnswer::Data({{"1", "^"}, {"0", "^"}, {"0", "@"}}), false, 0,
         "*i *x"},
        {"acknowledged", vt::PosNetAnswer::Ack(0), false, 0, "*i"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Device().On("*i", [a = c.answer](const vido::posnet::Params&) { return a; });
        Sent();
        EXPECT_EQ(fp.RacunInfo(), std::make_pair(c.open, Money::FromPara(c.para)));
        auto sent = Sent();
        std::string joined;
        for (const auto& s : sent) joined += (joined.empty() ? "" : " ") + s;
        EXPECT_EQ(joined, c.sent);
    }
    fp.RacunPlati(Money());
    fp.RacunPlati(Money::FromPara(1234));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"*x", "*e|0@|0@|0@"}));
}

TEST_F(PosNetRacun, TextLinesInTheDevicesLetters) {
    Sent();
    fp.Tekst();
    fp.Tekst({});
    EXPECT_TRUE(Sent().empty());
    fp.Tekst({"Povrat robe", "Čaša", "Hvala"});
    EXPECT_EQ(Sent(), (std::vector<std::string>{"#l|0^|Povrat robe*", "#l|0^|Casa*", "#l|0^|Hvala*",
                                                "#e"}));
    fp.CpCyr = true;
    fp.Tekst({"Čaša"});
    auto parsed = sim.Link().Parsed();
    ASSERT_GE(parsed.size(), 2u);
    EXPECT_EQ(parsed[parsed.size() - 2].params[1].text,
              fp.FormatTxt("Čaša", "CP_852", "CP_FPR_CYR", "*"));
    EXPECT_EQ(parsed[parsed.size() - 2].params[1].text, "\xD7\xE0\xF8\xE0");
}

TEST_F(PosNetRacun, DeviceFaultsNeverReportAReceiptOtherwiseThanItEnded) {
    // The end command's reply lost, the receipt closed: completed, printed once.
    Line(kDok, "000002", "2", "45");
    sim.SetFaults({.dropReplyOf = "*e"});
    Value result = fp.Racun(&owner, kDok, *PaymentRecord(90, 100));
    EXPECT_EQ(ParaPairs(result),
              "IZN=9000;GOT=10000;CEK=0;KRE=0;RAC=0;UPL=10000;POV=1000;ZAVRSEN=.T.;");
    EXPECT_EQ(model.Fiscal().ReceiptsClosed(), 1);
    EXPECT_EQ(model.Fiscal().Day().receipts, 1);

    // Silent after the lines, at the total: not completed, no payment sent; one state query
    // of seconds, nothing asked.
    sim.SetFaults({.silentFrom = "*u"});
    Line("001255000124", "000002", "1", "45");
    Sent();
    result = fp.Racun(&owner, "001255000124", *PaymentRecord(45, 45));
    EXPECT_NE(
        ParaPairs(result).find(std::string("ZAVRSEN=.F.;PREKID=") + vido::fpstop::kNoAnswerUnpaid),
        std::string::npos)
        << ParaPairs(result);
    auto silent = Sent();
    EXPECT_EQ(Only(silent, "*i"), "*i");
    EXPECT_EQ(Only(silent, "*e"), "") << "no payment to a silent device";
    EXPECT_TRUE(model.Fiscal().ReceiptOpen());
    model.Fiscal().Cancel();

    // "*t" refused with no receipt open: the state asked, nothing else sent.
    sim.SetFaults({});
    model.Refuse("*t", 1);
    Line("001255000125", "000002", "1", "45");
    Sent();
    result = fp.Racun(&owner, "001255000125", *PaymentRecord(45, 45));
    auto sent = Sent();
    EXPECT_EQ(std::vector<std::string>(sent.end() - 4, sent.end()),
              (std::vector<std::string>{"<16>", "*w", "*t", "*i"}));
    EXPECT_EQ(Only(sent, "*l") + Only(sent, "*e"), "");
    EXPECT_NE(ParaPairs(result).find("ZAVRSEN=.F.;PREKID=Fiskalni uredjaj nije otvorio racun."),
              std::string::npos);
    EXPECT_EQ(model.Fiscal().ReceiptsClosed(), 1);
}

TEST_F(PosNetRacun, LineReplyCutMidFrameIsSilenceNotARefusal) {
    // Half of the line's reply, then nothing: the device went silent, it refused nothing.
    Line(kDok, "000002", "1", "45");
    sim.SetFaults({.cutReplyOf = "*l"});
    boxes.Clear();
    const Value result = fp.Racun(&owner, kDok, *PaymentRecord(45, 45));
    // No payment went: the receipt was not finished. The stop is the one box.
    EXPECT_EQ(vido::FpStoppedText(result), vido::fpstop::kNoAnswerUnpaid) << ParaPairs(result);
    EXPECT_EQ(boxes.Take(), "");
    EXPECT_TRUE(model.Fiscal().ReceiptOpen());
    model.Fiscal().Cancel();
}

// The sale lines of the device's last closed receipt, as its journal prints them.
std::vector<std::string> ClosedLines(vt::PosNetModel& model) {
    const int last = model.Fiscal().ReceiptsClosed() - 1;
    std::vector<std::string> lines;
    for (const std::string& l : model.Fiscal().Receipt(last))
        if (l.find(" x ") != std::string::npos) lines.push_back(l);
    return lines;
}

const std::vector<std::string> kThreeLines = {"Mleko 1.000 x 120.00 = 120.00 2",
                                              "Hleb 2.000 x 45.00 = 90.00 0",
                                              "Jaja 1.000 x 310.00 = 310.00 3"};

TEST_F(PosNetRacun, TheSalesOwnHeldReceiptGoesOnAfterTheLinesTheDeviceTook) {
    struct Case {
        const char* name;
        PosNetFaults faults;
        bool firstEnds;  // the first closing completes
    } cases[] = {
        {"silent from line 3, closed again", {.silentFrom = "*l", .strikeAfter = 2}, false},
        {"line 2 taken, its answer lost", {.dropReplyOf = "*l", .strikeAfter = 1}, false},
        {"line 2's answer cut off", {.cutReplyOf = "*l", .strikeAfter = 1}, false},
    };
    // A void the text does not allow would show as a refusal.
    model.Refuse("*x", 1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0012550003" + std::to_string(10 + n++);
        Line(dok, "000001", "1", "120");
        Line(dok, "000002", "2", "45");
        Line(dok, "000003", "1", "310");
        const int closed = model.Fiscal().ReceiptsClosed();
        sim.SetFaults(c.faults);
        Sent();
        Value result = fp.Racun(&owner, dok, *PaymentRecord(520, 600));
        EXPECT_EQ(ParaPairs(result).find("ZAVRSEN=.T.") != std::string::npos, c.firstEnds)
            << ParaPairs(result);
        sim.SetFaults({});
        if (!c.firstEnds) {
            EXPECT_TRUE(model.Fiscal().ReceiptOpen());
            EXPECT_EQ(model.Fiscal().Lines().size(), 2u);
            result = fp.Racun(&owner, dok, *PaymentRecord(520, 600));
        }
        EXPECT_EQ(ParaPairs(result),
                  "IZN=52000;GOT=60000;CEK=0;KRE=0;RAC=0;UPL=60000;POV=8000;ZAVRSEN=.T.;");
        const auto sent = Sent();
        EXPECT_EQ(Only(sent, "*x"), "");
        EXPECT_EQ(Only(sent, "*t"), "*t") << "one receipt opened";
        EXPECT_EQ(model.Fiscal().ReceiptsClosed(), closed + 1);
        EXPECT_EQ(ClosedLines(model), kThreeLines) << "each line printed once";
        EXPECT_FALSE(model.Fiscal().ReceiptOpen());
        EXPECT_EQ(boxes.Take().find("Paznja | Komanda    :*x"), std::string::npos);
    }
}

// A receipt held open with lines 1-2 of three, its note lagging the device: the device's
// amount picks the one beginning of the commands the note recorded as sent, and the sale goes
// on with line 3 alone; an amount no beginning comes to gets nothing onto the receipt.
TEST_F(PosNetRacun, TheDevicesAmountPicksTheBeginningOfTheSentLines) {
    int n = 0;
    for (const vt::HeldBeginningCase& c : vt::HeldBeginningCases()) {
        SCOPED_TRACE(c.name);
        const std::string dok = "0012550004" + std::to_string(10 + n++);
        for (const vt::HeldSaleLine& l : vt::kHeldSale) Line(dok, l.sifra, l.kol, l.cena);
        const int closed = model.Fiscal().ReceiptsClosed();
        sim.SetFaults({.silentFrom = "*l", .strikeAfter = 2});
        fp.Racun(&owner, dok, *PaymentRecord(520, 600));
        sim.SetFaults({});
        ASSERT_TRUE(model.Fiscal().ReceiptOpen());
        ASSERT_EQ(model.Fiscal().Lines().size(), 2u);
        Exec(vt::HeldBeginningSql(dok, c));
        EXPECT_EQ(fp.ResumeReceipt(dok), c.resumed);
        Sent();

        const Value result = fp.Racun(&owner, dok, *PaymentRecord(520, 600));
        const auto sent = Sent();
        if (!c.resumed) {
            EXPECT_NE(ParaPairs(result).find("PREKID=Fiskalni uredjaj drzi otvoren racun ove "
                                             "prodaje sa drugim stavkama"),
                      std::string::npos)
                << ParaPairs(result);
            EXPECT_EQ(Only(sent, "*l") + Only(sent, "*e"), "") << "nothing onto it";
            model.Fiscal().Cancel();
            continue;
        }
        EXPECT_EQ(ParaPairs(result),
                  "IZN=52000;GOT=60000;CEK=0;KRE=0;RAC=0;UPL=60000;POV=8000;ZAVRSEN=.T.;");
        EXPECT_EQ(Only(sent, "*l"), LineOf("Jaja", "31000@|1000@|3^|0^")) << "line 3 alone";
        EXPECT_EQ(Only(sent, "*t"), "") << "no second receipt";
        EXPECT_EQ(model.Fiscal().ReceiptsClosed(), closed + 1);
        EXPECT_EQ(ClosedLines(model), kThreeLines);
    }
}

TEST_F(PosNetRacun, LinesChangedOnScreenAreNotSoldOntoTheHeldReceipt) {
    // Mleko and Hleb taken; the cashier then rings Sok at Mleko's amount in their place.
    Article("000004", "Sok", 1, "120");
    model.Refuse("*x", 1);
    StoppedAtLineThree();
    Exec("delete from " + Year() + ".vido_stav where dokid='" + std::string(kDok) + "'");
    Line(kDok, "000004", "1", "120");
    Line(kDok, "000002", "2", "45");
    Line(kDok, "000003", "1", "310");
    Sent();
    const Value result = fp.Racun(&owner, kDok, *PaymentRecord(520, 600));
    EXPECT_NE(ParaPairs(result).find("ZAVRSEN=.F.;PREKID=Fiskalni uredjaj drzi otvoren racun ove "
                                     "prodaje sa drugim stavkama"),
              std::string::npos)
        << ParaPairs(result);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"*i"})) << "nothing sold, nothing voided";
    EXPECT_TRUE(model.Fiscal().ReceiptOpen());
    EXPECT_EQ(model.Fiscal().Lines().size(), 2u);
    model.Fiscal().Cancel();
}

TEST_F(PosNetRacun, ANewStartTakesOnTheSalesReceiptWhenItHoldsItsRecordedLines) {
    // The sale's note, as the sale window writes it before the receipt.
    vido::PendingReceipt note;
    note.kid = "001";
    note.dokid = kDok;
    note.tip = "S";
    ASSERT_TRUE(vido::SavePending(note));
    StoppedAtLineThree();
    fp.Close();
    const auto acked = vido::NotedAcked(kDok);
    ASSERT_EQ(acked.size(), 2u) << "each line the device acknowledged is recorded";
    EXPECT_EQ(acked[1].Amount(), Money::FromPara(9000));
    EXPECT_EQ(acked[1].line, 1u);

    // The program started again: a new driver finds the receipt open on the device.
    vt::PosNet again;
    again.Init({{}, {}, vt::kPosNetPort, {}, {}});
    again.Create();
    again.SetClock([this] { return fakeNow += step; });
    ASSERT_TRUE(again.Open());
    EXPECT_FALSE(again.ResumeReceipt("001255000999")) << "another sale's lines";
    // Lines changed on screen: Hleb at another quantity and price, the same amount.
    Exec("update " + Year() + ".vido_stav set kol=1, cena=90 where sifra='000002'");
    EXPECT_FALSE(again.ResumeReceipt(kDok)) << "not the lines recorded";
    Exec("update " + Year() + ".vido_stav set kol=2, cena=45 where sifra='000002'");
    // The device holds more than was acknowledged: its answer to a line was lost. The line
    // was noted as sent before it went, so the amount is that of a sent beginning.
    Exec("delete from vido_fiskal_ack where red=1");
    EXPECT_TRUE(again.ResumeReceipt(kDok)) << "the sent line's answer lost";
    // A line the note does not hold is not the sale's.
    Exec("delete from vido_fiskal_sent where red=1");
    EXPECT_FALSE(again.ResumeReceipt(kDok)) << "the amount is not that of the noted lines";
    ASSERT_TRUE(vido::NoteSent(kDok, 1, acked[1]));
    ASSERT_TRUE(vido::NoteAcked(kDok, 1, acked[1]));
    ASSERT_TRUE(again.ResumeReceipt(kDok));
    Sent();
    const Value result = again.Racun(&owner, kDok, *PaymentRecord(520, 600));
    EXPECT_EQ(ParaPairs(result),
              "IZN=52000;GOT=60000;CEK=0;KRE=0;RAC=0;UPL=60000;POV=8000;ZAVRSEN=.T.;");
    const auto sent = Sent();
    EXPECT_EQ(Only(sent, "*l"), LineOf("Jaja", "31000@|1000@|3^|0^"));
    EXPECT_EQ(Only(sent, "*t") + Only(sent, "*x"), "");
    EXPECT_EQ(ClosedLines(model), kThreeLines);
    again.Close();
}

TEST_F(PosNetRacun, LineWithoutItsArticleStopsBeforeTheReceiptOpens) {
    Line(kDok, "000002", "1", "45");
    Line(kDok, "999999", "1", "10");  // no such article
    Sent();
    Value result = fp.Racun(&owner, kDok, *PaymentRecord(55, 55));
    EXPECT_TRUE(Sent().empty());
    EXPECT_NE(ParaPairs(result).find("ZAVRSEN=.F.;PREKID=Artikal 999999"), std::string::npos)
        << ParaPairs(result);
    EXPECT_FALSE(model.Fiscal().ReceiptOpen());
}

}  // namespace
