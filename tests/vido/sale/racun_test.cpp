// Closing a receipt in every sale mode, through the real payment dialog and the stored rows.
#include <gtest/gtest.h>

#include <cstring>

#include "relata/tpgtable.h"
#include "tests/support/modalscript.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/reports/reportengine.h"
#include "vido/sale/buyerdialog.h"
#include "vido/sale/racunstore.h"
#include "vido/sale/saledocs.h"
#include "vido/sale/settlement.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/mainloop.h"

namespace {

using vt::Pump;

// A device that prints every receipt it is given (or none, when told so), corrects the
// total when told so, and records each Racun call.
class RecordingFp : public vt::FpDisplay {
public:
    int racunCalls = 0;
    bool completes = true;
    bool openReceipt = false;
    std::string deviceTotal;  // the amount the device reports, when set
    std::string lastDokId;
    rt::Value Racun(QWidget*, const std::string& dokId, vido::TType& pay) override {
        ++racunCalls;
        lastDokId = dokId;
        if (!deviceTotal.empty()) pay.SetNoIVar("Izn", rt::Value::Num(std::stod(deviceTotal), 2));
        return vido::FpRacunResult(pay, completes);
    }
    std::pair<bool, rt::Money> RacunInfo() override { return {openReceipt, rt::Money()}; }
    // What it tells of a receipt whose end was not reported.
    vido::FpPrinted printed = vido::FpPrinted::No;
    vido::FpLastReceipt LastReceipt(long long, rt::Money amount) override {
        return vido::FpLastReceiptOf(printed, amount);
    }
    bool writesAhead = false;
    bool WritesAhead() const override { return writesAhead; }
};

class RacunTest : public vt::SaleTest {
protected:
    void SetUp() override {
        vt::SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SysApp->SetNoIVar("MaxKusur", 5000);
        SysApp->SetNoIVar("MaxKusurCek", 500);
    }
    void TearDown() override {
        vido::SetBuyerDialog(nullptr);
        vt::SaleTest::TearDown();
    }

    vido::TMain& OpenWith(RecordingFp& driver) {
        window = std::make_unique<vido::TMain>();
        window->Fp = &driver;
        window->Create();
        window->show();
        Pump(5);
        return *window;
    }

    // Confirms the payment dialog with End, after typing `cash` into the cash field.
    static void PayWith(vt::ModalScript& script, const char* cash = nullptr) {
        script.Do([cash](QWidget* w) {
            auto* d = qobject_cast<vido::TNaplata*>(w);
            ASSERT_TRUE(d);
            if (cash) {
                d->EdtGot->setFocus();
                d->EdtGot->selectAll();
                for (const char* c = cash; *c; ++c) platform::SendKey(d->EdtGot, *c, true);
            }
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
    }

    std::vector<std::string> Header(const std::string& dokId) {
        auto rows = Rows(
            "select tip, rtrim(kasir), iznos, pl_got, pl_cek, pl_kre, pl_ost, "
            "coalesce(stt_fp::text,'null'), rtrim(partner), rtrim(lnk_dokid), isecak from posl" +
            year + ".vido_dok where dokid='" + dokId + "'");
        return rows.empty() ? std::vector<std::string>() : rows[0];
    }

    RecordingFp device;
};

// Remembers the document a printed invoice was asked for.
class InvoiceSpy : public vido::TReportEngine {
public:
    explicit InvoiceSpy(std::string* printed) : printed_(printed) {}
    void SetVisible(bool) override {}
    void SetPreView(bool) override {}
    void SetAsyncExecution(bool) override {}
    void SetShowProgress(bool) override {}
    void SetFileName(const std::string&) override {}
    void SetTitle(const std::string&) override {}
    void SetDatabaseConnection(const std::string&,
                               const std::shared_ptr<relata::TRelata>&) override {}
    void SetParamValue(const std::string& name, const rt::Value& value) override {
        if (name == "DOKID") dokId_ = value.ToText();
    }
    void ShowParams() override {}
    void Execute() override { *printed_ += dokId_ + ";"; }
    void Destroy() override {}

private:
    std::string* printed_;
    std::string dokId_;
};

}  // namespace

TEST_F(RacunTest, EachModeStoresItsHeader) {
    struct Case {
        const char* mode;
        const char* key;  // the dialog's answer
        std::vector<std::string> header;
    } cases[] = {
        {"G",
         "1000",
         {"S", "01", "419.70", "1000.00", "0.00", "0.00", "0.00", "true", "", "", "0"}},
        {"C",
         nullptr,
         {"S", "01", "419.70", "0.00", "419.70", "0.00", "0.00", "true", "", "", "0"}},
        {"K",
         nullptr,
         {"S", "01", "419.70", "0.00", "0.00", "419.70", "0.00", "true", "", "", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        window.reset();
        auto& w = OpenWith(device);
        Search("123");
        Search("3*124");  // 120.00 + 3 × 99.90
        const std::string dokId = w.DokId;
        vt::ModalScript script;
        PayWith(script, c.key);
        w.Racun(c.mode);
        EXPECT_EQ(Header(dokId), c.header);
        EXPECT_NE(w.DokId, dokId) << "the next number is taken";
        EXPECT_EQ(w.GetIznos().Text(), "0.00");
        EXPECT_EQ(device.Last(),
                  std::make_pair(std::string("Petar Petrović"), vido::DokIdPicture(w.DokId)));
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    }
}

TEST_F(RacunTest, CancelledPaymentKeepsTheReceipt) {
    auto& w = OpenWith(device);
    Search("123");
    const std::string dokId = w.DokId;
    vt::ModalScript script;
    script.Key(Qt::Key_Escape);
    w.Racun("G");
    EXPECT_EQ(w.DokId, dokId);
    EXPECT_EQ(device.racunCalls, 0);
    EXPECT_EQ(device.Last(),
              std::make_pair(std::string("Prekid naplate:"), std::string("120.00 Din")));
    EXPECT_TRUE(Header(dokId).empty());
}

TEST_F(RacunTest, EmptyOrZeroReceiptsAndStockCount) {
    auto& w = OpenWith(device);
    w.Racun("G");  // empty: nothing, no dialog
    EXPECT_EQ(device.racunCalls, 0);
    Search("123");
    SysApp->SetNoIVar("Popis", true);
    const std::string dokId = w.DokId;
    w.Racun("S");  // stock count: any letter stores a P document, no dialog, no device
    EXPECT_EQ(Header(dokId), (std::vector<std::string>{"P", "01", "120.00", "0.00", "0.00", "0.00",
                                                       "120.00", "false", "", "", "0"}));
    EXPECT_EQ(device.racunCalls, 0);
}

// Lines whose total is 0 or less (a returned deposit alone, a free article) make no receipt:
// each closing key says why and the receipt stays open as it was.
TEST_F(RacunTest, AReceiptOfZeroOrLessSaysWhyItCannotBeClosed) {
    Exec(
        "insert into artikli (sifra,orgsifra,naziv,jm,tarifa,cena) values "
        "('000008','000900','AMBALAZA','KOM',1,-10), ('000009','000901','POKLON','KOM',1,0)");
    auto& w = OpenWith(device);
    vido::TMainLoop keys(w);
    for (const char* code : {"900", "901"}) {
        Search(code);
        for (Qt::Key key : {Qt::Key_End, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7}) {
            SCOPED_TRACE(std::string(code) + " key " + std::to_string(key));
            boxes.Clear();
            const std::string dokId = w.DokId;
            vt::ModalScript script;  // no payment dialog may open
            QTest::keyClick(w.edtPretraga, key);
            EXPECT_EQ(script.Shown().size(), 0u);
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
            EXPECT_EQ(boxes.Messages()[0].text,
                      "Iznos racuna je 0,00 ili manji. Racun se ne moze zatvoriti: dodajte "
                      "artikle ili stornirajte stavke.");
            EXPECT_EQ(w.DokId, dokId);
            EXPECT_TRUE(Header(dokId).empty());
            EXPECT_EQ(device.racunCalls, 0);
        }
    }
    // With an article beside the deposit the total is above 0 and the receipt closes.
    while (!w.Ds->Empty()) w.Storno();
    Search("123");
    Search("900");
    const std::string dokId = w.DokId;
    vt::ModalScript script;
    PayWith(script);
    QTest::keyClick(w.edtPretraga, Qt::Key_End);
    EXPECT_EQ(Header(dokId).at(2), "110.00");
    EXPECT_EQ(device.racunCalls, 1);
}

TEST_F(RacunTest, AFailedStoreIsRetriedWithoutPrintingAgain) {
    auto& w = OpenWith(device);
    Search("123");
    const std::string dokId = w.DokId;
    // Another row already holds this number: the header insert is refused.
    Exec("insert into posl" + year + ".vido_dok (kid, objekat, vd, broj, tip) values ('001', '" +
         dokId.substr(0, 3) + "', '255', '" + dokId.substr(6) + "', 'X')");
    {
        vt::ModalScript script;
        PayWith(script);
        w.Racun("G");
    }
    EXPECT_EQ(device.racunCalls, 1);
    EXPECT_EQ(w.DokId, dokId) << "the receipt stays on screen";
    EXPECT_EQ(w.GetIznos().Text(), "120.00");
    EXPECT_EQ(Stored().size(), 1u);
    bool told = false;
    for (const auto& m : boxes.Messages()) told |= m.text.rfind("Racun je fiskalizovan", 0) == 0;
    EXPECT_TRUE(told);
    // Two lines, broken as the message box breaks lines.
    EXPECT_EQ(boxes.Messages().back().text,
              "Racun je fiskalizovan, ali nije upisan u bazu.\r\nPonovite zatvaranje racuna: "
              "bice upisan bez ponovne stampe.");
    EXPECT_EQ(Scalar("select zavrsen::text from vido_fiskal where dokid='" + dokId + "'"), "true");

    Exec("delete from posl" + year + ".vido_dok where tip='X'");
    w.Racun("G");  // no dialog: the payment comes from the note
    EXPECT_EQ(device.racunCalls, 1) << "never printed twice";
    EXPECT_EQ(Header(dokId)[0], "S");
    EXPECT_EQ(Header(dokId)[3], "120.00");
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_NE(w.DokId, dokId);
}

// A shop code that reads like a placeholder of the storing text ($VD, $FP) is stored as it
// is: every statement is filled once, from its own template.
TEST_F(RacunTest, AShopCodeLikeAPlaceholderIsStoredAsItIs) {
    for (const char* code : {"$VD", "$FP", "$KI"}) {
        SCOPED_TRACE(code);
        SysPos->SetNoIVar("Kli_Sifra", code);
        window.reset();
        device.racunCalls = 0;
        auto& w = OpenWith(device);
        Search("123");
        const std::string dokId = w.DokId;
        boxes.Clear();
        {
            vt::ModalScript script;
            PayWith(script, "200");
            w.Racun("G");
        }
        for (const auto& m : boxes.Messages()) ADD_FAILURE() << m.title << ": " << m.text;
        EXPECT_EQ(device.racunCalls, 1);
        EXPECT_EQ(Scalar("select count(*) from posl" + year + ".vido_dok where kid='" + code +
                         "' and dokid='" + dokId + "' and iznos=120 and stt_fp"),
                  "1");
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_NE(w.DokId, dokId);
    }
}

// The completion is kept in memory too: when neither the note's mark nor the header could be
// written, the next closing stores without printing, and writes the note it could not.
TEST_F(RacunTest, TwoFailedWritesStillNeverPrintTwice) {
    Exec(
        "create function pg_temp.no_mark() returns trigger language plpgsql as $$ begin "
        "if new.zavrsen then raise exception 'no mark'; end if; return new; end $$;");
    Exec(
        "create trigger no_mark before insert or update on vido_fiskal for each row execute "
        "function pg_temp.no_mark()");
    auto& w = OpenWith(device);
    Search("123");
    const std::string dokId = w.DokId;
    Exec("insert into posl" + year + ".vido_dok (kid, objekat, vd, broj, tip) values ('001', '" +
         dokId.substr(0, 3) + "', '255', '" + dokId.substr(6) + "', 'X')");
    {
        vt::ModalScript script;
        PayWith(script);
        w.Racun("G");
    }
    EXPECT_EQ(device.racunCalls, 1);
    EXPECT_EQ(w.DokId, dokId);
    EXPECT_EQ(Scalar("select zavrsen::text from vido_fiskal where dokid='" + dokId + "'"), "false");

    // The header still fails: nothing printed, the note still waits.
    w.Racun("G");
    EXPECT_EQ(device.racunCalls, 1) << "never printed twice";
    EXPECT_EQ(w.DokId, dokId);

    Exec("drop trigger no_mark on vido_fiskal");
    Exec("delete from posl" + year + ".vido_dok where tip='X'");
    w.Racun("G");
    EXPECT_EQ(device.racunCalls, 1) << "never printed twice";
    EXPECT_EQ(Header(dokId)[0], "S");
    EXPECT_EQ(Header(dokId)[3], "120.00");
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
    EXPECT_NE(w.DokId, dokId);
}

// No document is stored at an amount other than the sum of its lines.
TEST_F(RacunTest, AnAmountOtherThanTheLinesIsNeverStored) {
    device.deviceTotal = "100";
    auto& w = OpenWith(device);
    Search("123");
    const std::string dokId = w.DokId;
    vt::ModalScript script;
    PayWith(script);
    w.Racun("G");
    EXPECT_TRUE(Header(dokId).empty());
    EXPECT_EQ(w.DokId, dokId) << "the receipt stays on screen";
    bool told = false;
    for (const auto& m : boxes.Messages())
        told |= m.text.find("se ne slaze sa zbirom stavki") != std::string::npos;
    EXPECT_TRUE(told);
}

// The note goes with a receipt the device did not print; it stays while the device holds the
// receipt open, since closing that receipt may print it.
TEST_F(RacunTest, AReceiptTheDeviceDidNotCompleteStaysOpen) {
    device.completes = false;
    for (const auto printed : {vido::FpPrinted::No, vido::FpPrinted::Open}) {
        SCOPED_TRACE(printed == vido::FpPrinted::Open ? "held open" : "not printed");
        Exec("delete from vido_fiskal");
        device.printed = printed;
        window.reset();
        auto& w = OpenWith(device);
        if (w.Ds->Empty()) Search("123");
        const std::string dokId = w.DokId;
        vt::ModalScript script;
        PayWith(script);
        boxes.Clear();
        w.Racun("G");
        EXPECT_TRUE(Header(dokId).empty());
        EXPECT_EQ(w.DokId, dokId);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"),
                  printed == vido::FpPrinted::Open ? "1" : "0");
        ASSERT_FALSE(boxes.Messages().empty());
        // A driver that does not record what it sends may have printed lines: their paper is
        // explained where the receipt is settled as not finished.
        EXPECT_EQ(boxes.Messages().front().text,
                  std::string(vido::kNotCompleted) +
                      (printed == vido::FpPrinted::No ? std::string("\r\n") + vido::kPaperNotReceipt
                                                      : std::string()));
    }
}

TEST_F(RacunTest, ANoteLeftByACrashIsStoredAtTheNextStart) {
    auto& w = OpenWith(device);
    Search("123");
    const std::string dokId = w.DokId;
    Exec("insert into vido_fiskal (kid, dokid, tip, iznos, pl_got, zavrsen) values ('001', '" +
         dokId + "', 'S', 120, 120, true)");
    window.reset();
    device.openReceipt = true;  // a receipt still open on the device: wait
    OpenWith(device);
    EXPECT_TRUE(Header(dokId).empty());
    window.reset();
    device.openReceipt = false;
    device.printed = vido::FpPrinted::No;  // a completed note is stored without asking
    auto& again = OpenWith(device);
    EXPECT_EQ(Header(dokId)[0], "S");
    EXPECT_EQ(device.racunCalls, 0);
    EXPECT_NE(again.DokId, dokId);
    EXPECT_TRUE(again.Ds->Empty());
}

// A note left without its completion: stored only when the device shows the receipt printed
// or the cashier says so; otherwise its lines come back as the open receipt, its note kept
// while the device still holds a receipt open.
TEST_F(RacunTest, ANoteWithoutCompletionAsksTheDeviceThenTheCashier) {
    struct Case {
        const char* name;
        vido::FpPrinted printed;
        const char* answer;  // the cashier's, when asked
        bool stored;
        bool kept = false;  // the note stays until the closing
        bool writesAhead = false;
    } cases[] = {
        {"printed", vido::FpPrinted::Yes, nullptr, true},
        {"not printed", vido::FpPrinted::No, nullptr, false},
        {"cashier says printed", vido::FpPrinted::Unknown, "Stavka 1", true},
        {"cashier says not", vido::FpPrinted::Unknown, "Nista", false},
        {"still open on the device", vido::FpPrinted::Open, nullptr, false, true},
        // Each command recorded before it goes, none recorded: nothing went.
        {"nothing sent by a driver that writes ahead", vido::FpPrinted::Unknown, nullptr, false,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        device.printed = vido::FpPrinted::No;
        auto& w = OpenWith(device);
        Search("123");
        const std::string dokId = w.DokId;
        // Written by this version: it says it records every command before it goes.
        Exec("insert into vido_fiskal (kid, dokid, tip, iznos, pl_got, zapis) values ('001', '" +
             dokId + "', 'S', 120, 120, 1)");
        window.reset();
        device.printed = c.printed;
        device.writesAhead = c.writesAhead;
        vt::ModalScript script;
        if (c.answer) script.Press(c.answer);
        auto& again = OpenWith(device);
        ASSERT_EQ(script.Shown().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            // Nothing recorded as sent: nothing or the whole sale, each shown with its amount.
            const std::string text = script.Shown()[0].text.toStdString();
            EXPECT_EQ(text.substr(0, text.find("\n1. ")),
                      "Racun " + dokId +
                          " mozda je fiskalizovan.\nFiskalni uredjaj ne javlja iznos, racun "
                          "iznosi 120.00 Din.");
            EXPECT_NE(text.find(" 1.000 x 120.00 = 120.00\nKoji racun je FP zavrsio ?"),
                      std::string::npos)
                << text;
            EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Nista", "Stavka 1"}));
        }
        EXPECT_EQ(!Header(dokId).empty(), c.stored);
        EXPECT_EQ(again.DokId == dokId, !c.stored);
        EXPECT_EQ(again.Ds->Empty(), c.stored) << "the lines come back";
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), c.kept ? "1" : "0");
        EXPECT_EQ(device.racunCalls, 0);
        if (!c.stored) {  // closed again: printed once
            vt::ModalScript pay;
            PayWith(pay);
            again.Racun("G");
            EXPECT_EQ(device.racunCalls, 1);
            EXPECT_EQ(Header(dokId)[0], "S");
            EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
            device.racunCalls = 0;
        }
    }
}

// A note left over New Year is stored into its own year's schema, header and lines
// together; the working year's tables and search path are untouched.
TEST_F(RacunTest, ANoteOfLastYearIsStoredIntoLastYear) {
    const std::string last = std::to_string(std::stoi(year) - 1);
    const std::string schema = "posl" + last;
    Exec("create schema " + schema + "; select vido_sale_tables('" + schema + "')");
    struct Case {
        const char* name;
        vido::FpPrinted printed;
        bool zavrsen;
        const char* iznos;  // the note's amount; the lines come to 219.90
        bool stored;
        const char* box;  // a text the cashier is shown
    } cases[] = {
        {"completed", vido::FpPrinted::No, true, "219.90", true, nullptr},
        {"printed", vido::FpPrinted::Yes, false, "219.90", true, nullptr},
        {"not printed", vido::FpPrinted::No, false, "219.90", false,
         " iz LAST. godine nije fiskalizovan i nije upisan."},
        {"refused by the server", vido::FpPrinted::No, true, "100", false,
         "se ne slaze sa zbirom stavki"},
    };
    int n = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        const std::string dokId = "003255000" + std::to_string(++n);
        Exec("insert into " + schema +
             ".vido_stav (kid, dokid, sifra, kol, cena, iznos) values "
             "('001', '" +
             dokId + "', '000001', 1, 120, 120), ('001', '" + dokId +
             "', '000002', 1, 99.90, 99.90)");
        Exec(
            "insert into vido_fiskal (kid, dokid, tip, iznos, pl_got, zavrsen, dok_godina) "
            "values ('001', '" +
            dokId + "', 'S', " + c.iznos + ", " + c.iznos + ", " + (c.zavrsen ? "true" : "false") +
            ", '" + last + "')");
        device.printed = c.printed;
        boxes.Clear();
        auto& w = OpenWith(device);
        const std::string stored =
            Scalar("select count(*)||' '||coalesce(max(iznos)::text,'') from " + schema +
                   ".vido_dok where dokid='" + dokId + "'");
        EXPECT_EQ(stored, c.stored ? "1 219.90" : "0 ");
        EXPECT_EQ(Scalar("select count(*) from posl" + year + ".vido_dok"), "0");
        EXPECT_EQ(
            Scalar("select count(*) from " + schema + ".vido_stav where dokid='" + dokId + "'"),
            "2");
        // The note stays only where the store failed.
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"),
                  std::string(std::strcmp(c.iznos, "100") == 0 ? "1" : "0"));
        EXPECT_EQ(relata::PGGET(conn, "show search_path").ToText(),
                  "public, root, funkcije, posl" + year);
        EXPECT_EQ(w.DokId, "003255000001") << "this year's receipt";
        EXPECT_TRUE(w.Ds->Empty());
        if (c.box) {
            std::string box = c.box;
            if (box.find("LAST") != std::string::npos)
                box = "Racun " + dokId + box.replace(box.find("LAST"), 4, last);
            bool told = false;
            for (const auto& m : boxes.Messages()) told |= m.text.find(box) != std::string::npos;
            EXPECT_TRUE(told) << box;
        }
        Exec("delete from vido_fiskal");
        EXPECT_EQ(device.racunCalls, 0);
    }
}

TEST_F(RacunTest, WireTransferAndCreditThroughTheBuyerDialog) {
    std::string askedFor;
    vido::SetBuyerDialog([&](QWidget*, const std::string& tip, vido::TType& out) {
        askedFor += tip;
        out.SetNoIVar("Sifra", "00042");
        out.SetNoIVar("Isecak", 77);
        out.SetNoIVar("Stampa", tip == "V");
        return 1;
    });
    std::string printed;
    vido::SetReportEngineFactory([&] { return std::make_unique<InvoiceSpy>(&printed); });
    auto& w = OpenWith(device);
    Search("123");
    std::string v = w.DokId;
    w.Racun("V");
    EXPECT_EQ(Header(v), (std::vector<std::string>{"V", "01", "120.00", "0.00", "0.00", "0.00",
                                                   "120.00", "true", "00042", "", "77"}));
    Search("124");
    std::string e = w.DokId;
    w.Racun("E");
    EXPECT_EQ(Header(e), (std::vector<std::string>{"E", "01", "99.90", "0.00", "0.00", "0.00",
                                                   "99.90", "false", "00042", "", "0"}));
    EXPECT_EQ(Scalar("select bool_and(stt_ver)::text from posl" + year +
                     ".vido_stav where dokid='" + e + "'"),
              "true");
    EXPECT_EQ(askedFor, "VE");
    EXPECT_EQ(printed, v + ";") << "the wire-transfer invoice is printed once it is stored";
    vido::SetReportEngineFactory(nullptr);
    EXPECT_EQ(device.racunCalls, 1) << "a credit sale is not printed";
}
