// The settings dialog over the settings row: loading, the fiscal model choice, the master
// rule, close = save, texts that must read back exactly, and failed or incomplete saves.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/support/fitcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/tboxgroup.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/setup/postavkarow.h"
#include "vido/setup/tlogin.h"
#include "vido/setup/tpostavka.h"

namespace {

using vido::TPostavka;

// The column order here fixes the order of cells in Joined. The expected strings in the save tests
// follow it exactly.
const char* const kRowColumns =
    "kli_sifra, kli_naziv, kli_pib, kli_obveznik, kli_tekuci, obj_sifra, obj_naziv, obj_maska, "
    "pos_sifra, pos_ibfm, pos_cp_latin, pos_driver, pos_type, pos_file, pos_ip, pos_port, "
    "pos_speed, "
    "nfp_driver, nfp_type, nfp_port, nfp_speed, master_present, master_search, master_persist, "
    "master_host, master_db, master_user, master_pass, master_verzija";

// Fills moduli with four fiscal models and two others. Galeb has COM, 19200, port 1. Gen200 mreža
// has TCP, speed 0, port 20, an address and a folder. Čudni has the type "Golub", which is not in
// the type list. The two 'NF' models have no communication values at all, so choosing one fills
// nothing.
class Postavka : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(
            "insert into moduli (sifra, tip, naziv, klasa, \"CommType\", \"CommSpeed\", "
            "\"CommPort\", "
            "\"CommIp\", \"CommFile\") values "
            "('001', 'FP', 'Simulacija', 'FpTest', 'Test', 0, 0, '', ''), "
            "('002', 'FP', 'Galeb', 'FpGaleb', 'COM', 19200, 1, '', ''), "
            "('003', 'FP', 'Gen200 mreža', 'FpGen200n', 'TCP', 0, 20, '192.168.0.100', 'C:\\FP'), "
            "('004', 'FP', 'Čudni', 'FpCudni', 'Golub', 9600, 2, '', '')");
        Exec(
            "insert into moduli (sifra, tip, naziv, klasa) values "
            "('001', 'NF', 'Bez štampača', 'NfNoPrinter'), ('002', 'NF', 'Epson', 'NfEpson')");
    }

    // A complete row on the Galeb with hand-set communication values.
    void CompleteRow() {
        // The row uses Galeb, but its port 7, speed 9600, file and address differ from Galeb's
        // model values. Tests can then tell the saved communication from the model's defaults. No
        // master is present, search and persist are on, and the version is 1.500.
        Exec(
            "insert into postavka (kli_sifra, kli_naziv, kli_pib, kli_obveznik, obj_sifra, "
            "obj_naziv, "
            "pos_sifra, pos_ibfm, pos_cp_latin, pos_driver, pos_type, pos_file, pos_ip, pos_port, "
            "pos_speed, "
            "nfp_driver, nfp_type, nfp_port, nfp_speed, master_present, master_search, "
            "master_persist, "
            "master_host, master_verzija) values "
            "('001', 'Firma Šabac', '101', false, '002', 'Objekat', '003', 'AB123456', false, "
            "'FpGaleb', "
            "'COM', '/dev/ttyS9', '10.0.0.7', 7, 9600, 'NfEpson', 'LPT', 2, 4800, false, true, "
            "true, "
            "'master', '1.500')");
    }

    // The one row's cells as the server gives them, each followed by "|".
    std::string Joined() {
        std::string out;
        // Every row's cells are appended, so a second row in postavka would show up as a longer
        // string.
        for (const auto& row : Rows(std::string("select ") + kRowColumns + " from postavka"))
            for (const auto& cell : row) out += cell + "|";
        return out;
    }

    static void Show(TPostavka& d) {
        d.Create();
        d.show();
        QApplication::setActiveWindow(&d);
    }
};

TEST_F(Postavka, LoadShowsTheRowMarksAndCaptions) {
    CompleteRow();
    TPostavka d;
    Show(d);
    EXPECT_EQ(d.windowTitle(), "Postavka");
    EXPECT_EQ(d.EdtPosKli->text(), "001");
    EXPECT_EQ(rt::RTrim(d.EdtFrmNaziv->text().toStdString()), "Firma Šabac");
    EXPECT_EQ(d.LstFpDriver->currentText(), "Galeb");
    EXPECT_EQ(d.LstFpType->currentText(), "COM");
    EXPECT_EQ(d.LstFpSpeed->GetData(), rt::Value(9600));
    EXPECT_EQ(d.LstNfDriver->currentText(), "Epson");
    EXPECT_EQ(d.EdtNfPort->value(), 2);
    // The saved communication, not the model's.
    EXPECT_EQ(d.EdtFpPort->value(), 7);
    EXPECT_EQ(rt::RTrim(d.EdtFpIp->text().toStdString()), "10.0.0.7");
    EXPECT_EQ(d.EdtFpFile->text(), "/dev/ttyS9");
    EXPECT_EQ(d.LstMbVerzija->currentText(), "1.500 2009,2010");

    // Each mark's caption follows its state. kli_obveznik false reads "Van PDV-a" and true reads
    // "Obveznik PDV-a". pos_cp_latin false reads "Ćirilica" and true reads "Latinica".
    // master_search true reads "%A%" and false reads "A%". The two master marks have no caption.
    struct Mark {
        QCheckBox* box;
        bool ticked;
        const char* caption;
    } marks[] = {{d.ChkFrmPdv, false, "Van PDV-a"},
                 {d.ChkFpCp, false, "Ćirilica"},
                 {d.ChkPosTrazi, true, "%A%"},
                 {d.ChkPosMb, false, ""},
                 {d.ChkPosPers, true, ""}};
    for (const Mark& m : marks) {
        EXPECT_EQ(m.box->isChecked(), m.ticked) << m.box->objectName().toStdString();
        EXPECT_EQ(m.box->text().toStdString(), m.caption) << m.box->objectName().toStdString();
    }
    // Without a master server the firm and the shop are typed in.
    EXPECT_TRUE(d.GrpFirma->isEnabled());
    EXPECT_TRUE(d.GrpObjekat->isEnabled());
    EXPECT_FALSE(d.GrpMb->isEnabled());
    EXPECT_FALSE(d.ChkPosPers->isEnabled());
    EXPECT_EQ(d.findChild<QLabel*>("LblFpDriver")->text(), "Model");
    EXPECT_FALSE(vt::SaveScreenshot(&d, "setup_postavka").isEmpty());
}

TEST_F(Postavka, OtherMarksAndValuesWithoutAListRow) {
    Exec(
        "insert into postavka (kli_sifra, obj_sifra, pos_sifra, kli_obveznik, pos_cp_latin, "
        "master_search, "
        "master_present, pos_driver, pos_speed, master_verzija) values "
        "('1', '2', '3', true, true, false, true, 'FpNema', 12345, '1.5')");
    TPostavka d;
    Show(d);
    EXPECT_EQ(d.ChkFrmPdv->text(), "Obveznik PDV-a");
    EXPECT_EQ(d.ChkFpCp->text(), "Latinica");
    EXPECT_EQ(d.ChkPosTrazi->text(), "A%");
    EXPECT_TRUE(d.GrpMb->isEnabled());
    EXPECT_FALSE(d.GrpFirma->isEnabled());
    EXPECT_FALSE(d.GrpObjekat->isEnabled());
    EXPECT_TRUE(d.ChkPosPers->isEnabled());
    // LstFpDriver and LstFpSpeed are cast to TArListBox so that one initializer list can hold them
    // together with LstMbVerzija.
    for (vido::TArListBox* l : {static_cast<vido::TArListBox*>(d.LstFpDriver),
                                static_cast<vido::TArListBox*>(d.LstFpSpeed), d.LstMbVerzija}) {
        EXPECT_TRUE(l->GetData().IsNil()) << l->objectName().toStdString();
        EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
    }
    d.close();  // values without a list row are saved as null
    // coalesce turns each null into the word "null", so the three values read as one string.
    EXPECT_EQ(Scalar("select coalesce(pos_driver, 'null') || coalesce(pos_speed::text, 'null') || "
                     "coalesce(master_verzija, 'null') from postavka"),
              "nullnullnull");
}

TEST_F(Postavka, ChoosingAModelFillsTheCommunicationLoadingDoesNot) {
    CompleteRow();
    TPostavka d;
    Show(d);
    d.LstFpDriver->setFocus();
    QTest::keyClick(d.LstFpDriver, Qt::Key_Down);  // Galeb -> Gen200 mreža
    EXPECT_EQ(d.LstFpDriver->currentText(), "Gen200 mreža");
    EXPECT_EQ(d.LstFpType->currentText(), "TCP");
    // Gen200 mreža's speed 0 has no row in the speed list, so the speed is nil rather than 0.
    EXPECT_TRUE(d.LstFpSpeed->GetData().IsNil());  // speed 0 is no row
    EXPECT_EQ(d.EdtFpPort->value(), 20);
    EXPECT_EQ(rt::RTrim(d.EdtFpIp->text().toStdString()), "192.168.0.100");
    EXPECT_EQ(d.EdtFpFile->text(), "C:\\FP");

    QTest::keyClick(d.LstFpDriver, Qt::Key_Up);  // back to Galeb: its values replace them
    EXPECT_EQ(d.LstFpType->currentText(), "COM");
    EXPECT_EQ(d.LstFpSpeed->GetData(), rt::Value(19200));
    EXPECT_EQ(d.EdtFpPort->value(), 1);
    EXPECT_EQ(d.EdtFpIp->text().trimmed(), "");

    // A non-fiscal model fills nothing.
    d.LstNfDriver->setFocus();
    // Up moves from Epson to Bez štampača. The type LPT and port 2 loaded from the row stay as
    // they were.
    QTest::keyClick(d.LstNfDriver, Qt::Key_Up);
    EXPECT_EQ(d.LstNfDriver->currentText(), "Bez štampača");
    EXPECT_EQ(d.LstNfType->currentText(), "LPT");
    EXPECT_EQ(d.EdtNfPort->value(), 2);

    // Closing saves. The new dialog loads port 1 and COM from the row just written, not from any
    // model.
    d.close();
    TPostavka again;
    Show(again);
    EXPECT_EQ(again.EdtFpPort->value(), 1);  // what was saved, not the model's defaults
    EXPECT_EQ(again.LstFpType->currentText(), "COM");
}

TEST_F(Postavka, ModelWithAnUnknownTypeLeavesTheRowIncomplete) {
    CompleteRow();
    // Marker is set in SysPos only, so it survives only if the save does not reload SysPos.
    SysPos->SetNoIVar("Marker", 1);
    TPostavka d;
    Show(d);
    d.LstFpDriver->setFocus();
    QTest::keyClick(d.LstFpDriver, Qt::Key_Down);
    QTest::keyClick(d.LstFpDriver, Qt::Key_Down);  // Čudni, type "Golub"
    EXPECT_EQ(d.LstFpDriver->currentText(), "Čudni");
    // The model's type "Golub" has no row in the type list, so the type stays nil. The model's
    // port 2 is still filled in.
    EXPECT_TRUE(d.LstFpType->GetData().IsNil());
    EXPECT_EQ(d.EdtFpPort->value(), 2);
    // The incomplete row brings up the warning, and Ok is false. Even so, pos_driver is written as
    // FpCudni with a null type, while SysPos keeps Marker.
    d.close();
    EXPECT_EQ(Shown(), "Paznja|Konfiguracioni podaci nisu kompletni !");
    EXPECT_FALSE(d.Ok);
    EXPECT_EQ(SysPos->Get("Marker").Int(), 1);  // SysPos untouched
    EXPECT_EQ(Scalar("select pos_driver || coalesce(pos_type, '-') from postavka"), "FpCudni-");
}

TEST_F(Postavka, MasterRuleFollowsTheClick) {
    CompleteRow();
    TPostavka d;
    Show(d);
    // Persist is ticked before the clicks, to show that the master rule changes which controls are
    // enabled but never ticks or unticks a mark.
    d.ChkPosPers->setChecked(true);
    QTest::mouseClick(d.ChkPosMb, Qt::LeftButton, {},
                      QPoint(8, 9));  // on the box: it has no caption
    // With master ticked, the master group and the persist mark are enabled. The firm and shop
    // groups, the logo button and the PDV mark are disabled.
    EXPECT_TRUE(d.ChkPosMb->isChecked());
    EXPECT_TRUE(d.GrpMb->isEnabled());
    EXPECT_TRUE(d.ChkPosPers->isEnabled());
    EXPECT_FALSE(d.GrpFirma->isEnabled());
    EXPECT_FALSE(d.GrpObjekat->isEnabled());
    EXPECT_FALSE(d.BtnObjLogo->isEnabled());
    EXPECT_FALSE(d.ChkFrmPdv->isEnabled());
    QTest::mouseClick(d.ChkPosMb, Qt::LeftButton, {},
                      QPoint(8, 9));  // on the box: it has no caption
    // Unticking reverses every enable and disable. The persist mark is disabled but keeps its
    // tick, which is saved as true.
    EXPECT_FALSE(d.GrpMb->isEnabled());
    EXPECT_FALSE(d.BtnMbSinhro->isEnabled());
    EXPECT_TRUE(d.GrpFirma->isEnabled());
    EXPECT_TRUE(d.BtnObjPotpis->isEnabled());
    EXPECT_FALSE(d.ChkPosPers->isEnabled());
    EXPECT_TRUE(d.ChkPosPers->isChecked());  // the rule changes no mark
    // Clicking the PDV mark flips it to ticked, and its caption flips with it. The save then
    // writes kli_obveznik true.
    QTest::mouseClick(d.ChkFrmPdv, Qt::LeftButton);
    EXPECT_EQ(d.ChkFrmPdv->text(), "Obveznik PDV-a");
    d.close();
    EXPECT_EQ(Scalar("select master_present::text || master_persist::text || kli_obveznik::text "
                     "from postavka"),
              "falsetruetrue");
}

TEST_F(Postavka, CloseWritesExactlyWhatTheControlsShow) {
    CompleteRow();
    TPostavka d;
    Show(d);
    d.EdtFrmPib->setFocus();
    d.EdtFrmPib->selectAll();
    // The typed "12a3b4" replaces the selected text and ends up as 1234, which is saved padded to
    // 20.
    vt::TypeText(d.EdtFrmPib, "12a3b4");  // letters are dropped
    d.EdtMbPass->setText("tajna");
    d.LstNfSpeed->setFocus();
    // Down moves the NF speed from 4800 to the next list row, and 9600 is what the save writes for
    // nfp_speed.
    QTest::keyClick(d.LstNfSpeed, Qt::Key_Down);
    d.EdtFpPort->setValue(4);
    EXPECT_EQ(d.EdtMbPass->echoMode(), QLineEdit::Password);

    // Params is read before closing, so it holds what the controls show at the moment the save
    // happens.
    vido::PostavkaParams shown = d.Params();
    d.close();
    EXPECT_TRUE(d.Ok);
    EXPECT_EQ(Shown(), "");
    auto pad = [](const char* text, long width) { return rt::PadR(text, width); };
    // Texts are saved padded to their column widths: names 40, PIB 20, IP 15, master user,
    // password and version 10. Empty text fields are written as spaces rather than null. Booleans
    // read back as f/t.
    EXPECT_EQ(Joined(), "001|" + pad("Firma Šabac", 40) + "|" + pad("1234", 20) + "|f|" +
                            pad("", 20) + "|002|" + pad("Objekat", 40) + "|" + pad("", 6) +
                            "|003|AB123456|f|FpGaleb|COM|/dev/ttyS9|" + pad("10.0.0.7", 15) +
                            "|4|9600|NfEpson|LPT|2|9600|f|t|t|" + pad("master", 40) + "|" +
                            pad("", 40) + "|" + pad("", 10) + "|" + pad("tajna", 10) + "|" +
                            pad("1.500", 10) + "|");
    // SysPos holds the stored row, every column by name.
    EXPECT_EQ(SysPos->Get("Kli_Pib").Text(), rt::PadR("1234", 20));
    // SysPos is read with mixed-case names, while the save stores the columns. The lookups rely on
    // case not mattering.
    EXPECT_EQ(SysPos->Get("Pos_Port").Int(), 4);
    EXPECT_EQ(SysPos->Get("NFP_Speed").Int(), 9600);
    // Params is a list of name/value pairs. Only KLIPIB is checked, and it must already carry the
    // padding.
    for (const auto& [name, value] : shown) {
        if (name == "KLIPIB") {
            EXPECT_EQ(value, rt::Value(rt::PadR("1234", 20)));
        }
    }
}

TEST_F(Postavka, SaveStatementText) {
    vido::PostavkaParams p;
    // All 35 parameters start as nil, in the order the statement lists its columns. Any name left
    // unset must come out as null.
    for (const char* name :
         {"KLISIFRA", "KLINAZIV",  "KLIADRESA", "KLIMESTO", "KLIPIB",    "KLIMB",    "KLISD",
          "KLIPDV",   "KLITEKUCI", "OBJSIFRA",  "OBJNAZIV", "OBJADRESA", "OBJMESTO", "OBJMASKA",
          "POSSIFRA", "POSIBFM",   "POSCP",     "FPDRIVER", "FPTYPE",    "FPFILE",   "FPIP",
          "FPPORT",   "FPSPEED",   "NFDRIVER",  "NFTYPE",   "NFPORT",    "NFSPEED",  "PRESENT",
          "PRETRAGA", "PERSIST",   "HOST",      "DB",       "USER",      "PASS",     "VERZIJA"})
        p.emplace_back(name, rt::Value());
    // Replaces the value of every parameter with the given name. A name that is not in the list
    // changes nothing.
    auto set = [&p](const char* name, rt::Value v) {
        for (auto& [n, value] : p)
            if (n == name) value = v;
    };
    set("KLISIFRA", "001");
    set("KLINAZIV", "O'Brien Đ");
    set("KLIPDV", true);
    set("POSCP", false);
    set("FPFILE", "C:\\x");
    set("FPPORT", 3);
    set("FPSPEED", 19200);
    set("VERZIJA", "1.500     ");
    // The statement is compared byte for byte, spaces and \r\n included. The mapping shows here:
    // KLIPDV becomes kli_obveznik, POSCP becomes pos_cp_latin, PRETRAGA becomes master_search.
    // O'Brien gets a doubled quote, and C:\x is written as E'C:\\x'. Numbers and booleans are
    // bare, the padded version is kept as given, and stamp is set to now().
    EXPECT_EQ(vido::PostavkaSaveStatement(p),
              "update postavka\r\n"
              "set kli_sifra='001', kli_naziv='O''Brien Đ', kli_adresa=null, kli_mesto=null, "
              "kli_pib=null, "
              "kli_mb=null, kli_sd=null, kli_obveznik=true, kli_tekuci=null,\r\n"
              "obj_sifra=null, obj_naziv=null, obj_adresa=null, obj_mesto=null, obj_maska=null,\r\n"
              "pos_sifra=null, pos_ibfm=null, pos_cp_latin=false,\r\n"
              "pos_driver=null, pos_type=null, pos_file=E'C:\\\\x', pos_ip=null, pos_port=3, "
              "pos_speed=19200, \r\n"
              "nfp_driver=null, nfp_type=null, nfp_port=null, nfp_speed=null,\r\n"
              "master_present=null, master_search=null, master_persist=null, master_host=null, "
              "master_db=null, "
              "master_user=null, master_pass=null, master_verzija='1.500     ',\r\n"
              "stamp=now();\r\n");
}

TEST_F(Postavka, BackslashesAndQuotesReadBackSaveAfterSave) {
    CompleteRow();
    // The file path ends in a backslash and holds quotes, and the name mixes both quote kinds, a
    // backslash and non-ASCII letters. Three save-and-reload rounds must return them unchanged.
    const std::string file = "C:\\Fiskal\\ulaz 'A'\\";
    const std::string name = "Radnja \"Kod Đoke\" O'Brien \\ Ž";
    std::string first;
    std::map<std::string, std::string> typed;  // every other text field: as it was set
    for (int round = 1; round <= 3; ++round) {
        TPostavka d;
        Show(d);
        if (round == 1) {
            d.EdtFpFile->clear();
            // The two leading spaces and the trailing one are not kept: pos_file reads back as the
            // bare path.
            vt::TypeText(d.EdtFpFile, QString::fromStdString("  " + file + " "));
            d.EdtFrmNaziv->clear();
            vt::TypeText(d.EdtFrmNaziv, QString::fromStdString(name));
            for (auto* e : d.findChildren<vido::TEditString*>()) {
                if (e == d.EdtFpFile || e == d.EdtFrmNaziv) continue;
                // Each other text field gets quote, backslash and non-ASCII characters followed by
                // its own object name, cut to the field's Length so the value fits and is distinct
                // per field.
                const std::string v =
                    rt::Left("'\\Šđ\"" + e->objectName().toStdString(), e->Length);
                e->setText(QString::fromStdString(v));
                typed[e->objectName().toStdString()] = v;
            }
        } else {
            for (auto* e : d.findChildren<vido::TEditString*>()) {
                const std::string n = e->objectName().toStdString();
                if (e == d.EdtMbPass) {
                    EXPECT_EQ(e->text(), "") << round;  // kept in the row, never shown
                } else if (typed.count(n)) {
                    // Values come back padded to the field width, so they are compared
                    // right-trimmed.
                    EXPECT_EQ(rt::RTrim(e->text().toStdString()), typed[n]) << round << " " << n;
                }
            }
        }
        d.close();
        EXPECT_TRUE(d.Ok) << round;
        EXPECT_EQ(Scalar("select pos_file from postavka"), file) << round;
        EXPECT_EQ(Scalar("select rtrim(kli_naziv) from postavka"), name) << round;
        EXPECT_EQ(SysPos->Get("Pos_File").Text(), file) << round;
        // Round 1's row is the reference. Rounds 2 and 3 save the reloaded controls untouched and
        // must write exactly the same row.
        if (round == 1) first = Joined();
        EXPECT_EQ(Joined(), first) << round;
    }
    EXPECT_EQ(typed.size(), 19u);
}

TEST_F(Postavka, FailedSaveKeepsTheRowAndSysPos) {
    CompleteRow();
    // The role is created only if missing, so the test can run again on the same server. It may
    // read every public table but not update postavka.
    Exec(
        "do $$ begin if not exists (select from pg_roles where rolname = 'vido_setup_readonly') "
        "then "
        "create role vido_setup_readonly login; end if; end $$");
    Exec("grant usage on schema root, funkcije to vido_setup_readonly");
    Exec("grant select on all tables in schema public to vido_setup_readonly");
    Exec("revoke update on postavka from vido_setup_readonly");
    // The session is reopened as that role, and the types are loaded again for the new connection
    // before any query relies on them.
    oPg->DisConnect();
    ASSERT_TRUE(oPg->Connect(ConnInfo() + " user=vido_setup_readonly")) << oPg->ErrorMessage();
    ASSERT_TRUE(relata::PGTYPES(nullptr));
    // SysPos is reduced to one field with the value "old", so any reload after the failed save
    // would show.
    SysPos->SetData(rt::Value::List({rt::Value::List({"KLI_SIFRA", "old"})}));
    const std::string before = Joined();

    TPostavka d;
    Show(d);
    d.EdtFrmNaziv->setText("Novo ime");
    d.close();
    EXPECT_FALSE(d.Ok);
    ASSERT_EQ(boxes.Messages().size(), 2u);  // the server's refusal, then ours
    // The first box comes from the server's refusal and names the table. The second is the
    // dialog's own warning.
    EXPECT_NE(boxes.Messages()[0].text.find("postavka"), std::string::npos);
    EXPECT_EQ(boxes.Messages()[1].title + "|" + boxes.Messages()[1].text,
              "Paznja|Postavka neuspesno upisana.");
    EXPECT_EQ(Joined(), before);
    EXPECT_EQ(SysPos->Size(), 1u);
    EXPECT_EQ(SysPos->Get("Kli_Sifra").Text(), "old");
}

// Checks PostavkaComplete on its own. A blank firm code counts as complete but "***" does not. A
// blank driver, an empty or nil type, or an all-space IBFM each make the row incomplete.
TEST_F(Postavka, CompletenessRule) {
    struct Case {
        const char* kli;
        const char* driver;
        rt::Value type;
        const char* ibfm;
        bool complete;
    } cases[] = {
        {"001", "FpTest", "Test", "AB1", true},       {"   ", "FpTest", "Test", "AB1", true},
        {"***", "FpTest", "Test", "AB1", false},      {"001", "   ", "Test", "AB1", false},
        {"001", "FpTest", "", "AB1", false},          {"001", "FpTest", rt::Value(), "AB1", false},
        {"001", "FpTest", "Test", "        ", false},
    };
    for (const Case& c : cases) {
        vido::TType row;
        row.SetData(rt::Value::List(
            {rt::Value::List({"KLI_SIFRA", c.kli}), rt::Value::List({"OBJ_SIFRA", "002"}),
             rt::Value::List({"POS_SIFRA", "003"}), rt::Value::List({"POS_DRIVER", c.driver}),
             rt::Value::List({"POS_TYPE", c.type}), rt::Value::List({"POS_IBFM", c.ibfm})}));
        EXPECT_EQ(vido::PostavkaComplete(row), c.complete)
            << c.kli << "/" << c.driver << "/" << c.ibfm;
    }
}

TEST_F(Postavka, EscapeDoesNotCloseOnlyTheWindowCloseDoes) {
    CompleteRow();
    TPostavka d;
    d.Create();
    vt::ModalScript script;
    bool openAfterEsc = false;
    // Escape is sent first, then the dialog is checked to be still open, and only then is the
    // window closed. Closing saves, so Ok ends true.
    script.Key(Qt::Key_Escape).Do([&](QWidget* w) { openAfterEsc = w->isVisible(); }).Close();
    d.ShowModal(d.EdtPosKli);
    EXPECT_TRUE(openAfterEsc);
    EXPECT_TRUE(d.Ok);
    EXPECT_EQ(script.Unanswered(), 0);
}

TEST_F(Postavka, FromTheLoginDialogClosingRewritesTheRowAndReloadsSysPos) {
    CompleteRow();
    // The stamp is set back, so a newer stamp afterwards proves the row was written again.
    Exec("update postavka set stamp = '2001-01-01'");
    SysPos->SetData(rt::Value::List({rt::Value::List({"POS_SIFRA", "old"})}));
    vido::TLogIn login;
    login.Create();
    login.show();
    QApplication::setActiveWindow(&login);
    vt::ModalScript script;
    script.Close();
    // The config icon opens Postavka modally. The script closes it, which saves; SysPos is then
    // reloaded from the row ("003") and the login dialog stays open.
    QTest::mouseClick(login.IcoConfig, Qt::LeftButton);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Postavka");
    EXPECT_EQ(Scalar("select stamp > '2001-01-01' from postavka"), "t");
    EXPECT_EQ(SysPos->Get("Pos_Sifra").Text(), "003");
    EXPECT_TRUE(login.isVisible());
}

// The device-article mirror belongs to the device it was programmed into: a save that points
// at another model, file, address or port offers to empty it, and Da does.
TEST_F(Postavka, AnotherDeviceOffersToEmptyTheArticleMirror) {
    // Covers model, port, address and folder changes against a filled mirror, answered Da and Ne.
    // An IBFM-only change and an empty mirror must bring up no question.
    struct Case {
        const char* what;
        std::function<void(TPostavka&)> change;
        bool mirrorFilled;
        const char* answer;  // "" when no question may come
        const char* left;    // mirror rows after the save
    } cases[] = {
        {"model", [](TPostavka& d) { QTest::keyClick(d.LstFpDriver, Qt::Key_Down); }, true, "Da",
         "0"},
        {"model, Ne", [](TPostavka& d) { QTest::keyClick(d.LstFpDriver, Qt::Key_Down); }, true,
         "Ne", "2"},
        {"port", [](TPostavka& d) { d.EdtFpPort->setValue(8); }, true, "Da", "0"},
        {"address", [](TPostavka& d) { d.EdtFpIp->setText("10.0.0.8"); }, true, "Da", "0"},
        {"folder", [](TPostavka& d) { d.EdtFpFile->setText("/dev/ttyS8"); }, true, "Da", "0"},
        {"IBFM only", [](TPostavka& d) { d.EdtFpIbfm->setText("CD654321"); }, true, "", "2"},
        {"model, empty mirror", [](TPostavka& d) { QTest::keyClick(d.LstFpDriver, Qt::Key_Down); },
         false, "", "0"},
    };
    for (const Case& c : cases) {
        // Both tables are emptied each round, so every case starts from the same row and mirror.
        Exec("delete from postavka; delete from fp_artikli");
        CompleteRow();
        if (c.mirrorFilled)
            Exec(
                "insert into fp_artikli (naziv, sifra, plu, tarifa, jm, cena, stt) values "
                "('SIR', '000001', 1, 1, 'KOM', 100, true), ('HLEB', '000002', 2, 1, 'KOM', 50, "
                "true)");
        TPostavka d;
        Show(d);
        // Focus goes to the driver list so that the Down keys in the model cases reach it.
        d.LstFpDriver->setFocus();
        c.change(d);
        vt::ModalScript script;
        // No step is queued when no question may come. Shown().size() of 0 then confirms none
        // appeared.
        if (*c.answer) script.Press(QString::fromUtf8(c.answer));
        d.close();
        ASSERT_EQ(script.Shown().size(), *c.answer ? 1u : 0u) << c.what;
        if (*c.answer) {
            EXPECT_EQ(script.Shown()[0].title, "Paznja") << c.what;
            EXPECT_EQ(script.Shown()[0].buttons, QStringList({"Ne", "Da"})) << c.what;
            EXPECT_TRUE(script.Shown()[0].text.contains("Fiskalni uredjaj je promenjen."))
                << c.what;
        }
        EXPECT_EQ(script.Unanswered(), 0) << c.what;
        EXPECT_TRUE(d.Ok) << c.what;
        // Da leaves 0 mirror rows and Ne leaves both. No question means both stay when the mirror
        // was filled, and 0 when it was empty.
        EXPECT_EQ(Scalar("select count(*) from fp_artikli"), c.left) << c.what;
    }
}

// The demo's device models, each chosen by the keys, read whole in the closed list: measured
// with the field's own font, and every group of the upper band still inside the window.
class PostavkaModels : public vt::SetupTest {};

TEST_F(PostavkaModels, EveryDemoModelReadsWholeInItsField) {
    // The demo data must supply more than five models in each list for the check at 812.
    LoadDemoTwice("40_setup.sql");
    Exec(
        "insert into postavka (kli_sifra, obj_sifra, pos_sifra, pos_driver, nfp_driver) values "
        "('001', '002', '003', 'FpTest', 'NfNoPrinter')");
    TPostavka d;
    d.Create();
    d.show();
    QApplication::setActiveWindow(&d);
    QString longest;
    for (vido::TDsListBox* list : {d.LstFpDriver, d.LstNfDriver}) {
        ASSERT_GT(list->count(), 5) << list->objectName().toStdString();
        list->setFocus();
        while (list->currentIndex() > 0) QTest::keyClick(list, Qt::Key_Up);
        for (int i = 0; i < list->count(); ++i) {
            if (i > 0) QTest::keyClick(list, Qt::Key_Down);
            ASSERT_EQ(list->currentIndex(), i);
            const QString shown = list->currentText();
            if (list == d.LstFpDriver && shown.size() > longest.size()) longest = shown;
            // The cursor at position 0 keeps the start of each model name in view in the closed
            // list.
            EXPECT_EQ(list->lineEdit()->cursorPosition(), 0) << shown.toStdString();
            EXPECT_TRUE(vt::ClippedTexts(list).empty())
                << testing::PrintToString(vt::ClippedTexts(list));
        }
        // Each list must end at least 4 pixels inside its parent's right edge.
        EXPECT_LE(list->geometry().right(), list->parentWidget()->width() - 4)
            << list->objectName().toStdString();
    }
    EXPECT_EQ(longest, "Simulacija (bez uređaja)");
    const std::vector<QWidget*> groups = {d.GrpOpste,   d.GrpFp,     d.GrpMb, d.GrpFirma,
                                          d.GrpObjekat, d.GrpFpComm, d.GrpNf};
    // Every group must lie inside the window, and each pair i < j is checked once for overlap.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_TRUE(d.rect().contains(groups[i]->geometry())) << i;
        for (std::size_t j = i + 1; j < groups.size(); ++j)
            EXPECT_FALSE(groups[i]->geometry().intersects(groups[j]->geometry())) << i << " " << j;
    }
    // The longest fiscal model name is shown before the labels and buttons are checked for clipped
    // captions.
    d.LstFpDriver->setCurrentText(longest);
    // The narrower groups beside it keep their captions whole (entry fields scroll).
    for (QWidget* w : d.findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
        EXPECT_TRUE(vt::ClippedTexts(w).empty()) << testing::PrintToString(vt::ClippedTexts(w));
    }
    EXPECT_FALSE(vt::SaveScreenshot(&d, "setup_postavka_models").isEmpty());
}

// The question shows which of its buttons Enter presses: "Ne" first, "Da" after Tab; Enter
// then answers with the one shown.
TEST_F(Postavka, TheMirrorQuestionShowsTheFocusedButton) {
    Exec("delete from postavka; delete from fp_artikli");
    CompleteRow();
    Exec(
        "insert into fp_artikli (naziv, sifra, plu, tarifa, jm, cena, stt) values "
        "('SIR', '000001', 1, 1, 'KOM', 100, true)");
    TPostavka d;
    Show(d);
    d.LstFpDriver->setFocus();
    QTest::keyClick(d.LstFpDriver, Qt::Key_Down);
    // The default button of the box on top, and a screenshot of it.
    std::vector<QString> shown;
    // Returns a step that joins the text of the box's default button with '&' removed and saves a
    // screenshot. "Ne" and then "Da" recorded shows Tab moved the default.
    auto look = [&shown](const char* name) {
        return [&shown, name](QWidget* w) {
            QString which;
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isDefault()) which += b->text().remove('&');
            shown.push_back(which);
            EXPECT_FALSE(vt::SaveScreenshot(w, name).isEmpty());
        };
    };
    vt::ModalScript script;
    // Return is pressed while "Da" is the default, so the answer is Da and the one mirror row is
    // removed.
    script.Do(look("postavka_mirror_ne"))
        .Key(Qt::Key_Tab)
        .Do(look("postavka_mirror_da"))
        .Key(Qt::Key_Return);
    d.close();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(shown, (std::vector<QString>{"Ne", "Da"}));
    EXPECT_EQ(script.Unanswered(), 0);
    EXPECT_EQ(Scalar("select count(*) from fp_artikli"), "0");
}

}  // namespace
