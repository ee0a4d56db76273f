// The request-file driver where it meets the database: the fiscal receipt's request file,
// the resend question, the mirror's numbering, deleting the device's articles, the model
// row of the settings dialog, the start-up routine against the simulated program, and the
// driver's waits on the program as every wait on a device goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTime>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "platform/gui/keys.h"
#include "runtime/codepage.h"
#include "tests/support/fakeclock.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/support/waitshown.h"
#include "tests/support/waitwatch.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/link/link_fixture.h"
#include "tests/vido/fiscal/salenote.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/data/clock.h"
#include "vido/fiscal/fprequestnote.h"
#include "vido/fiscal/link/linkdrivers.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/devicewait.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/timeofday.h"

namespace {

using rt::Value;

const std::string kDok = "001255000123";
const char* kQuestion = "Otkloniti gresku i ponoviti slanje racuna ?";
const char* kWaitQuestion = "Sacekati jos na odgovor programa uredjaja ?";
// The sale's stop after "Ne" to waiting on: it stays open, and End settles it once the
// program answers.
const char* kGivenUp =
    "Program uredjaja nije odgovorio: nije poznato da li je racun odstampan.\r\nRacun je "
    "ostao otvoren. Kada program uredjaja odgovori, pritisnite End: odstampan racun se "
    "upisuje, a neodstampan se salje ponovo.";

// The program answers only after ms.
// Well past the driver's limit on the fake clock, also on a busy machine.
constexpr int kLateMs = 5000;

vt::LinkFault Late(int ms) {
    vt::LinkFault f;
    f.delayMs = ms;
    return f;
}

class LinkDb : public FiscalDbTest, public vt::LinkFixture {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sim.IsValid());
        SysApp->SetNoIVar("Path", work.path().toStdString());
        SysUsr->SetNoIVar("Ime", " ČEDOMIR ");
        SysUsr->SetNoIVar("Prezime", "Jovanović  ");
        Start(fp);
        Article("000001", "Mleko", 1, "120");
        owner.resize(400, 300);
        owner.show();
    }

    // Cash 500, cheque 0, transfer 100, card 0.
    static std::shared_ptr<vido::TType> Pay() {
        auto pay = vido::TType::New();
        pay->SetNoIVar("Izn", Value::Num(460, 2));
        pay->SetNoIVar("Got", Value::Num(500, 2));
        pay->SetNoIVar("Cek", Value::Num(0, 2));
        pay->SetNoIVar("Kre", Value::Num(0, 2));
        pay->SetNoIVar("Rac", Value::Num(100, 2));
        pay->SetNoIVar("Upl", Value::Num(600, 2));
        pay->SetNoIVar("Pov", Value::Num(140, 2));
        return pay;
    }
    // The returned pairs as "NAME=value;".
    static std::string Pairs(const Value& pairs) {
        std::string s;
        for (std::size_t i = 1; i <= pairs.Size(); ++i)
            s += pairs[i][1].Text() + "=" + pairs[i][2].ToText() + ";";
        return s;
    }
    // Racun for dok on the owner, its note written first as the sale window does.
    Value Racun(const std::string& dok, vido::TType& pay) {
        vt::NoteSale(dok, fp.ReceiptMark(dok));
        return fp.Racun(&owner, dok, pay);
    }
    void ThreeLines() {
        for (int i = 0; i < 3; ++i) Line(kDok, "000001", "1", "120");
    }
    std::vector<std::string> ReceiptRequests() {
        std::vector<std::string> names;
        for (const auto& r : sim.Requests())
            if (r.name[1] == 'F') names.push_back(r.name);
        return names;
    }

    vt::ExposedLink fp;
    QWidget owner;
};

const char* kPaid = "IZN=460.00;GOT=500.00;CEK=0.00;KRE=0.00;RAC=100.00;UPL=600.00;POV=140.00;";

TEST_F(LinkDb, TheReceiptRequestByteForByte) {
    ThreeLines();
    auto pay = Pay();
    const Value result = Racun(kDok, *pay);
    EXPECT_EQ(Pairs(result), std::string(kPaid) + "ZAVRSEN=.T.;");
    const vt::LinkDevice::Request r = Last();
    EXPECT_EQ(r.name, "PF000123.DAT");
    EXPECT_EQ(r.content, rt::Utf8ToCp852("INF;ČEDOMIR Jovanović;001.255.000123\r\n"
                                         "PRO;000001;Mleko;2;1.000;120.00\r\n"
                                         "PRO;000001;Mleko;2;1.000;120.00\r\n"
                                         "PRO;000001;Mleko;2;1.000;120.00\r\n"
                                         "UPL;500.00;100.00;0.00"));
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    EXPECT_EQ(sim.Model().Lines().size(), 0u);
    // One article on three lines: one number on an empty mirror, stt as it was.
    EXPECT_EQ(
        Mirror(),
        (std::vector<std::vector<std::string>>{{"Mleko", "000001", "2", "1", "120.00", "false"}}));
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Staged(), 0);
    EXPECT_EQ(Answers(), 0);
    // The progress window is gone before the request goes out.
    const auto windows = QApplication::topLevelWidgets();
    EXPECT_EQ(
        std::count_if(windows.begin(), windows.end(),
                      [](QWidget* w) { return w->isVisible() && w->windowTitle() == "Prodaja"; }),
        0);
}

TEST_F(LinkDb, ARefusedReceiptIsAskedAboutAndSentAgainUnderItsName) {
    ThreeLines();
    struct Case {
        const char* answer;
        const char* shown;
        bool resend;  // "Da" or the box closed
        bool closeBox;
    } cases[] = {
        {"x;F;Nema papira;Zamenite rolnu", "Nema papira\nZamenite rolnu", true, false},
        {"x;F;Nema papira", "Nema papira", true, true},
        {"x;F;Nema papira;Zamenite;rolnu", "Nema papira", false, false},
        {"x;T\r\n", "", false, false},
    };
    int receipts = 0;
    for (const auto& c : cases) {
        sim.Script({c.answer});
        const std::size_t before = ReceiptRequests().size();
        vt::ModalScript script;
        if (c.closeBox) script.Close();
        else script.Press(c.resend ? "Da" : "Ne");
        auto pay = Pay();
        const Value result = Racun(kDok, *pay);
        ASSERT_EQ(script.Shown().size(), 1u) << c.answer;
        EXPECT_EQ(script.Shown()[0].title, "Paznja") << c.answer;
        EXPECT_EQ(script.Shown()[0].text.toStdString(), std::string(c.shown) + "\r\n\n" + kQuestion)
            << c.answer;
        EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Da", "Ne"})) << c.answer;
        const auto names = ReceiptRequests();
        ASSERT_EQ(names.size(), before + (c.resend ? 2 : 1)) << c.answer;
        EXPECT_EQ(names.back(), "PF000123.DAT") << c.answer;
        receipts += c.resend ? 1 : 0;
        EXPECT_EQ(sim.Model().ReceiptsClosed(), receipts) << c.answer;
        // The pairs go back as they came; only a confirmed receipt is completed.
        EXPECT_EQ(Pairs(result).substr(0, std::string(kPaid).size()), kPaid) << c.answer;
        EXPECT_EQ(vido::FpStoppedText(result), c.resend ? "" : c.shown) << c.answer;
        EXPECT_NE(Pairs(result).find(c.resend ? "ZAVRSEN=.T." : "ZAVRSEN=.F."), std::string::npos)
            << c.answer;
    }
    EXPECT_EQ(Boxes(), "");
}

// No answer, or only the first piece of one (the program stopped while writing it: no
// answer, nor a refusal): the program took the request, so the receipt may be printed. The
// cashier is asked with the time-out text and told so, "Ne" first; the receipt is not given
// up as unprinted, and a whole answer written later tells. A program that is not running
// never took it: the request is taken back, the receipt is not printed, and nothing prints
// when the program comes back.
TEST_F(LinkDb, NoAnswerToTheReceiptAsksWithTheTimeOutText) {
    vt::LinkFault cut;
    cut.cut = true;
    cut.split = 2;  // "0;" of "0;T;"
    const std::string noAnswer = "Nema odgovora od programa uredjaja.\r\n\n";
    struct Case {
        const char* name;
        vt::LinkFault fault;
        bool running;
        int printed;  // receipts the device closed
        std::string question;
        QStringList buttons;
        vido::FpPrinted told;
    } cases[] = {
        {"silent",
         vt::LinkFault::Silent(),
         true,
         0,
         noAnswer + "Racun je mozda vec odstampan.\n" + kWaitQuestion,
         {"Ne", "Da"},
         vido::FpPrinted::Unknown},
        {"half written",
         cut,
         true,
         1,
         noAnswer + "Racun je mozda vec odstampan.\n" + kWaitQuestion,
         {"Ne", "Da"},
         vido::FpPrinted::Unknown},
        // Taken back unanswered: a program may keep the file until it has printed, so that
        // tells nothing either.
        {"not running",
         {},
         false,
         0,
         noAnswer + "Racun je mozda vec odstampan.\n" + kWaitQuestion,
         {"Ne", "Da"},
         vido::FpPrinted::Unknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char dok[16];
        std::snprintf(dok, sizeof dok, "001255000%03d", ++n);
        Line(dok, "000001", "1", "120");
        const long long mark = fp.ReceiptMark(dok);
        const int before = sim.Model().ReceiptsClosed();
        sim.On("F", c.fault);
        sim.Endpoint().Hold(!c.running);
        {
            vt::FakeClock clock;
            vt::ModalScript script;
            script.Press("Ne");
            auto pay = Pay();
            const Value result = Racun(dok, *pay);
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_EQ(script.Shown()[0].text.toStdString(), c.question);
            EXPECT_EQ(script.Shown()[0].buttons, c.buttons);
            EXPECT_EQ(vido::FpStoppedText(result), kGivenUp);
        }
        EXPECT_EQ(sim.Model().ReceiptsClosed() - before, c.printed);
        EXPECT_EQ(fp.Printed(mark, rt::Money()), c.told);
        EXPECT_EQ(Answers(), c.printed) << "a piece is left to its writer";
        sim.Endpoint().Hold(false);
        sim.Endpoint().Drain();
        EXPECT_EQ(sim.Model().ReceiptsClosed() - before, c.printed) << "nothing prints later";
        sim.LeaveAnswer(std::string("VF") + (dok + 6) + ".DAT", "0;T;");
        EXPECT_EQ(fp.Printed(mark, rt::Money()), vido::FpPrinted::Yes);
        EXPECT_EQ(Answers(), 0);
        EXPECT_EQ(Boxes(), "");
    }
}

// After the cashier stopped waiting for the receipt's answer, its request's limit has run out
// since it was placed: the next closing looks for the answer once and does not wait a whole
// limit again; nothing is sent again, and an answer come meanwhile still tells.
TEST_F(LinkDb, AfterTheCashierStoppedWaitingTheNextClosingDoesNotWaitAgain) {
    ThreeLines();
    const long long mark = fp.ReceiptMark(kDok);
    sim.On("F", vt::LinkFault::Silent());
    {
        vt::FakeClock clock;  // its limit passes at once
        vt::ModalScript script;
        script.Press("Ne");
        auto pay = Pay();
        EXPECT_EQ(vido::FpStoppedText(Racun(kDok, *pay)), kGivenUp);
    }
    EXPECT_EQ(fp.Printed(mark, rt::Money()), vido::FpPrinted::Unknown) << "the closing's own";
    // That wait lasted the limit on the fast clock: the server's clock is told so.
    Exec("update vido_fiskal_zahtev set placed=placed-interval '30 seconds'");
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(fp.Printed(mark, rt::Money()), vido::FpPrinted::Unknown) << "the next closing's";
    EXPECT_LT(took.elapsed(), vido::TFpLink::kLimitMs / 2) << "not a whole limit again";
    sim.LeaveAnswer("VF000123.DAT", "0;T;");
    EXPECT_EQ(fp.Printed(mark, rt::Money()), vido::FpPrinted::Yes);
    EXPECT_EQ(ReceiptRequests(), std::vector<std::string>{"PF000123.DAT"}) << "sent once";
    EXPECT_EQ(Boxes(), "");
}

// A receipt refused and sent again under its name is placed anew: its limit runs from that
// sending, not from the first one, however long the cashier took to answer the question.
TEST_F(LinkDb, AReceiptSentAgainCountsItsLimitFromTheNewPlacing) {
    ThreeLines();
    sim.Script({"x;F;Nema papira"});
    vt::FakeClock clock(20);  // a limit passes in a second and a half
    vt::ModalScript script;
    script.Do([this](QWidget*) {
        // The second sending is taken and never answered; the question waited an hour.
        vt::LinkFault held;
        held.held = true;
        sim.On("F", held);
        Exec("update vido_fiskal_zahtev set placed=placed-interval '1 hour'");
    });
    script.Press("Da");
    script.Press("Ne");  // no waiting on for the second one
    auto pay = Pay();
    EXPECT_EQ(vido::FpStoppedText(Racun(kDok, *pay)), kGivenUp);
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(ReceiptRequests(), (std::vector<std::string>{"PF000123.DAT", "PF000123.DAT"}));
    EXPECT_TRUE(sim.Holding());
    EXPECT_LT(std::stoll(Scalar("select floor(extract(epoch from clock_timestamp()-placed))"
                                "::bigint from vido_fiskal_zahtev")),
              600)
        << "placed with the second sending";
    Boxes();
}

// The program printed at once and answered after the driver gave up: Enter on the question
// keeps the receipt from being sent again; its late answer then tells it was printed.
TEST_F(LinkDb, TheQuestionsDefaultDoesNotSendAReceiptThatMayBePrinted) {
    ThreeLines();
    const long long mark = fp.ReceiptMark(kDok);
    sim.On("F", Late(kLateMs));
    {
        vt::FakeClock clock;
        vt::ModalScript script;
        script.Key(Qt::Key_Return);
        auto pay = Pay();
        const Value result = Racun(kDok, *pay);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_NE(Pairs(result).find("ZAVRSEN=.F."), std::string::npos);
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return Answers() == 1; }, 10000)) << "the answer came";
    sim.Endpoint().Drain();
    EXPECT_EQ(ReceiptRequests(), std::vector<std::string>{"PF000123.DAT"}) << "sent once";
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    EXPECT_EQ(fp.Printed(mark, rt::Money()), vido::FpPrinted::Yes);
    EXPECT_EQ(Boxes(), "");
}

// The answer that comes while the cashier is asked about the silence is the receipt's own:
// "Da" takes it rather than sending the receipt to be printed again.
TEST_F(LinkDb, AnAnswerThatCameWhileAskedIsTakenWithoutSendingAgain) {
    ThreeLines();
    sim.On("F", Late(kLateMs));
    vt::FakeClock clock;
    vt::ModalScript script;
    script.Do([this](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([this] { return Answers() == 1; }, 10000)) << "the answer came";
    });
    script.Press("Da");
    auto pay = Pay();
    const Value result = Racun(kDok, *pay);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_NE(Pairs(result).find("ZAVRSEN=.T."), std::string::npos);
    sim.Endpoint().Drain();
    EXPECT_EQ(ReceiptRequests(), std::vector<std::string>{"PF000123.DAT"}) << "sent once";
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    EXPECT_EQ(Answers(), 0);
    // Printed: its note holds the three lines as sent and as taken.
    EXPECT_EQ(vido::NotedSent(kDok).size(), 3u);
    EXPECT_EQ(vido::NotedAcked(kDok), vido::NotedSent(kDok));
    EXPECT_EQ(Boxes(), "");
}

// The program printed the receipt after the driver gave up, and a line was added meanwhile:
// the next closing reads that answer first and sends nothing while the lines differ from
// the printed ones; back to them, it completes without sending.
TEST_F(LinkDb, APrintedEarlierRequestIsSettledBeforeAnythingIsSent) {
    ThreeLines();
    const long long mark = fp.ReceiptMark(kDok);
    vt::LinkFault printing;
    printing.printMs = kLateMs;  // the request kept in the folder until printed
    sim.On("F", printing);
    auto racun = [this](const char* press) {
        vt::FakeClock clock;
        vt::ModalScript script;
        if (press) script.Press(press);
        auto pay = Pay();
        const Value result = Racun(kDok, *pay);
        return std::make_pair(vido::FpStoppedText(result), script.Shown().size());
    };
    EXPECT_EQ(racun("Ne"), std::make_pair(std::string(kGivenUp), std::size_t(1)));
    EXPECT_EQ(fp.Printed(mark, rt::Money()), vido::FpPrinted::Unknown);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Answers() == 1; }, 10000)) << "printed late";

    Line(kDok, "000001", "1", "120");
    EXPECT_EQ(racun(nullptr).first,
              "Program uredjaja je vec odstampao ovaj racun, sa stavkama kakve su tada "
              "bile.\r\nVratite stavke kako su odstampane i ponovo zavrsite racun. Nista nije "
              "poslato.");
    // Nothing of the changed sale went, but the receipt of the mark was printed, with the
    // lines it was sent with: the settlement stores those and moves the added one on.
    EXPECT_EQ(fp.Printed(mark, rt::Money()), vido::FpPrinted::Yes);
    EXPECT_EQ(Answers(), 0) << "the answer read, not thrown away";

    Exec("delete from " + Year() + ".vido_stav where dokid='" + kDok +
         "' and dokstav=(select max(dokstav) from " + Year() + ".vido_stav where dokid='" + kDok +
         "')");
    const auto [stopped, asked] = racun(nullptr);
    EXPECT_EQ(stopped, "");
    EXPECT_EQ(asked, std::size_t(0));
    sim.Endpoint().Drain();
    EXPECT_EQ(ReceiptRequests(), std::vector<std::string>{"PF000123.DAT"}) << "sent once";
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal_zahtev"), "0");
    EXPECT_EQ(Boxes(), "");
}

TEST_F(LinkDb, ANameCannotShiftTheFieldsOrAddAPayment) {
    Exec(
        "insert into artikli (sifra, orgsifra, naziv, tarifa, cena) values "
        "('000002', '000002', 'Sok;' || chr(13) || chr(10) || 'UPL;1000', 2, 50)");
    Line(kDok, "000001", "2", "120");
    Line(kDok, "000002", "1.5", "50");
    SysUsr->SetNoIVar("Ime", "Pera;");
    auto pay = Pay();
    const Value result = Racun(kDok, *pay);
    EXPECT_NE(Pairs(result).find("ZAVRSEN=.T."), std::string::npos);
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    const auto receipt = sim.Model().Receipt(0);
    EXPECT_EQ(std::count_if(receipt.begin(), receipt.end(),
                            [](const std::string& l) { return l.rfind("Sok", 0) == 0; }),
              1);
    EXPECT_NE(std::find(receipt.begin(), receipt.end(), "KASIR Pera  Jovanović"), receipt.end());
    EXPECT_EQ(sim.Model().Day().byKind[vt::FiscalDeviceModel::Pay::Cheque].Text(), "100.00");
    std::string all;
    for (const auto& l : receipt) all += l + "\n";
    EXPECT_NE(all.find("Sok   UPL 1000 1.500 x 50.00"), std::string::npos) << all;
}

TEST_F(LinkDb, DeletingTheDevicesArticlesEmptiesTheMirrorFirst) {
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('Mleko', '000001', 'KOM', 2, 3, 120, true)");
    sim.Model().SetArticle(3, {"Mleko", "2", rt::Money::FromPara(12000), "KOM"});
    EXPECT_EQ(fp.ArtikleBrisi().ToText(), "0;T;");
    EXPECT_EQ(Scalar("select count(*) from fp_artikli"), "0");
    EXPECT_TRUE(sim.Model().Articles().empty());
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('Mleko', '000001', 'KOM', 2, 3, 120, true)");
    vt::FakeClock clock;
    sim.On("ABS", vt::LinkFault::Silent());
    EXPECT_EQ(fp.ArtikleBrisi().ToText(), "");
    EXPECT_EQ(Scalar("select count(*) from fp_artikli"), "0");
    EXPECT_EQ(Boxes(), "Paznja | Nema odgovora od programa uredjaja.");
}

// What the driver tells afterwards of a receipt begun at its mark: the answer standing for
// the receipt's request, else what the receipt's own answers told in this run.
TEST_F(LinkDb, TheReceiptsAnswerTellsWhetherItWasPrinted) {
    EXPECT_EQ(fp.ReceiptMark("00125500012X"), -1);
    EXPECT_EQ(fp.Printed(-1, rt::Money()), vido::FpPrinted::Unknown);
    struct Case {
        const char* name;
        vt::LinkFault fault;
        const char* refusal;     // the program refuses the receipt with this text
        bool fakeClock;          // the driver gives up before the program answers
        const char* leftAnswer;  // an answer written after the driver gave up
        bool nextRun;            // asked by a new driver, as at the next start
        vido::FpPrinted printed;
    } cases[] = {
        // Completed, it is stored with its note: nothing is kept to ask it by, and no memory
        // of the run answers for it.
        {"done", {}, nullptr, false, nullptr, false, vido::FpPrinted::Unknown},
        {"refused, given up", {}, "Nema papira", false, nullptr, false, vido::FpPrinted::No},
        {"no answer", vt::LinkFault::Silent(), nullptr, true, nullptr, false,
         vido::FpPrinted::Unknown},
        {"done after the driver gave up", Late(3000), nullptr, true, nullptr, true,
         vido::FpPrinted::Yes},
        {"refused after the driver gave up", vt::LinkFault::Silent(), nullptr, true,
         "x;F;Nema papira", true, vido::FpPrinted::No},
        {"done, its answer read, asked by the next run",
         {},
         nullptr,
         false,
         nullptr,
         true,
         vido::FpPrinted::Unknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Clear();
        char dok[16];
        std::snprintf(dok, sizeof dok, "001255000%03d", ++n);
        Line(dok, "000001", "1", "120");
        const long long mark = fp.ReceiptMark(dok);
        EXPECT_EQ(mark, n);
        sim.On("F", c.fault);
        if (c.refusal) sim.Refuse("F", c.refusal);
        {
            std::optional<vt::FakeClock> clock;
            if (c.fakeClock) clock.emplace();
            vt::ModalScript script;
            if (c.refusal || c.fakeClock) script.Press("Ne");
            auto pay = Pay();
            Racun(dok, *pay);
        }
        const std::string answer = std::string("Odgovor/VF") + (dok + 6) + ".DAT";
        if (c.leftAnswer) sim.LeaveAnswer(answer.substr(8), c.leftAnswer);
        if (c.fault.delayMs)
            for (int i = 0; i < 1000 && Answers() == 0; ++i) QTest::qWait(10);
        vt::ExposedLink next;
        if (c.nextRun) Start(next);
        // A request the program took is waited for before the cashier is asked.
        std::optional<vt::FakeClock> wait;
        if (c.nextRun) wait.emplace();
        EXPECT_EQ((c.nextRun ? next : fp).Printed(mark, rt::Money()), c.printed);
        EXPECT_EQ(Answers(), 0) << "the answer is taken";
    }
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 3);
    Boxes();
}

TEST_F(LinkDb, TheSettingsDialogOffersTheModel) {
    LoadDemoTwice("40_setup.sql");  // a second load adds nothing
    auto rows = Rows(
        "select sifra, klasa, \"CommType\", count(*) over () from moduli where tip = 'FP' and "
        "klasa = 'FpLink'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"027", "FpLink", "Folder", "1"}));
    EXPECT_EQ(Scalar("select count(*) - count(distinct sifra) from moduli where tip = 'FP'"), "0");
}

const rt::Date kToday = rt::Date::FromYmd(2026, 3, 14);

class LinkStart : public vt::SaleTest, public vt::LinkFixture {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(sim.IsValid());
        SysApp->SetNoIVar("Path", work.path().toStdString());
        vido::InstallSaleWindow();
        vido::RegisterLinkDrivers();
        vido::SetClock([] { return kToday; });
        vido::SetTimeOfDay([] { return QTime(12, 0, 0); });
        SysPos->SetNoIVar("Pos_Driver", "FpLink");
        SysPos->SetNoIVar("Pos_File", sim.Folder());
        SysPos->SetNoIVar("Pos_Ip", "");
        SysPos->SetNoIVar("Pos_Port", 0);
        SysPos->SetNoIVar("Pos_Speed", 0);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
    }
    void TearDown() override {
        vido::SetSaleWindowFactory(nullptr);
        vido::SetClock({});
        vido::SetTimeOfDay({});
        SaleTest::TearDown();
    }

    // Milliseconds since the receipt request was last placed, on the server's clock.
    long long PlacedAgoMs() {
        return std::stoll(
            Scalar("select floor(extract(epoch from clock_timestamp()-placed)*1000)::bigint "
                   "from vido_fiskal_zahtev"));
    }

    // A started sale closed with End while the program answers its receipt as fault says;
    // the driver's wait is over before a late answer comes, the cashier stops waiting ("Ne")
    // and the program ends there. The sale's number.
    std::string GivenUpThenEnded(const vt::LinkFault& fault) {
        sim.Model().SetClock(kToday, "12:00:07");
        std::string dokId;
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            auto& w = Open(&driver);
            dokId = w.DokId;
            Search("123");
            sim.On("F", fault);
            {
                vt::FakeClock clock;
                vt::ModalScript script;
                script.Do(
                    [](QWidget* d) {
                        auto* pay = qobject_cast<vido::TNaplata*>(d);
                        ASSERT_TRUE(pay);
                        platform::SendKey(pay->EdtGot, platform::K_END);
                    },
                    true);
                script.Press("Ne");  // no waiting on, no sending again
                w.Racun("G");
                EXPECT_TRUE(script.Done());
            }
            EXPECT_EQ(w.DokId, dokId) << "not stored";
            window.reset();  // the program ended here
        });
        return dokId;
    }
};

TEST_F(LinkStart, TheDeviceClockThenTheSaleWindow) {
    sim.Model().SetClock(kToday, "12:00:07");
    bool opened = false;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        EXPECT_EQ(driver.ClassName(), "TFpLink");
        // The driver's waits repaint, timers included: look until the window is up.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* w = dynamic_cast<vido::TMain*>(vido::SaleWindowApp());
            if (!w || QApplication::activeWindow() != w) return;
            look.stop();
            opened = true;
            vt::SaveScreenshot(w, "link_sale_window");
            w->close();
        });
        look.start(20);
        vido::KASADISP(driver);
    });
    EXPECT_TRUE(opened);
    const auto sent = sim.Commands();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "FDT");
    EXPECT_EQ(sent[1], "FTS");
    EXPECT_EQ(Boxes(), "");
}

TEST_F(LinkStart, AnotherDeviceDateStopsTheStart) {
    sim.Model().SetClock(kToday - 1, "12:00:00");
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver&) { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"FDT"});
    // The device's time runs on from 12:00:00.
    const std::string box = Boxes();
    EXPECT_EQ(box.rfind("Paznja ! | Sistemski datum Vaseg fiskalnog uredjaja i racunara se ne "
                        "uklapaju !\r\n\r\nDatum u Vasem FP-u 13.03.2026 12:00:",
                        0),
              0u)
        << box;
    EXPECT_NE(box.find("\r\nDatum u Vasem PC-u 14.03.2026 12:00:00\r\n"), std::string::npos) << box;
}

// Killed while the device program printed the receipt, before the driver read its answer:
// the answer stands in the folder, and the next start stores the sale from its note without
// a question and without sending the receipt again.
TEST_F(LinkStart, KilledBeforeTheAnswerWasReadTheNextStartStoresTheReceiptOnce) {
    const std::string dokId = GivenUpThenEnded(Late(3000));
    // The receipt's own answer; another late one (the display's) may come beside it.
    const QString answer = QString::fromStdString(sim.Folder() + "/Odgovor/VF" +
                                                  dokId.substr(dokId.size() - 6) + ".DAT");
    for (int i = 0; i < 1000 && !QFileInfo::exists(answer); ++i) QTest::qWait(10);
    ASSERT_TRUE(QFileInfo::exists(answer));
    EXPECT_EQ(Scalar("select zavrsen::text from vido_fiskal where dokid='" + dokId + "'"), "false");
    Boxes();  // the run before told its stop
    sim.Clear();
    vt::ModalScript startUp;
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        ran = true;
        EXPECT_NE(Open(&driver).DokId, dokId) << "stored at the start";
        window.reset();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(startUp.Shown().size() + std::size_t(startUp.Unanswered()), 0u) << "asked";
    EXPECT_EQ(Boxes(),
              "Paznja | Fiskalni racun " + dokId + " je odstampan i upisan je bez ponovne stampe.")
        << "the paper printed meanwhile is the receipt";
    EXPECT_EQ(Rows("select iznos::text, stt_fp::text from posl" + year + ".vido_dok where dokid='" +
                   dokId + "'"),
              (std::vector<std::vector<std::string>>{{"120.00", "true"}}));
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    const auto sent = sim.Commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "F"), 1) << "sent once";
    EXPECT_EQ(Answers(), 0);
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
}

// The driver's waits on its program go as every wait on a device: a quick answer shows
// nothing; a silent program shows, after a moment, the window naming the model as the
// settings list it, what is awaited and the longest it may take. At the start the sale
// window's own question to the program, with a sale left unsettled, is such a wait too, not
// a black screen.
class LinkWait : public LinkStart {
protected:
    // The driver's clock this many times as fast: its 30 s wait takes 1.5 s.
    static constexpr long long kFaster = 20;

    void SetUp() override {
        LinkStart::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        LoadDemoTwice("40_setup.sql");  // the models the settings dialog lists
        sim.Model().SetClock(kToday, "12:00:07");
    }
    void TearDown() override {
        vido::DeviceWait::SetDevice({}, {});
        LinkStart::TearDown();
    }
    std::string Shown() const {
        return "Fiskalni uredjaj|Ceka se: odgovor programa uredjaja|Uredjaj: Link (folder "
               "zahteva)|Folder: " +
               sim.Folder() + "|Ako uredjaj ne odgovara, ceka se najvise 30 s.";
    }
};

TEST_F(LinkWait, AQuickAnswerShowsNothingASilentProgramTheWindow) {
    vt::ExposedLink link;
    Start(link);
    vido::DeviceWait::SetDevice(vido::FpModelName(link.ClassName()), "Folder: " + sim.Folder());
    {
        vt::WaitWatch watch;
        EXPECT_FALSE(link.Vreme().first.IsEmpty());
        // Nothing shows for a wait under the moment (a busy machine may stretch one past it).
        if (watch.ElapsedMs() < vido::DeviceWait::kShowAfterMs) {
            EXPECT_TRUE(watch.Shows().empty()) << watch.Shows().front().text;
        }
        RecordProperty("quick_answer_ms", int(watch.ElapsedMs()));
    }
    sim.On("FDT", vt::LinkFault::Silent());
    vt::FakeClock clock(kFaster);
    vt::WaitWatch watch;
    EXPECT_TRUE(link.Vreme().first.IsEmpty());
    const qint64 took = watch.ElapsedMs();
    ASSERT_EQ(watch.Shows().size(), 1u);
    EXPECT_EQ(watch.Shows()[0].text, Shown());
    EXPECT_GE(watch.Shows()[0].atMs, vido::DeviceWait::kShowAfterMs);
    EXPECT_TRUE(QTest::qWaitFor([] { return !vt::WaitWatch::Window(); }, 5000));
    EXPECT_LT(took, 30'000 / kFaster + 3000) << "one answer limit";
    EXPECT_EQ(Boxes(), "") << "the clock's caller tells the cashier";
}

// Killed with a sale noted and not stored: the sale window's opening asks the program for
// its receipt before it settles the sale. The program silent then, the window shows after a
// moment, the whole wait on the program's limit.
TEST_F(LinkWait, TheSaleWindowsQuestionAtTheStartIsAWaitWithItsWindow) {
    vt::NoteSale(SysPos->Get("Pos_Sifra").ToText() + "255000901");
    qint64 firstWindowMs = -1, tookMs = -1;
    std::string text;
    bool ran = false;
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        ran = true;
        // The check's question was answered; the sale window's own is not.
        sim.On("FTS", vt::LinkFault::Silent());
        vt::FakeClock clock(kFaster);
        vt::ModalScript questions;  // closes whatever the settling asks
        vt::WaitWatch watch;
        Open(&driver);
        tookMs = watch.ElapsedMs();
        if (!watch.Shows().empty()) {
            firstWindowMs = watch.Shows()[0].atMs;
            text = watch.Shows()[0].text;
        }
        window.reset();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(text, Shown());
    EXPECT_GE(firstWindowMs, vido::DeviceWait::kShowAfterMs);
    EXPECT_LT(firstWindowMs, 30'000 / kFaster) << "shown long before the wait ends";
    RecordProperty("window_ms", int(firstWindowMs));
    RecordProperty("total_ms", int(tookMs));
    Boxes();
}

}  // namespace

namespace {

// The program took the receipt's request and never answered; the cashier stopped waiting and
// the program ended. The request's limit ran out in the run before: the next start does not
// wait for it again and asks once what was printed, one box well within one exchange's limit,
// where it used to wait the whole limit again with a black screen.
TEST_F(LinkStart, AReceiptWhoseLimitRanOutIsNotWaitedForAgainAtTheNextStart) {
    const std::string dokId = GivenUpThenEnded(vt::LinkFault::Silent());  // taken, unanswered
    EXPECT_EQ(Boxes(), std::string("Paznja | ") + kGivenUp);
    // The run before waited its limit on a fast clock: the server's clock is told so.
    Exec("update vido_fiskal_zahtev set placed=placed-interval '30 seconds'");
    sim.Clear();
    QElapsedTimer clock;  // the real clock, as the cashier waits
    long long askedAfter = -1;
    std::string onScreen;
    vt::ModalScript startUp;
    startUp.Do([&](QWidget*) { askedAfter = clock.elapsed(); });
    startUp.Press("Nista");  // nothing on the paper
    clock.start();
    vido::KASAINIT([&](vido::TFpDriver& driver) {
        onScreen = Open(&driver).DokId;
        window.reset();
    });
    std::cout << "[ measured ] the start to the question: " << askedAfter << " ms (one exchange "
              << vido::TFpLink::kLooks * vido::TFpLink::kLookMs << " ms)\n";
    RecordProperty("start to the question", std::to_string(askedAfter) + " ms");
    ASSERT_EQ(startUp.Shown().size(), 1u) << "one box";
    EXPECT_EQ(startUp.Unanswered(), 0);
    EXPECT_TRUE(startUp.Shown()[0].buttons.contains("Nista"))
        << "the question what was printed: " << startUp.Shown()[0].text.toStdString();
    EXPECT_EQ(Boxes(), "") << "the whole document printed nothing: no strip to explain";
    EXPECT_GE(askedAfter, 0);
    EXPECT_LT(askedAfter, vido::TFpLink::kLooks * vido::TFpLink::kLookMs / 2)
        << "within half of one exchange's limit";
    EXPECT_EQ(onScreen, dokId) << "not printed: the sale is on screen";
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 0);
}

}  // namespace

namespace {

// The program ended right after the device program took the receipt's request: its run's
// wait was over at once on a fast clock, the request placed a moment ago on the server's
// clock. The next start asks neither the program nor the cashier anything while the
// request's limit runs (its check reports that wait): it waits for the answer under the
// window, and the sale is stored once without a question when the answer comes; when none
// comes, the question what was printed comes once the limit ran out, not before.
TEST_F(LinkStart, AReceiptPlacedAMomentBeforeTheEndIsWaitedForAtTheNextStart) {
    constexpr long long kFaster = 20;  // the rest of the limit passes in a second or two
    const struct {
        const char* name;
        bool prints;  // the program prints it while the start waits
    } cases[] = {{"printed while the start waits", true}, {"never answered", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vt::LinkFault held;
        held.held = true;
        const std::string dokId = GivenUpThenEnded(held);
        ASSERT_TRUE(sim.Holding()) << "the program took the receipt";
        Boxes();
        sim.Clear();
        Sent();
        const long long left = vido::TFpLink::kLimitMs - PlacedAgoMs();
        ASSERT_GT(left, 20'000) << "placed a moment ago";
        {
            vt::ExposedLink next;
            Start(next);
            EXPECT_GE(next.CheckLimitMs(), left + vido::TFpLink::kLimitMs)
                << "the start's check reports the wait for it";
            EXPECT_LE(next.CheckLimitMs(),
                      2 * vido::TFpLink::kLimitMs + vido::TFpDriver::kCheckSlackMs);
        }
        vt::FakeClock clock(kFaster);
        const long long start = clock.NowMs();
        long long askedAt = -1;
        vt::WhenWaitShown waiting([&] {
            if (c.prints) sim.PrintHeld();
        });
        vt::ModalScript startUp;
        startUp.Do([&](QWidget*) { askedAt = clock.NowMs() - start; });
        startUp.Press("Nista");  // nothing on the paper yet
        std::string onScreen;
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            onScreen = Open(&driver).DokId;
            window.reset();
        });
        EXPECT_TRUE(waiting.Done()) << "the start's wait shows its window";
        const std::string sent = Sent();
        EXPECT_EQ(sent.substr(0, 3), "FDT") << "nothing asked of the program before: " << sent;
        EXPECT_FALSE(QString::fromStdString(sent).split(' ').contains("F"))
            << "not sent again: " << sent;
        if (c.prints) {
            EXPECT_EQ(startUp.Shown().size(), 0u) << "nobody asked";
            EXPECT_NE(onScreen, dokId) << "stored at the start";
            EXPECT_EQ(Rows("select iznos::text, stt_fp::text from posl" + year +
                           ".vido_dok where dokid='" + dokId + "'"),
                      (std::vector<std::vector<std::string>>{{"120.00", "true"}}));
            EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal_zahtev where odgovor is null"), "0")
                << "its answer kept with it";
            Boxes();
        } else {
            ASSERT_EQ(startUp.Shown().size(), 1u) << "asked once";
            EXPECT_GE(askedAt, left - 2000) << "asked only once the request's limit ran out";
            EXPECT_EQ(onScreen, dokId) << "nothing printed: the sale is on screen";
            EXPECT_EQ(sim.Model().ReceiptsClosed(), 1) << "nothing more printed";
            EXPECT_EQ(Boxes(), "") << "the whole document printed nothing: no strip to explain";
        }
    }
}

// A request an earlier version noted kept no placing time: the upgrade counts its limit from
// the upgrade, never as run out long ago, so the next start waits for it before it asks.
TEST_F(LinkStart, ARequestNotedBeforeTheUpgradeCountsItsLimitFromTheUpgrade) {
    Exec("alter table vido_fiskal_zahtev drop column placed");
    const std::string dokId = SysPos->Get("Pos_Sifra").ToText() + "255000902";
    vt::NoteSale(dokId);
    Exec(
        "insert into vido_fiskal_zahtev (kid,dokid,driver,naziv,sadrzaj,note_oid,stamp) "
        "select kid,dokid,'TFpLink','PF000902.DAT','INF;x',oid,now()-interval '1 hour' "
        "from vido_fiskal where dokid='" +
        dokId + "'");
    const std::string upgrade = vt::SchemaFile("69_request_placed.sql");
    ASSERT_FALSE(upgrade.empty());
    ASSERT_TRUE(vt::RunSql(DbName(), upgrade));
    ASSERT_TRUE(vt::RunSql(DbName(), upgrade)) << "loaded twice, as an upgrade may";
    EXPECT_LT(PlacedAgoMs(), 60'000) << "counted from the upgrade";
    vt::ExposedLink next;
    Start(next);
    EXPECT_GT(vido::AwaitedLeftMs("TFpLink", vido::TFpLink::kLimitMs), 0);
    EXPECT_GE(next.CheckLimitMs(), vido::TFpLink::kLimitMs + 1);
}

}  // namespace
