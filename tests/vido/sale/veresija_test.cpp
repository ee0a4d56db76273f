// Collecting credit sales from the sale window (Ctrl+N on an empty receipt): the copies, the
// device or the slip, the "N" document, the credit flags, and every way it can fail.
#include <QCheckBox>
#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>

#include "platform/gui/keys.h"
#include "platform/serial/comports.h"
#include "runtime/codepage.h"
#include "runtime/date.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/ptyprintersink.h"
#include "tests/support/registryfile.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/paycash.h"
#include "tests/vido/sale/veresija_fixture.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditnumber.h"
#include "vido/fiscal/fptakings.h"
#include "vido/fiscal/nonfiscal/nfisecak.h"
#include "vido/reports/reportengine.h"
#include "vido/sale/buyerdialog.h"
#include "vido/sale/creditheld.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tnaplata.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/mainloop.h"
#include "vido/shell/nfslip.h"

namespace {

// A device that completes every receipt (or none, when told so) and records each one.
class CollectingFp : public vt::FpDisplay {
public:
    std::vector<std::string> printed;  // "dokid amount"
    bool completes = true;
    rt::Value Racun(QWidget*, const std::string& dokId, vido::TType& pay) override {
        printed.push_back(dokId + " " + rt::Money::FromValue(pay.Get("Izn")).Text());
        return vido::FpRacunResult(pay, completes);
    }
    // It knows what it printed.
    vido::FpLastReceipt LastReceipt(long long, rt::Money amount) override {
        return vido::FpLastReceiptOf(completes ? vido::FpPrinted::Yes : vido::FpPrinted::No,
                                     amount);
    }
};

class SlipSpy : public vido::NfSlipPrinter {
public:
    std::vector<std::string> printed;
    void Print(QWidget*, const std::string& dokId) override { printed.push_back(dokId); }
};

// Records "title:DOKID" for every report run.
class ReportSpy : public vido::TReportEngine {
public:
    explicit ReportSpy(std::string* runs) : runs_(runs) {}
    void SetVisible(bool) override {}
    void SetPreView(bool) override {}
    void SetAsyncExecution(bool) override {}
    void SetShowProgress(bool) override {}
    void SetFileName(const std::string&) override {}
    void SetTitle(const std::string& title) override { title_ = title; }
    void SetDatabaseConnection(const std::string&,
                               const std::shared_ptr<relata::TRelata>&) override {}
    void SetParamValue(const std::string& name, const rt::Value& value) override {
        if (name == "DOKID") dokId_ = value.ToText();
    }
    void ShowParams() override {}
    void Execute() override { *runs_ += title_ + ":" + dokId_ + ";"; }
    void Destroy() override {}

private:
    std::string* runs_;
    std::string title_, dokId_;
};

// What the cashier does in the dialog, and how the collection is begun and answered.
struct Choice : vt::CollectionChoice {
    bool ctrlN = false;            // opened by Ctrl+N through the window's key handling
    const char* answer = nullptr;  // the caption pressed on the question after the dialog
};

// A device that takes the collection's first `taken` lines, each recorded as sent before it
// goes, and stops before the receipt's end, not knowing how it ended: its takings grew by what
// it took, or by `takings` when set; it tells none when `tells` is off.
class StoppingFp : public vt::FpDisplay {
public:
    std::size_t taken = 0;
    bool tells = true;
    std::optional<rt::Money> takings;
    long long mark = 0;
    rt::Value Racun(QWidget*, const std::string& dokId, vido::TType& pay) override {
        const std::vector<vido::FpAckedLine> lines = {{1, 1, rt::Money::FromPara(10000), 0},
                                                      {2, 2.5, rt::Money::FromPara(10020), 1},
                                                      {3, 0.099, rt::Money::FromPara(50000), 2}};
        rt::Money grew;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(vido::NoteSent(dokId, i, lines[i]));
            if (i < taken) grew += lines[i].Amount();
        }
        mark += takings.value_or(grew).Para();
        return vido::FpRacunResult(pay, false);
    }
    long long ReceiptMark(const std::string&) override { return tells ? mark : -1; }
    // It holds no receipt open; its takings tell the rest.
    vido::FpLastReceipt LastReceipt(long long since, rt::Money amount) override {
        return vido::FpReceiptByTakings(
            vido::FpOpenState::Closed, since, [this] { return ReceiptMark({}); }, amount);
    }
};

class VeresijaBranchTest : public vt::VeresijaTest {
protected:
    void SetUp() override {
        vt::VeresijaTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        lines = Credit(year, "000101", "00042",
                       {{"000001", 1, "100.00", "100.00"},
                        {"000002", 2.5, "100.20", "250.50"},
                        {"000003", 0.099, "500.00", "49.50"}});
        previousSlip = vido::SetNfSlipPrinter(&slips);
        vido::SetReportEngineFactory([this] { return std::make_unique<ReportSpy>(&reports); });
    }
    void TearDown() override {
        vido::SetNfSlipPrinter(previousSlip);
        vido::SetReportEngineFactory(nullptr);
        vt::VeresijaTest::TearDown();
    }

    vido::TMain& OpenSale() { return Open(&device); }
    // Ctrl+N with the dialog answered as `c` says (every listed line marked).
    void Collect(const Choice& c) {
        vt::ModalScript script;
        script.Do(
            [c](QWidget* w) {
                auto* d = qobject_cast<vido::TNaplataVeresije*>(w);
                ASSERT_TRUE(d);
                EXPECT_EQ(QApplication::focusWidget(), d->EdtTrazi);
                vt::CollectionKeys::Collect(d, c);
            },
            c.answer != nullptr);
        if (c.answer) script.Press(c.answer);
        if (c.ctrlN) {
            vido::TMainLoop keys(*window);
            QTest::keyClick(window->edtPretraga, Qt::Key_N, Qt::ControlModifier);
        } else {
            window->Racun("N");
        }
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(script.Unanswered(), 0);
    }
    std::vector<std::string> Header(const std::string& dokId) {
        auto rows = Rows(
            "select tip, iznos, pl_got, pl_cek, pl_kre, pl_ost, coalesce(stt_fp::text,'null'), "
            "rtrim(partner), isecak from posl" +
            year + ".vido_dok where dokid='" + dokId + "'");
        return rows.empty() ? std::vector<std::string>() : rows[0];
    }
    // The document's lines: "sifra kol cena iznos stt_rob".
    std::vector<std::string> Copies(const std::string& dokId) {
        std::vector<std::string> out;
        for (auto& r : Rows("select rtrim(sifra)||' '||kol||' '||cena||' '||iznos||' '||stt_rob "
                            "from posl" +
                            year + ".vido_stav where dokid='" + dokId + "' order by dokstav"))
            out.push_back(r[0]);
        return out;
    }
    std::string Unpaid(const std::string& y = "") {
        return Scalar("select count(*) from posl" + (y.empty() ? year : y) +
                      ".vido_stav where stt_ver");
    }
    bool Told(const std::string& start) {
        for (const auto& m : boxes.Messages())
            if (m.text.rfind(start, 0) == 0) return true;
        return false;
    }

    std::vector<std::string> lines;
    CollectingFp device;
    SlipSpy slips;
    vido::NfSlipPrinter* previousSlip = nullptr;
    std::string reports;
};

const std::vector<std::string> kCopies = {"000001 1.000 100.00 100.00 false",
                                          "000002 2.500 100.20 250.50 false",
                                          "000003 0.099 500.00 49.50 false"};

TEST_F(VeresijaBranchTest, StoresTheCollectionWithTheDeviceOrTheSlip) {
    auto with = [](auto change) {
        Choice c;
        change(c);
        return c;
    };
    struct Case {
        const char* name;
        Choice choice;
        std::vector<std::string> header;
        bool printed, slip;
        std::string report;  // title of the invoice printed, "" none
    } cases[] = {
        {"fiscal",
         {},
         {"N", "400.00", "400.00", "0.00", "0.00", "0.00", "true", "00042", "0"},
         true,
         false,
         ""},
        {"slip",
         with([](Choice& c) { c.fiscal = false; }),
         {"N", "400.00", "400.00", "0.00", "0.00", "0.00", "false", "00042", "0"},
         false,
         true,
         ""},
        {"NfNoPrinter",
         with([](Choice& c) { c.fiscal = false; }),
         {"N", "400.00", "400.00", "0.00", "0.00", "0.00", "false", "00042", "0"},
         false,
         false,
         ""},
        {"invoice",
         with([](Choice& c) { c.stampa = true; }),
         {"N", "400.00", "400.00", "0.00", "0.00", "0.00", "true", "00042", "0"},
         true,
         false,
         "Racun"},
        {"wire",
         with([](Choice& c) {
             c.stampa = true;
             c.virmanCoupon = "77";
         }),
         {"N", "400.00", "0.00", "0.00", "0.00", "400.00", "true", "00042", "77"},
         true,
         false,
         "Racun - virmansko placanje"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("update posl" + year + ".vido_stav set stt_ver=true where dokid='003255000101'");
        device.printed.clear();
        slips.printed.clear();
        reports.clear();
        SysPos->SetNoIVar("NFP_Driver",
                          std::string(c.name) == "NfNoPrinter" ? "NfNoPrinter" : "NfEpson");
        window.reset();
        auto& w = OpenSale();
        const std::string dokId = w.DokId;
        Collect(c.choice);
        EXPECT_EQ(Header(dokId), c.header);
        EXPECT_EQ(Copies(dokId), kCopies);
        EXPECT_EQ(Unpaid(), "0") << "the collected lines are no longer unpaid";
        EXPECT_EQ(device.printed, c.printed ? std::vector<std::string>{dokId + " 400.00"}
                                            : std::vector<std::string>{});
        EXPECT_EQ(slips.printed,
                  c.slip ? std::vector<std::string>{dokId} : std::vector<std::string>{});
        EXPECT_EQ(reports, c.report.empty() ? "" : c.report + ":" + dokId + ";");
        EXPECT_NE(w.DokId, dokId) << "the next number";
        EXPECT_TRUE(w.Ds->Empty());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_stav"), "0");
        EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
    }
}

// An article credited on two days at two prices: the device would sell both lines at one
// price, so it never hears of them; without a fiscal receipt they are collected as before.
TEST_F(VeresijaBranchTest, AnArticleCreditedAtTwoPricesIsNotCollectedOnTheDevice) {
    Credit(year, "000102", "00042", {{"000001", 1, "110.00", "110.00"}});
    const struct {
        const char* name;
        bool fiscal;
        std::vector<std::string> header;  // empty: not collected
    } cases[] = {
        {"fiscal", true, {}},
        {"slip", false, {"N", "510.00", "510.00", "0.00", "0.00", "0.00", "false", "00042", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        device.printed.clear();
        window.reset();
        auto& w = OpenSale();
        const std::string dokId = w.DokId;
        Choice choice;
        choice.fiscal = c.fiscal;
        choice.cash = "510";
        Collect(choice);
        EXPECT_EQ(Header(dokId), c.header);
        EXPECT_TRUE(device.printed.empty());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        if (c.header.empty()) {
            EXPECT_TRUE(
                Told("Artikal 000123 ČOKOLADA ĐAK je na racunu po dve cene.\r\nNaplata "
                     "nije izvrsena."));
            EXPECT_TRUE(Copies(dokId).empty()) << "the copies are taken back";
            EXPECT_EQ(Unpaid(), "4");
            EXPECT_EQ(w.DokId, dokId);
        } else {
            EXPECT_EQ(Copies(dokId).size(), 4u);
            EXPECT_EQ(Unpaid(), "0");
        }
    }
}

// The collection without a fiscal receipt through the program's own slip printout: the
// pro-forma of the stored lines on a serial printer, in its code page; none without one.
TEST_F(VeresijaBranchTest, ASlipCollectionPrintsOnTheConfiguredPrinter) {
    constexpr int kCom = 3;
    vt::RegistryFile registry;
    vido::InstallNfisecak();
    // The printout of the collected document, printed at `time`, as the printer gets it.
    auto printout = [](const std::string& dokId, const std::string& time) {
        const std::string dashes(30, '-');
        const std::string rows[] = {
            "      P R E D R A C U N       ",
            "        " + dokId.substr(0, 3) + "-" + dokId.substr(3, 3) + "-" + dokId.substr(6) +
                "        ",
            dashes,
            // date and time carry no line end of their own
            "Datum: " + rt::Date::Today().ToString() + "             Vreme: " + time +
                "               " + dashes,
            " 1 ČOKOLADA ĐAK               ",
            "    1.000x   100.00=    100.00",
            "",
            " 2 ČOKOLADA MLEČNA            ",
            "    2.500x   100.20=    250.50",
            "",
            " 3 SIR BELI                   ",
            "    0.099x   500.00=     49.50",
            "",
            dashes,
            "SVEGA:                  400.00",
            "",
            "   * nefiskalni dokument *    ",
        };
        std::string text;
        for (const std::string& row : rows) text += row + "\r\n";
        return rt::Utf8ToCp852(text);
    };
    struct Case {
        const char* driver;
        bool prints;
    } cases[] = {{"NFTMU200", true}, {"NfNoPrinter", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        Exec("update posl" + year + ".vido_stav set stt_ver=true where dokid='003255000101'");
        boxes.Clear();
        vt::PtyPrinterSink sink;
        ASSERT_TRUE(sink.IsValid());
        ASSERT_TRUE(platform::serial::SetComPortPath(kCom, sink.Path()));
        SysPos->SetNoIVar("NFP_Driver", c.driver);
        SysPos->SetNoIVar("NFP_Type", "com");
        SysPos->SetNoIVar("NFP_Port", kCom);
        SysPos->SetNoIVar("NFP_Speed", 9600);
        window.reset();
        auto& w = OpenSale();
        const std::string dokId = w.DokId;
        Choice choice;
        choice.fiscal = false;
        choice.ctrlN = true;
        Collect(choice);

        EXPECT_EQ(Header(dokId), (std::vector<std::string>{"N", "400.00", "400.00", "0.00", "0.00",
                                                           "0.00", "false", "00042", "0"}));
        EXPECT_EQ(Copies(dokId), kCopies);
        EXPECT_EQ(Unpaid(), "0");
        EXPECT_NE(w.DokId, dokId) << "the next number";
        EXPECT_TRUE(device.printed.empty()) << "no fiscal receipt";
        EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
        if (!c.prints) {
            EXPECT_EQ(sink.Settle(), "");
            continue;
        }
        // Ten line ends and the paper cut after the printout.
        const std::string sent = sink.WaitFor(printout(dokId, "00:00:00").size() + 20 + 3);
        const std::size_t at = sent.find("Vreme: ");
        ASSERT_NE(at, std::string::npos) << sent;
        std::string expected = printout(dokId, sent.substr(at + 7, 8));
        for (int i = 0; i < 10; ++i) expected += "\r\n";
        EXPECT_EQ(sink.Settle(100), expected + "\x1D\x56\x30");
        EXPECT_NE(sent.find(" 1 \xAC"
                            "OKOLADA \xD1"
                            "AK"),
                  std::string::npos)
            << "the names in code page 852";
    }
}

TEST_F(VeresijaBranchTest, AFailedHeaderChangesNoFlag) {
    // Whole texts: two lines, broken as the message box breaks lines.
    static constexpr const char* kFiscalised =
        "Racun je fiskalizovan, ali nije upisan u bazu.\r\nPonovite zatvaranje racuna: bice "
        "upisan bez ponovne stampe.";
    struct Case {
        bool fiscal;
        const char* message;
        std::size_t copiesKept;
        bool restart;  // stored at the next start instead of the next closing
    } cases[] = {
        {true, kFiscalised, 3, false},
        {true, kFiscalised, 3, true},
        {false, "Naplata nije upisana u bazu.\r\nStavke su ostale nenaplacene.", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fiscal) + std::to_string(c.restart));
        Exec("delete from posl" + year + ".vido_dok where tip in ('X','N')");
        Exec("delete from posl" + year + ".vido_stav where not stt_rob");
        Exec("update posl" + year + ".vido_stav set stt_ver=true");
        boxes.Clear();
        device.printed.clear();
        window.reset();
        auto& w = OpenSale();
        const std::string dokId = w.DokId;
        // Another row already holds this number: the header insert is refused.
        Exec("insert into posl" + year +
             ".vido_dok (kid, objekat, vd, broj, tip) values ('001', '" + dokId.substr(0, 3) +
             "', '255', '" + dokId.substr(6) + "', 'X')");
        Choice choice;
        choice.fiscal = c.fiscal;
        Collect(choice);
        EXPECT_EQ(Unpaid(), "3");
        EXPECT_TRUE(Told(c.message));
        EXPECT_EQ(w.DokId, dokId);
        EXPECT_EQ(Copies(dokId).size(), c.copiesKept);
        EXPECT_EQ(std::size_t(w.Ds->RowCount()) * !w.Ds->Empty(), c.copiesKept);
        if (!c.fiscal) continue;

        EXPECT_EQ(w.GetIznos().Text(), "400.00");
        Exec("delete from posl" + year + ".vido_dok where tip='X'");
        // Closing it again, or the next start: stored as "N" from the note, not printed again.
        if (c.restart) OpenSale();
        else w.Racun("G");
        vido::TMain& again = *window;
        EXPECT_EQ(device.printed.size(), 1u);
        EXPECT_EQ(Scalar("select count(*) from posl" + year + ".vido_dok where tip='N'"), "1");
        EXPECT_EQ(Header(dokId), (std::vector<std::string>{"N", "400.00", "400.00", "0.00", "0.00",
                                                           "0.00", "true", "00042", "0"}));
        EXPECT_EQ(Copies(dokId), kCopies);
        EXPECT_EQ(Unpaid(), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_stav"), "0");
        EXPECT_NE(again.DokId, dokId);
    }
}

TEST_F(VeresijaBranchTest, NothingIsCollectedWhenTheDeviceOrACopyFails) {
    Exec(
        "create function pg_temp.no_copy() returns trigger language plpgsql as $$ begin "
        "if not new.stt_rob and new.iznos = 250.50 then raise exception 'no copy'; end if; "
        "return new; end $$;");
    struct Case {
        const char* name;
        bool completes, failingCopy;
        std::size_t printed;
    } cases[] = {{"device", false, false, 1}, {"copy", true, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.completes = c.completes;
        device.printed.clear();
        if (c.failingCopy)
            Exec("create trigger no_copy before insert on posl" + year +
                 ".vido_stav for each row execute function pg_temp.no_copy()");
        window.reset();
        auto& w = OpenSale();
        const std::string dokId = w.DokId;
        Collect({});
        EXPECT_EQ(device.printed.size(), c.printed);
        EXPECT_TRUE(Copies(dokId).empty());
        EXPECT_TRUE(w.Ds->Empty());
        EXPECT_EQ(Unpaid(), "3");
        EXPECT_TRUE(Header(dokId).empty());
        EXPECT_EQ(w.DokId, dokId);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_TRUE(slips.printed.empty());
    }
}

// The device stopped before the collection's receipt ended, not telling how: its takings
// pick the beginning of the lines it printed, which is collected; the lines after it stay
// unpaid. Where the device tells no amount, or an amount no beginning comes to, nothing is
// decided then: the copies stay on screen with their note, and the next End asks the
// cashier, who chooses among the beginnings (Enter alone choosing none).
TEST_F(VeresijaBranchTest, AStoppedReceiptCollectsTheBeginningTheDevicePrinted) {
    struct Case {
        const char* name;
        std::size_t taken;
        bool tells;
        std::optional<rt::Money> takings;
        const char* answer;     // the cashier's, at the next End; nullptr: decided at once
        const char* header;     // what the question begins with
        std::size_t collected;  // copies stored
        const char* amount;     // the document's amount, "" none stored
    } cases[] = {
        {"lines 1-2 printed", 2, true, {}, nullptr, "", 2, "350.50"},
        {"every line printed", 3, true, {}, nullptr, "", 3, "400.00"},
        {"no amount told, the cashier picks lines 1-2",
         2,
         false,
         {},
         "Stavke 1-2",
         "Fiskalni uredjaj ne javlja iznos, racun iznosi 400.00 Din.",
         2,
         "350.50"},
        {"an amount of no beginning, nothing on the paper", 2, true, rt::Money::FromPara(12345),
         "Nista",
         "Fiskalni uredjaj je naplatio 123.45 Din, a nijedan pocetak racuna ne iznosi toliko", 0,
         ""},
    };
    StoppingFp stopping;  // outlives the windows that hold it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("update posl" + year + ".vido_stav set stt_ver=true where dokid='003255000101'");
        stopping.taken = c.taken;
        stopping.tells = c.tells;
        stopping.takings = c.takings;
        window.reset();
        auto& w = Open(&stopping);
        const std::string dokId = w.DokId;
        boxes.Clear();
        Collect(Choice{});
        if (c.answer) {
            // Undecided: the copies and their note stay for End.
            EXPECT_EQ(Copies(dokId), kCopies);
            EXPECT_EQ(Unpaid(), "3");
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "1");
            vt::ModalScript script;
            script.Do(
                [](QWidget* d) {
                    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
                },
                false);
            script.Press(c.answer);
            w.Racun("G");
            ASSERT_EQ(script.Shown().size(), 1u);
            EXPECT_NE(script.Shown()[0].text.toStdString().find(c.header), std::string::npos)
                << script.Shown()[0].text.toStdString();
        }
        const std::vector<std::string> copies(kCopies.begin(), kCopies.begin() + long(c.collected));
        EXPECT_EQ(Copies(dokId), copies);
        EXPECT_EQ(Unpaid(), std::to_string(3 - c.collected));
        if (c.collected == 0) {
            EXPECT_TRUE(Header(dokId).empty());
            EXPECT_EQ(w.DokId, dokId);
            EXPECT_TRUE(w.Ds->Empty());
        } else {
            EXPECT_EQ(Header(dokId),
                      (std::vector<std::string>{"N", c.amount, c.amount, "0.00", "0.00", "0.00",
                                                "true", "00042", "0"}));
            EXPECT_NE(w.DokId, dokId);
        }
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal_sent"), "0");
    }
    window.reset();
}

// A credit line another receipt holds, whichever register's: named by a collection's note
// that stands, or copied onto a receipt whose document is not stored. The list shows it, with
// the register, the receipt and since when, and no key marks it; taken after the list showed
// it free, the collection is refused in its own transaction, the box naming the line and why,
// nothing copied, printed or collected, with or without a fiscal receipt. A row that holds
// nothing stops nothing, and goes: a note's line whose note is gone or whose document is
// stored, a record whose copy is gone, is a goods line, or whose document is stored.
TEST_F(VeresijaBranchTest, ALineAnotherReceiptHoldsIsShownHeldAndNotCollected) {
    const std::string other = "004255000009";  // register 004's receipt
    const std::string stav = "posl" + year + ".vido_stav";
    auto noteLine = [&] {
        Exec("insert into vido_fiskal_stav (kid,dokid,stav_oid,godina) values ('001','" + other +
             "'," + lines[1] + ",'" + year + "')");
    };
    auto note = [&] {
        Exec("insert into vido_fiskal (kid,dokid,tip,godina,dok_godina,stamp) values ('001','" +
             other + "','N','" + year + "','" + year + "','" + year + "-03-02 08:15:30')");
        noteLine();
    };
    auto stored = [&] {
        Exec("insert into posl" + year +
             ".vido_dok (kid,objekat,vd,broj,tip) values ('001','004','255','000009','N')");
    };
    // The copy of line 2 on the other receipt, recorded; a copy that is gone, or a goods line.
    enum class Copy { Stands, Gone, Goods };
    auto copied = [&](Copy copy) {
        const std::string oid =
            copy == Copy::Gone
                ? std::string("1")
                : Scalar("insert into " + stav +
                         " (kid,dokid,sifra,kol,cena,iznos,stt_rob) values ('001','" + other +
                         "','000002',2.5,100.20,250.50," +
                         (copy == Copy::Goods ? "true" : "false") + ") returning oid");
        Exec("insert into vido_naplata (kid,dokid,kopija,godina,stav_oid,od) values ('001','" +
             other + "'," + oid + ",'" + year + "'," + lines[1] + ",'" + year +
             "-03-02 09:40:10')");
    };
    const std::string name = "000101/2 ČOKOLADA MLEČNA 250.50 Din";
    const std::string held = name + ": u naplati na racunu 004-255-000009";
    struct Case {
        const char* name;
        std::function<void()> take;
        std::string why;    // "" the line is still free
        std::string since;  // when the list says it is held since
    } cases[] = {
        {"a note of register 004 names it", note, held, "08:15"},
        {"its copy stands on register 004's receipt", [&] { copied(Copy::Stands); }, held, "09:40"},
        {"collected meanwhile",
         [&] { Exec("update " + stav + " set stt_ver=false where oid=" + lines[1]); },
         name + ": vec je naplacena", ""},
        {"a note's line whose note is gone", noteLine, "", ""},
        {"a note whose document is stored",
         [&] {
             note();
             stored();
         },
         "", ""},
        {"a record whose copy is gone", [&] { copied(Copy::Gone); }, "", ""},
        {"a record of a goods line", [&] { copied(Copy::Goods); }, "", ""},
        {"a record whose document is stored",
         [&] {
             copied(Copy::Stands);
             stored();
         },
         "", ""},
    };
    for (const Case& c : cases) {
        for (const bool fiscal : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fiscal ? ", fiscal" : ", slip"));
            auto reset = [&] {
                Exec(
                    "delete from vido_naplata; delete from vido_fiskal_stav; delete from "
                    "vido_fiskal; delete from " +
                    stav + " where dokid='" + other + "'; delete from posl" + year +
                    ".vido_dok where dokid='" + other + "'; update " + stav +
                    " set stt_ver=true where dokid='003255000101'");
            };
            reset();
            c.take();
            window.reset();
            auto& w = OpenSale();
            const std::string dokId = w.DokId;
            std::string listed, marked, holder, totals, told;
            {
                vt::ModalScript script;
                script.Do(
                    [&](QWidget* d) {
                        auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                        ChooseBuyer(dialog, "SUPER");
                        listed = Marks(dialog);
                        ListKey(dialog, Qt::Key_Down);
                        ListKey(dialog, Qt::Key_Space);
                        told = dialog->LblDrzi->text().toStdString();
                        ListKey(dialog, Qt::Key_A, Qt::ControlModifier);
                        marked = Marks(dialog);
                        holder = Holder(dialog, 2);
                        totals = Totals(dialog);
                        d->close();
                    },
                    true);
                window->Racun("N");
            }
            const bool holds = c.why.find("u naplati") != std::string::npos;
            if (c.why.find("naplacena") != std::string::npos) {
                EXPECT_EQ(listed, "100.00;49.50") << "collected: no longer listed";
            } else if (holds) {
                EXPECT_EQ(listed, "100.00;250.50!;49.50");
                EXPECT_EQ(marked, "100.00*;250.50!;49.50*") << "Space and Ctrl+A leave it";
                EXPECT_EQ(holder,
                          "kasa 004, racun 004-255-000009, od 02.03." + year + " " + c.since);
                EXPECT_EQ(totals, "400.00 149.50 250.50") << "the buyer owes the held line too";
                EXPECT_EQ(told, "Drzi je " + holder + ".") << "under the grid, the cursor on it";
            } else {
                EXPECT_EQ(listed, "100.00;250.50;49.50");
                EXPECT_EQ(marked, "100.00*;250.50*;49.50*");
                EXPECT_EQ(holder, "");
                EXPECT_EQ(told, "");
            }

            reset();
            device.printed.clear();
            boxes.Clear();
            Choice choice;
            choice.fiscal = fiscal;
            const std::string otherLines =
                "select count(*) from " + stav + " where dokid='" + other + "'";
            std::string otherBefore;
            choice.beforePay = [&](vido::TNaplataVeresije* d) {
                EXPECT_EQ(Marks(d), "100.00*;250.50*;49.50*") << "listed before it was taken";
                c.take();
                otherBefore = Scalar(otherLines);
            };
            Collect(choice);
            if (c.why.empty()) {
                EXPECT_EQ(Header(dokId),
                          (std::vector<std::string>{"N", "400.00", "400.00", "0.00", "0.00", "0.00",
                                                    fiscal ? "true" : "false", "00042", "0"}));
                EXPECT_EQ(Copies(dokId), kCopies);
                EXPECT_EQ(Unpaid(), "0");
                EXPECT_EQ(device.printed.size(), fiscal ? 1u : 0u);
                EXPECT_TRUE(boxes.Messages().empty()) << boxes.Take();
                EXPECT_EQ(Scalar("select count(*) from vido_naplata"), "0")
                    << "the record that held nothing went, and the collection's own with its store";
                EXPECT_EQ(Scalar("select count(*) from vido_fiskal_stav"), "0")
                    << "the note's line that held nothing went, and the collection's own note";
                EXPECT_EQ(Scalar(otherLines), otherBefore) << "the other receipt's lines stay";
                continue;
            }
            EXPECT_TRUE(Told("Ove stavke veresije se sada ne mogu naplatiti:\r\n" + c.why +
                             "\r\nNaplata nije izvrsena."))
                << boxes.Take();
            EXPECT_TRUE(Header(dokId).empty()) << "nothing stored";
            EXPECT_TRUE(Copies(dokId).empty()) << "nothing copied";
            EXPECT_TRUE(w.Ds->Empty());
            EXPECT_EQ(w.DokId, dokId);
            EXPECT_TRUE(device.printed.empty()) << "nothing printed";
            EXPECT_EQ(Unpaid(), holds ? "3" : "2");
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "0");
            EXPECT_EQ(Scalar("select count(*) from vido_naplata where dokid='" + dokId + "'"), "0");
        }
    }
}

// Two registers on one database, each through its own sale window and collection dialog.
// Register 004 collects the buyer's credit lines (register 003's credit sale) and its device
// stops without telling how far it printed: the copies and their note stand on 004's
// receipt. Register 003's dialog lists those lines held by 004 since then, and no key marks
// them; Naplati is refused as incomplete and nothing is copied or printed. 004's End then
// settles lines 1-2 as printed, and register 003 collects line 3, the only one left, once.
TEST_F(VeresijaBranchTest, ALineAnotherRegisterHoldsIsShownHeldThereAndCollectedOnce) {
    auto asRegister = [](const char* code) { SysPos->SetNoIVar("Pos_Sifra", code); };
    // Register 004 sold before: its own register is listed, and its cashier picks 003's.
    Exec("insert into posl" + year +
         ".vido_dok (kid,objekat,vd,broj,tip,iznos,pl_got,stt_fp) values "
         "('001','004','255','000001','S',0,0,false)");
    StoppingFp stopping;  // outlives the window that holds it
    stopping.taken = 2;
    stopping.tells = false;
    asRegister("004");
    auto other = std::make_unique<vido::TMain>();
    other->Fp = &stopping;
    other->Create();
    other->show();
    vt::Pump(5);
    const std::string holder = other->DokId;
    ASSERT_EQ(holder, "004255000002");
    const auto minute = [] { return QDateTime::currentDateTime().toString("dd.MM.yyyy HH:mm"); };
    const QString before = minute();
    {
        vt::ModalScript script;
        script.Do(
            [](QWidget* d) {
                auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                ASSERT_TRUE(dialog);
                ASSERT_EQ(dialog->LstObj->currentText(), "O-004");
                dialog->LstObj->setFocus();
                QTest::keyClick(dialog->LstObj, Qt::Key_Up);
                ASSERT_EQ(dialog->LstObj->currentText(), "O-003");
                vt::CollectionKeys::Collect(dialog, vt::CollectionChoice{});
            },
            true);
        vido::TMainLoop keys(*other);
        QTest::keyClick(other->edtPretraga, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(script.Done());
    }
    const QString after = minute();
    ASSERT_EQ(Copies(holder), kCopies) << "004's copies stand, undecided";
    ASSERT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + holder + "'"), "1");

    asRegister("003");
    auto& w = OpenSale();
    const std::string dokId = w.DokId;
    boxes.Clear();
    {
        vt::ModalScript script;
        script.Do(
            [&](QWidget* d) {
                auto* dialog = qobject_cast<vido::TNaplataVeresije*>(d);
                ASSERT_TRUE(dialog);
                EXPECT_EQ(dialog->LstObj->currentText(), "O-003");
                ChooseBuyer(dialog, "SUPER");
                EXPECT_EQ(Marks(dialog), "100.00!;250.50!;49.50!");
                for (long r = 1; r <= 3; ++r) {
                    const QString shown = QString::fromStdString(Holder(dialog, r));
                    EXPECT_TRUE(shown == "kasa 004, racun 004-255-000002, od " + before ||
                                shown == "kasa 004, racun 004-255-000002, od " + after)
                        << shown.toStdString();
                }
                EXPECT_EQ(dialog->LblDrzi->text(),
                          "Drzi je " + QString::fromStdString(Holder(dialog, 1)) + ".")
                    << "the line under the cursor";
                for (const auto& [key, mods] :
                     {std::pair{Qt::Key_Space, Qt::KeyboardModifiers(Qt::NoModifier)},
                      std::pair{Qt::Key_A, Qt::KeyboardModifiers(Qt::ControlModifier)},
                      std::pair{Qt::Key_I, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
                    ListKey(dialog, key, mods);
                    EXPECT_EQ(Marks(dialog), "100.00!;250.50!;49.50!") << "no key marks them";
                }
                EXPECT_EQ(Totals(dialog), "400.00 0.00 400.00") << "what the buyer owes";
                QApplication::processEvents();
                vt::SaveScreenshot(dialog, "tnaplataveresije_held");
                EXPECT_TRUE(vt::ClippedTexts(dialog->LblDrzi).empty())
                    << testing::PrintToString(vt::ClippedTexts(dialog->LblDrzi));
                QTest::mouseClick(dialog->BtnNaplata, Qt::LeftButton);
                EXPECT_EQ(dialog->ModalResult(), 0);
                d->close();
            },
            true);
        vido::TMainLoop keys(*window);
        QTest::keyClick(window->edtPretraga, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(script.Done());
    }
    ASSERT_EQ(boxes.Messages().size(), 1u) << boxes.Take();
    EXPECT_EQ(boxes.Messages()[0].text, "Nepotpuni podaci za izdavanje racuna.");
    EXPECT_TRUE(Copies(dokId).empty()) << "nothing copied at 003";
    EXPECT_TRUE(device.printed.empty()) << "nothing printed at 003";
    EXPECT_EQ(Unpaid(), "3");

    // 004's End: the cashier says lines 1-2 printed; they are collected there.
    asRegister("004");
    {
        vt::ModalScript script;
        script.Press("Stavke 1-2");
        other->Racun("G");
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(Copies(holder), std::vector<std::string>(kCopies.begin(), kCopies.begin() + 2));
    other.reset();

    asRegister("003");
    boxes.Clear();
    Choice choice;
    choice.ctrlN = true;
    choice.cash = "50";
    choice.beforePay = [](vido::TNaplataVeresije* d) {
        EXPECT_EQ(Marks(d), "49.50*") << "line 3 alone, free";
    };
    Collect(choice);
    EXPECT_EQ(Copies(dokId), std::vector<std::string>{kCopies[2]});
    EXPECT_EQ(device.printed, std::vector<std::string>{dokId + " 49.50"});
    EXPECT_EQ(Unpaid(), "0");
    EXPECT_EQ(
        Scalar("select count(*) from posl" + year + ".vido_stav where not stt_rob and dokid in ('" +
               holder + "','" + dokId + "')"),
        "3")
        << "each credit line collected once";
    EXPECT_EQ(Scalar("select count(*) from vido_naplata"), "0");
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Take();
}

// The device does not tell its day's takings when the collection's receipt would begin:
// nothing goes to it, the copies go, and the cashier reads why, that the credit lines are
// still owed and that Ctrl+N collects them again; the device sound, Ctrl+N collects once.
TEST_F(VeresijaBranchTest, ACollectionTheDeviceWasNotSentSaysToCollectAgain) {
    class UnreadFp : public CollectingFp {
    public:
        bool answers = false;
        long long ReceiptMark(const std::string&) override {
            return answers ? 0 : vido::TFpDriver::kMarkUnread;
        }
    } unread;
    auto& w = Open(&unread);
    const std::string dokId = w.DokId;
    Choice choice;
    choice.ctrlN = true;
    boxes.Clear();
    Collect(choice);
    ASSERT_EQ(boxes.Messages().size(), 1u) << boxes.Take();
    EXPECT_EQ(boxes.Messages()[0].text,
              std::string(vido::kMarkNotRead) +
                  "\r\nNaplata nije izvrsena, stavke veresije su ostale nenaplacene: ponovite "
                  "naplatu sa Ctrl+N.");
    EXPECT_TRUE(unread.printed.empty());
    EXPECT_TRUE(Copies(dokId).empty());
    EXPECT_TRUE(w.Ds->Empty());
    EXPECT_EQ(w.DokId, dokId);
    EXPECT_EQ(Unpaid(), "3");
    EXPECT_EQ(Scalar("select count(*) from vido_naplata"), "0");

    unread.answers = true;
    boxes.Clear();
    Collect(choice);
    EXPECT_EQ(unread.printed, std::vector<std::string>{dokId + " 400.00"});
    EXPECT_EQ(Header(dokId), (std::vector<std::string>{"N", "400.00", "400.00", "0.00", "0.00",
                                                       "0.00", "true", "00042", "0"}));
    EXPECT_EQ(Unpaid(), "0");
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Take();
}

// A collection's record written by hand naming a goods line of the receipt on screen: the
// closing takes no goods line back, and the sale is stored with it.
TEST_F(VeresijaBranchTest, ARecordNamingAGoodsLineTakesNothingBack) {
    auto& w = OpenSale();
    const std::string dokId = w.DokId;
    Search("123");
    ASSERT_EQ(Stored().size(), 1u);
    Exec("insert into vido_naplata (kid,dokid,kopija,godina,stav_oid) select kid,dokid,oid,'" +
         year + "'," + lines[0] + " from posl" + year + ".vido_stav where dokid='" + dokId + "'");
    boxes.Clear();
    vt::ModalScript script;
    script.Do([](QWidget* d) { vt::PayCash(qobject_cast<vido::TNaplata*>(d), "200"); }, true);
    w.Racun("G");
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Copies(dokId), std::vector<std::string>{"000001 1.000 120.00 120.00 true"});
    EXPECT_EQ(Header(dokId), (std::vector<std::string>{"S", "120.00", "200.00", "0.00", "0.00",
                                                       "0.00", "true", "", "0"}));
    EXPECT_NE(w.DokId, dokId);
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Take();
}

// A credit line collected elsewhere while the collection's receipt stood undecided (by a
// register that does not record what it holds): the store collects only the lines still owed,
// and the cashier reads which line was collected meanwhile and that its amount goes back to
// the buyer.
TEST_F(VeresijaBranchTest, ALineCollectedMeanwhileIsNotCollectedAgain) {
    StoppingFp stopping;  // outlives the window
    stopping.taken = 2;
    stopping.tells = false;
    auto& w = Open(&stopping);
    const std::string dokId = w.DokId;
    Collect(Choice{});
    ASSERT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1");
    Exec("update posl" + year + ".vido_stav set stt_ver=false where oid=" + lines[1]);
    boxes.Clear();
    {
        vt::ModalScript script;
        script.Press("Stavke 1-2");
        w.Racun("G");
        ASSERT_EQ(script.Shown().size(), 1u) << "the question";
    }
    EXPECT_TRUE(
        Told("Ove stavke veresije su u medjuvremenu naplacene drugim racunom:\r\n000101/2 "
             "ČOKOLADA MLEČNA 250.50 Din\r\nRacun " +
             dokId + " ih ne naplacuje ponovo: kupcu se vraca 250.50 Din."))
        << boxes.Take();
    EXPECT_EQ(Header(dokId), (std::vector<std::string>{"N", "350.50", "350.50", "0.00", "0.00",
                                                       "0.00", "true", "00042", "0"}))
        << "stored as printed";
    EXPECT_EQ(Copies(dokId), std::vector<std::string>(kCopies.begin(), kCopies.begin() + 2));
    EXPECT_EQ(Rows("select stt_ver::text from posl" + year +
                   ".vido_stav where dokid='003255000101' order by dokstav"),
              (std::vector<std::vector<std::string>>{{"false"}, {"false"}, {"true"}}))
        << "line 1 collected now, line 2 before, line 3 not printed and still owed";
    EXPECT_EQ(Scalar("select count(*) from vido_naplata"), "0");
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    window.reset();
}

// The server refuses the collection's note once, then the taking back of its copies: nothing
// went to the device, and the copies stand on the receipt, recorded as the collection's. No
// closing key sells them, before or after a new start, while the server refuses to take them
// back; once it takes them back the cashier is told, nothing was sold, and every credit line
// is still owed.
TEST_F(VeresijaBranchTest, CopiesTheServerWouldNotTakeBackAreNeverSold) {
    // Were a closing let through, the buyer dialog would confirm it.
    vido::SetBuyerDialog([](QWidget*, const std::string&, vido::TType& out) {
        out.SetNoIVar("Sifra", "00041");
        out.SetNoIVar("Isecak", 7);
        out.SetNoIVar("Stampa", false);
        return 1;
    });
    Exec(vt::RefusingSql("posl" + year + ".vido_stav"));
    auto& w = OpenSale();
    const std::string dokId = w.DokId;
    Choice choice;
    choice.ctrlN = true;
    Collect(choice);
    const auto says = [&](const std::string& words) {
        for (const auto& m : boxes.Messages())
            if (m.text.find(words) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(says("nije upisan u bazu podataka")) << boxes.Take();
    EXPECT_TRUE(says("Naplata nije izvrsena."));
    EXPECT_TRUE(Told(vido::kCopiesStand));
    EXPECT_TRUE(says("Server odbija vido_stav.")) << "the database's own words";
    EXPECT_EQ(Copies(dokId), kCopies) << "the copies stand";
    EXPECT_EQ(Unpaid(), "3");
    Exec("delete from public.vt_refused where what='vido_fiskal'");  // the note refused once

    for (const bool newStart : {false, true}) {
        if (newStart) {
            window.reset();
            OpenSale();
            ASSERT_EQ(window->DokId, dokId);
            EXPECT_EQ(window->Ds->RowCount(), 3) << "the copies on screen after the new start";
        }
        vido::TMainLoop loop(*window);
        vt::ModalScript script;
        script.Do([](QWidget* d) { vt::PayCash(qobject_cast<vido::TNaplata*>(d), "500"); }, true);
        for (const vt::ClosingKey& k : vt::ClosingKeys()) {
            SCOPED_TRACE(std::string(k.name) + (newStart ? " after a new start" : ""));
            boxes.Clear();
            window->brw->setFocus();
            QTest::keyClick(window->brw, k.key, k.mods);
            EXPECT_TRUE(Told(vido::kCopiesStand)) << boxes.Take();
            EXPECT_EQ(window->DokId, dokId);
            EXPECT_EQ(Copies(dokId), kCopies);
        }
        EXPECT_TRUE(script.Shown().empty()) << "no payment nor buyer asked";
    }
    EXPECT_TRUE(device.printed.empty()) << "nothing printed";
    EXPECT_EQ(Scalar("select count(*) from posl" + year + ".vido_dok where tip<>'E'"), "0")
        << "nothing stored";
    EXPECT_EQ(Unpaid(), "3");

    // The server sound again: the next End takes the copies back and closes nothing.
    Exec("delete from public.vt_refused");
    boxes.Clear();
    window->Racun("G");
    EXPECT_TRUE(
        Told("Stavke naplate veresije su uklonjene sa racuna: naplata nije izvrsena, "
             "stavke veresije su ostale nenaplacene."))
        << boxes.Take();
    EXPECT_TRUE(Copies(dokId).empty());
    EXPECT_TRUE(window->Ds->Empty());
    EXPECT_EQ(window->DokId, dokId);
    EXPECT_EQ(Unpaid(), "3") << "every credit line still owed";
    EXPECT_EQ(Scalar("select count(*) from vido_naplata"), "0");
    EXPECT_TRUE(device.printed.empty());

    // The buyer collected once.
    boxes.Clear();
    Collect(choice);
    EXPECT_EQ(Header(dokId), (std::vector<std::string>{"N", "400.00", "400.00", "0.00", "0.00",
                                                       "0.00", "true", "00042", "0"}));
    EXPECT_EQ(device.printed, std::vector<std::string>{dokId + " 400.00"});
    EXPECT_EQ(Unpaid(), "0");
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Take();
    vido::SetBuyerDialog({});
}

// Records of holds written before their time was kept, met by the upgrade that keeps it:
// a record takes the time its receipt's note was written, else the day its copy was put on
// the receipt (in whichever year's table), else the time of the load. Loading again changes
// nothing, and a record written later takes its own time.
TEST_F(VeresijaBranchTest, HoldsRecordedBeforeTheirTimeWasKeptGetASoundOne) {
    Exec("alter table vido_naplata drop column od");
    Exec(
        "insert into vido_fiskal (kid,dokid,tip,godina,dok_godina,stamp) values "
        "('001','004255000011','N','" +
        year + "','" + year + "','" + last + "-03-02 08:15:30')");
    const std::string copy =
        Scalar("insert into posl" + last +
               ".vido_stav (kid,dokid,datum,sifra,kol,cena,iznos,stt_rob) values "
               "('001','004255000012','" +
               last +
               "-12-30','000002',2.5,100.20,250.50,false) "
               "returning oid");
    Exec(
        "insert into vido_naplata (kid,dokid,kopija,godina,stav_oid) values "
        "('001','004255000011',1,'" +
        year + "'," + lines[0] +
        "),"
        "('001','004255000012'," +
        copy + ",'" + year + "'," + lines[1] +
        "),"
        "('001','004255000013',1,'" +
        year + "'," + lines[2] + ")");
    const std::string loaded = Scalar("select to_char(clock_timestamp(),'YYYY-MM-DD HH24:MI:SS')");
    const std::string times = "select rtrim(dokid)||' '||case when od >= '" + loaded +
                              "' then 'at the load' else to_char(od,'YYYY-MM-DD HH24:MI:SS') end "
                              "from vido_naplata order by dokid";
    const std::vector<std::vector<std::string>> expected = {
        {"004255000011 " + last + "-03-02 08:15:30"},
        {"004255000012 " + last + "-12-30 00:00:00"},
        {"004255000013 at the load"}};
    LoadSchemaTwice("68_collection_since.sql");
    EXPECT_EQ(Rows(times), expected);
    Exec("update vido_naplata set od = od - interval '1 day' where dokid='004255000013'");
    const auto before = Rows("select od::text from vido_naplata order by dokid");
    LoadSchemaTwice("68_collection_since.sql");
    EXPECT_EQ(Rows("select od::text from vido_naplata order by dokid"), before)
        << "loading again changes nothing";
    Exec("delete from vido_naplata");
    Exec(
        "insert into vido_naplata (kid,dokid,kopija,godina,stav_oid) values "
        "('001','004255000014',1,'" +
        year + "'," + lines[0] + ")");
    EXPECT_EQ(Scalar("select (od >= '" + loaded + "')::text from vido_naplata"), "true");
}

TEST_F(VeresijaBranchTest, ALineOfLastYearIsClearedInLastYearOnly) {
    const std::string mine = Credit(last, "000201", "00041", {{"000001", 1, "80.00", "80.00"}})[0];
    // The same oid in this year's table (another buyer's line): it must not change.
    Exec("update posl" + last + ".vido_stav set oid=" + lines[0] + " where oid=" + mine);
    auto& w = OpenSale();
    const std::string dokId = w.DokId;
    Choice choice;
    choice.buyer = "00041";
    choice.fiscal = false;
    choice.cash = "80";
    choice.yearsDown = 1;
    Collect(choice);
    EXPECT_EQ(Scalar("select stt_ver::text from posl" + last + ".vido_stav where oid=" + lines[0]),
              "false");
    EXPECT_EQ(Unpaid(), "3");
    EXPECT_EQ(Copies(dokId), (std::vector<std::string>{"000001 1.000 80.00 80.00 false"}));
    EXPECT_EQ(Header(dokId)[0], "N");
    EXPECT_TRUE(boxes.Messages().empty()) << boxes.Messages()[0].text;
}

TEST_F(VeresijaBranchTest, OnlyAnEmptyReceiptOutsideStockCountOpensTheDialog) {
    auto& w = OpenSale();
    struct Case {
        const char* name;
        bool lines, popis;
    } cases[] = {{"stock count", false, true}, {"closed", false, false}, {"lines", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lines) Search("123");
        SysApp->SetNoIVar("Popis", c.popis);
        const std::string dokId = w.DokId;
        vt::ModalScript script;
        script.Close();
        w.Racun("N");
        EXPECT_EQ(script.Done(), !c.lines && !c.popis) << "the dialog opened";
        EXPECT_EQ(w.DokId, dokId);
        EXPECT_EQ(Unpaid(), "3");
    }
}

}  // namespace
