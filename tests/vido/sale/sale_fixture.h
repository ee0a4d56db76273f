/*
 * A test fixture that opens a sale window on the test's own database and gives it a recording
 * display and a counting tone. SetUp returns early if the base fixture skipped or failed.
 * Otherwise it reads the year from SysApp, puts posl<year> on the search path, registers the
 * schemas, fills the register, shop and user records, and inserts tariffs, articles and barcodes.
 * It then installs the tone in place of the previous one. Open, Search and Stored all work through
 * the single window member, so Open must come before the other two. TearDown destroys that window
 * before it restores the tone.
 */
#pragma once
// A sale window on the test's own database: the year schema on the search path, the
// settings and user records of a configured register, a few articles, a customer display
// that records what it was told and an alert tone that only counts.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/keys.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "tests/support/modalscript.h"
#include "tests/support/quietfpdriver.h"
#include "tests/support/relatatest.h"
#include "tests/vido/controls/controls_host.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidostop.h"
#include "vido/shell/appsys.h"
#include "vido/shell/tfpdriver.h"

namespace vt {

// Keeps every pair of display lines it is given in shown, in order. Its Racun just hands back the
// payment data, so subclasses only override it when a test needs device behaviour.
class FpDisplay : public QuietFpDriver {
public:
    std::vector<std::pair<std::string, std::string>> shown;
    std::string ClassName() const override { return "TFpDisplay"; }
    bool Poruka(const std::string& l1, const std::string& l2) override {
        shown.emplace_back(l1, l2);
        return true;
    }
    // Returns the payment dialog's data unchanged, so a closing goes through as if the device
    // printed it.
    rt::Value Racun(QWidget*, const std::string&, vido::TType& pay) override {
        return pay.GetData();
    }
    // Gives an empty pair when nothing was shown yet, so a test on a fresh window compares against
    // two empty strings.
    std::pair<std::string, std::string> Last() const {
        return shown.empty() ? std::pair<std::string, std::string>() : shown.back();
    }
};

// Ignores both arguments of Start and only counts its calls. onStart lets a test act at the moment
// the tone starts.
class CountingTone : public vido::AlertTone {
public:
    int starts = 0;
    std::function<void()> onStart;
    void Start(int, int) override {
        ++starts;
        if (onStart) onStart();
    }
};

class SaleTest : public RelataTest {
protected:
    void SetUp() override {
        RelataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        // The year picked up here names the schema posl<year>, which Header, Stored and the tests'
        // own SQL all query.
        year = SysApp->Get("Godina").Text();
        const std::string path = "set search_path to public, root, funkcije, posl" + year + ";";
        // The same search path is set both on conn and through Exec.
        ASSERT_TRUE(relata::PGEXEC(conn, path));
        Exec(path);
        for (std::string schema : {std::string("public"), std::string("root"), "posl" + year})
            ASSERT_TRUE(relata::PGSCHEMAADD(conn, schema));
        SysPos->SetNoIVar("Kli_Sifra", "001");
        SysPos->SetNoIVar("Kli_Naziv", "Demo prodavnica d.o.o.");
        SysPos->SetNoIVar("Kli_Adresa", "Knez Mihailova 1");
        SysPos->SetNoIVar("Kli_Mesto", "Beograd");
        SysPos->SetNoIVar("Kli_Pib", "100000001");
        SysPos->SetNoIVar("Obj_Sifra", "002");
        SysPos->SetNoIVar("Obj_Naziv", "Prodavnica Čukarica");
        SysPos->SetNoIVar("Obj_Adresa", "Šumadijska 2");
        SysPos->SetNoIVar("Obj_Mesto", "Beograd");
        SysPos->SetNoIVar("Pos_Sifra", "003");
        SysPos->SetNoIVar("Pos_Driver", "FpTest");
        SysPos->SetNoIVar("Pos_Ibfm", "DE000001");
        SysPos->SetNoIVar("Master_Present", false);
        SysPos->SetNoIVar("Master_Search", false);
        SysPos->SetNoIVar("Master_Persist", false);
        SysUsr->SetNoIVar("UserName", "PERA");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrović");
        SysUsr->SetNoIVar("Sifra", "01");
        SysApp->SetNoIVar("Popis", false);
        Exec(
            "insert into tarife (sifra,naziv,stopa,fp_tarifa) values "
            "(1,'Opsta',20,1),(2,'Posebna',10,2);"
            "insert into artikli (sifra,orgsifra,naziv,jm,tarifa,cena) values"
            " ('000001','000123','ČOKOLADA ĐAK','KOM',1,120),"
            " ('000002','000124','ČOKOLADA MLEČNA','KOM',1,99.90),"
            " ('000003','000500','SIR BELI','KG',2,500),"
            " ('000004','0012AB','ARTIKAL AB','KOM',1,10),"
            " ('000005','0003*A','ARTIKAL ZVEZDA','KOM',1,7.50),"
            " ('000006','000777','KEKS PLAZMA','KOM',1,50),"
            " ('000007','000778','ŠEĆER','KG',2,500);"
            "insert into artikli_barkod (barkod,sifra) values ('8600000000017','000001'),"
            " ('12345678','000006'),('2000500','000003'),('2000778','000007'),"
            " ('2000123','000001');");
        // Keeps the tone that was installed so TearDown can put it back.
        previousTone = vido::SetAlertTone(&tone);
    }
    void TearDown() override {
        // The window is destroyed first, while the test tone and the database are still in place.
        window.reset();
        vido::SetAlertTone(previousTone);
        RelataTest::TearDown();
    }

    // The sale window with the display device, or with the test's own driver.
    vido::TMain& Open(vido::TFpDriver* driver = nullptr) {
        window = std::make_unique<vido::TMain>();
        // A null driver falls back to the recording display fp.
        window->Fp = driver ? driver : &fp;
        window->Create();
        window->show();
        QApplication::setActiveWindow(window.get());
        Pump(5);
        return *window;
    }
    // Types a search text and Enter into the search field.
    void Search(const QString& text) {
        // ASCII characters go through QTest as Latin-1 clicks, and other characters such as Č go
        // through platform::SendKey by code point. Enter is sent last, so "3*124" becomes five
        // clicks and then Return.
        for (QChar c : text) {
            if (c.unicode() < 128) QTest::keyClick(window->edtPretraga, c.toLatin1());
            else platform::SendKey(window->edtPretraga, c.unicode(), true);
        }
        QTest::keyClick(window->edtPretraga, Qt::Key_Return);
    }
    // Lines of the open receipt as stored: "sifra kol cena iznos".
    std::vector<std::string> Stored() {
        // Reads only the lines of the window's current DokId, in dokstav order, each joined by SQL
        // into one string. It needs an open window.
        std::vector<std::string> out;
        for (auto& r : Rows("select sifra||' '||kol||' '||cena||' '||iznos from posl" + year +
                            ".vido_stav where dokid='" + window->DokId + "' order by dokstav"))
            out.push_back(r[0]);
        return out;
    }
    std::string Shown(QLabel* l) const { return l->text().toStdString(); }

    std::string year;
    FpDisplay fp;
    CountingTone tone;
    vido::AlertTone* previousTone = nullptr;
    std::unique_ptr<vido::TMain> window;
};

}  // namespace vt
