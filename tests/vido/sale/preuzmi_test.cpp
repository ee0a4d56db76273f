// Taking a master document over into the open receipt: the real take-over dialog on a
// master database of layout 2.000 over TCP, the copied lines as stored, the link, and the
// master connection closed on every path.
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "tests/support/masterdb.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditstring.h"
#include "vido/documents/tugovorpredracun.h"
#include "vido/sale/takeoverdialog.h"
#include "vido/sale/tnaplata.h"
#include "vido/sale/tvidobrowse.h"

namespace {

using vt::Pump;

// A device that completes every receipt.
class PrintingFp : public vt::FpDisplay {
public:
    rt::Value Racun(QWidget*, const std::string&, vido::TType& pay) override {
        // Every receipt is reported to the window as completed, whatever its text, so Racun("G")
        // stores the document.
        return vido::FpRacunResult(pay, true);
    }
};

class PreuzmiTest : public vt::SaleTest {
protected:
    void SetUp() override {
        vt::SaleTest::SetUp();
        // The base setup may have skipped for lack of a cluster; the master must be usable before
        // SysPos is pointed at it.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(master.Error(), "");
        master.PointSysPos();
        SysPos->SetNoIVar("Kli_Sifra", vt::MasterDb::kKlijent);
        SysPos->SetNoIVar("Obj_Sifra", vt::MasterDb::kObjekat);
        SysApp->SetNoIVar("MaxKusur", 5000);
        // Local articles for the codes the master documents use; without them the copied lines
        // could not be checked locally.
        Exec(
            "insert into artikli (sifra,orgsifra,naziv,jm,tarifa,cena) values"
            " ('000101','000101','ČOKOLADA','KOM',1,10),('000102','000102','KAFA','KOM',1,120),"
            " ('000103','000103','ŠEĆER','KG',2,1),('000104','000104','DOSTAVA','KOM',1,0)");
        // The real dialog is installed before the window exists, and TearDown removes it again so
        // no other test opens it.
        vido::SetTakeOverDialog(vido::RunUgovorPredracun);
        window = std::make_unique<vido::TMain>();
        window->Fp = &device;
        window->Create();
        window->show();
        Pump(5);
        // Cleared after the window is shown, so Messages reports only what the test itself caused.
        recorder.Clear();
    }
    void TearDown() override {
        vido::SetTakeOverDialog(nullptr);
        vt::SaleTest::TearDown();
    }

    // F9's branch: the cashier picks the kind, types the number, loads it and confirms (or
    // cancels). Returns what the scripts saw.
    void TakeOver(int kind, const QString& number, bool confirm = true) {
        vt::ModalScript script;
        // Runs once the dialog is shown: records whether the focus starts on EdtBroj, picks the
        // kind, types the number key by key, loads it with BtnPozovi and closes with Ok or Cancel.
        script.Do([&](QWidget* w) {
            auto* d = qobject_cast<vido::TUgovorPredracun*>(w);
            ASSERT_TRUE(d);
            dialogs.push_back(QApplication::focusWidget() == d->EdtBroj ? "EdtBroj" : "?");
            d->Lst->setCurrentIndex(kind);
            for (QChar c : number) QTest::keyClick(d->EdtBroj, c.toLatin1());
            QTest::mouseClick(d->BtnPozovi, Qt::LeftButton);
            QTest::mouseClick(confirm ? d->BtnOk : d->BtnCancel, Qt::LeftButton);
        });
        // Racun("U") opens the dialog through the installed hook; the pump lets queued events
        // finish before Done checks that the script ran.
        window->Racun("U");
        Pump(20);
        EXPECT_TRUE(script.Done());
    }
    std::string Title() const { return window->LblTitle->text().toStdString(); }
    std::string Messages() const {
        std::string out;
        for (const auto& m : recorder.Messages())
            out += (out.empty() ? "" : "\n") + m.title + "|" + m.text;
        return out;
    }
    int Documents() { return std::stoi(Scalar("select count(*) from posl" + year + ".vido_dok")); }

    // Built with the fixture, so SetUp checks its error text before anything else.
    vt::MasterDb master{"2.000"};
    vt::MessageRecorder recorder;
    PrintingFp device;
    std::vector<std::string> dialogs;
};

TEST_F(PreuzmiTest, ConfirmedDocumentsBecomeTheReceipt) {
    struct Case {
        int kind;
        QString number;
        std::vector<std::string> lines;  // "sifra kol cena iznos"
        std::string partner, link, total;
    } cases[] = {
        // 3 x 10.005 is copied as 30.02 although 3 x 10.01 is 30.03.
        {1,
         "4512",
         {"000101 3.000 10.01 30.02", "000102 1.500 120.00 180.00", "000103 2.000 0.50 1.00"},
         "00042",
         "001235004512",
         "211.02"},
        // A first line of amount 0 keeps the link.
        {1,
         "8",
         {"000104 1.000 0.00 0.00", "000102 2.000 120.00 240.00"},
         "00042",
         "001235000008",
         "240.00"},
        // A buyer unknown on the master: no partner, the link all the same.
        {0, "345", {"000101 3.000 10.01 30.02"}, "", "001230000345", "30.02"},
    };
    for (const Case& c : cases) {
        const std::string what = c.number.toStdString();
        // Each case starts on an empty receipt with a zero total, since a positive total blocks
        // the take-over.
        Exec("delete from posl" + year + ".vido_stav");
        window->Ds->ReFresh();
        window->SetIznos(rt::Money());
        TakeOver(c.kind, c.number);
        EXPECT_EQ(Stored(), c.lines) << what;
        EXPECT_EQ(window->Partner, c.partner) << what;
        EXPECT_EQ(window->LnkDokId, c.link) << what;
        // The total is the sum of the copied amounts, e.g. 30.02 + 180.00 + 1.00 = 211.02 for
        // document 4512.
        EXPECT_EQ(window->GetIznos().Text(), c.total) << what;
        EXPECT_EQ(Title(), "AppMod: Povezani dokument " + c.link) << what;
        EXPECT_EQ(window->Ds->RecNo(), long(c.lines.size())) << "on the last line " << what;
        EXPECT_EQ(window->brw->currentIndex().row() + 1, int(c.lines.size())) << what;
        EXPECT_EQ(Messages(), "") << what;
        // Zero here is the check that the master connection was closed after this case.
        EXPECT_EQ(master.SessionsSettled(0), 0) << what;
    }
    // Three cases, three dialogs, each opened with the focus on EdtBroj.
    EXPECT_EQ(dialogs, std::vector<std::string>(3, "EdtBroj"));
    // Taking over writes only lines; a vido_dok row comes only when the receipt is closed.
    EXPECT_EQ(Documents(), 0) << "nothing is stored until the receipt is closed";
    // Every copied line carries kid 123, the window's own DokId, magacin 001, today's date and
    // stt_rob true, so one distinct row remains.
    EXPECT_EQ(Rows("select distinct kid || '|' || dokid || '|' || magacin || '|' || "
                   "(datum = current_date)::text || '|' || stt_rob::text from posl" +
                   year + ".vido_stav"),
              (std::vector<std::vector<std::string>>{{"123|" + window->DokId + "|001|true|true"}}));
}

// 60 master lines of quantity 1; 60 x 12.00 gives the 720.00 total.
TEST_F(PreuzmiTest, ALongContractLeavesTheGridOnItsLastLine) {
    ASSERT_EQ(master.Exec("insert into artikli (maska, sifra, orgsifra, naziv) select 'M12301', "
                          "lpad((2000+i)::text,6,'0'), lpad(i::text,6,'0'), 'Artikal ' || i "
                          "from generate_series(1,60) i;"
                          "insert into dokument (kid, dokid, sifra, rac_broj) values "
                          "('123', '001235000060', '00042', 'UG-60');"
                          "insert into vpromet (kid, dokid, dokstav, magacin, sifra, tarifa, "
                          "stopa, izlaz, osnovica, porez) select '123', '001235000060', i, '001', "
                          "lpad((2000+i)::text,6,'0'), 2, 20, 1, 10, 2 "
                          "from generate_series(1,60) i;"),
              "");
    Exec(
        "insert into artikli (sifra,orgsifra,naziv,cena) select lpad((2000+i)::text,6,'0'), "
        "lpad((2000+i)::text,6,'0'), 'A' || i, 12 from generate_series(1,60) i");
    TakeOver(1, "60");
    EXPECT_EQ(Stored().size(), 60u);
    EXPECT_EQ(window->GetIznos().Text(), "720.00");
    // Grid and data set both end on row 60, the last copied line.
    EXPECT_EQ(window->brw->currentIndex().row() + 1, 60);
    EXPECT_EQ(window->Ds->RecNo(), 60);
}

TEST_F(PreuzmiTest, ADocumentWithoutLinesLinksAnEmptyReceipt) {
    // Document 7 has no lines on the master, yet its partner and link are still taken.
    TakeOver(1, "7");
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(window->Partner, "00043");
    EXPECT_EQ(window->LnkDokId, "001235000007");
    EXPECT_EQ(window->GetIznos().Text(), "0.00");
    EXPECT_EQ(master.SessionsSettled(0), 0);
}

TEST_F(PreuzmiTest, CancelledOrUnreachableChangesNothing) {
    const std::string dokId = window->DokId;
    // Cancelled after loading: no lines and no link.
    TakeOver(1, "4512", false);
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(window->LnkDokId, "");
    EXPECT_EQ(master.SessionsSettled(0), 0);

    // A wrong master password makes the master unreachable: a message, no dialog and the same
    // DokId.
    SysPos->SetNoIVar("Master_Pass", "kriva");
    vt::ModalScript script;
    window->Racun("U");
    EXPECT_EQ(Messages(), "Paznja|Maticni server nije dostupan !");
    EXPECT_TRUE(script.Shown().empty()) << "no dialog";
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_EQ(window->DokId, dokId);
    EXPECT_TRUE(Stored().empty());

    // Neither in stock-count mode nor onto a receipt with a positive total.
    SysPos->SetNoIVar("Master_Pass", master.Password());
    SysApp->SetNoIVar("Popis", true);
    recorder.Clear();
    window->Racun("U");
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(master.SessionsSettled(0), 0);
    SysApp->SetNoIVar("Popis", false);
    // A line of 000101 at 10.00 makes the total positive, so Racun("U") neither opens the dialog
    // nor changes the lines.
    Search("000101");
    window->Racun("U");
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(Stored(), std::vector<std::string>{"000101 1.000 10.00 10.00"});
    EXPECT_EQ(script.Unanswered(), 0) << "no dialog";
    EXPECT_EQ(master.SessionsSettled(0), 0);
}

TEST_F(PreuzmiTest, AFailedAppendCopiesNothing) {
    // The trigger rejects 000103, the third line of document 4512, so the copy fails after two
    // lines were sent.
    Exec(
        "create function public.odbij() returns trigger language plpgsql as $$ begin "
        "if new.sifra = '000103' then raise exception 'odbijeno'; end if; return new; end $$;"
        "create trigger odbij before insert on posl" +
        year + ".vido_stav for each row execute function public.odbij();");
    TakeOver(1, "4512");
    // The copy is all or nothing: no lines, no partner, no link, a zero total, the database error
    // first and the take-over failure last.
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(window->Ds->RowCount(), 0);
    EXPECT_EQ(window->Partner, "");
    EXPECT_EQ(window->LnkDokId, "");
    EXPECT_EQ(window->GetIznos().Text(), "0.00");
    ASSERT_FALSE(recorder.Messages().empty());
    EXPECT_NE(recorder.Messages().front().text.find("odbijeno"), std::string::npos);
    EXPECT_EQ(recorder.Messages().back().text, "Preuzimanje dokumenta nije uspelo !");
    EXPECT_EQ(master.SessionsSettled(0), 0);
}

TEST_F(PreuzmiTest, TheCashReceiptStoresTheBuyerAndTheLink) {
    TakeOver(1, "4512");
    const std::string dokId = window->DokId;
    vt::ModalScript script;
    script.Do([](QWidget* w) {
        ASSERT_TRUE(qobject_cast<vido::TNaplata*>(w));
        // End in the payment dialog pays the receipt as it stands.
        platform::SendKey(QApplication::focusWidget(), platform::K_END);
    });
    window->Racun("G");
    // Closing totals kol x cena per line again: 30.03 for the line copied as 30.02.
    EXPECT_EQ(Rows("select rtrim(partner), rtrim(lnk_dokid), iznos from posl" + year +
                   ".vido_dok where dokid = '" + dokId + "'"),
              (std::vector<std::vector<std::string>>{{"00042", "001235004512", "211.03"}}));
    // The link belongs to the stored receipt only and is cleared for the next one.
    EXPECT_EQ(window->LnkDokId, "");
}

}  // namespace
