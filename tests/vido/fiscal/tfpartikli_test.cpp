// The device-articles screen over a driver that plays a device with a few articles, and
// over the simulated device.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/screendriver.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/fiscal/tfpartikli.h"
#include "vido/fiscal/tfptest.h"

namespace {

using rt::Value;

// One article as the fake device holds it. A tarifa of -1 stands for a group the copy maps to no
// tax rate.
struct DeviceArticle {
    long long plu;
    std::string naziv;
    int tarifa;
    double cena;
};

// A device holding a list of articles; ArtikalBrisi refuses the PLUs in `refuse`.
class FakeDevice : public vt::ScreenDriver {
public:
    // The device's list. ArtikalBrisi removes the deleted entries from it, so a second reading
    // shows only what is left.
    std::vector<DeviceArticle> articles;
    std::set<long long> refuse;
    std::vector<std::string> deleted;  // "plu:naziv" as asked
    // Incremented on each reading; delete-all is expected to read twice, once by the test and once
    // at its end.
    int reads = 0;
    // What ArtikalTest answers, so both outcomes of the test-article button can be checked.
    bool testOk = true;
    // Records the reading leaves off ({number, name}), and whether it ends short.
    std::vector<std::pair<std::string, std::string>> leftOff;
    // When set, the reading reports itself as ended short after listing everything.
    bool cut = false;
    std::vector<bool> barShown;  // the screen's bar while reading

    // Empties the list, shows the bar and records whether it is visible, appends each article with
    // its name padded to 30, reports left-off records and a cut, then goes to the top and hides
    // the bar.
    void ArtikleCitaj(vido::FpArticleScreen& screen) override {
        ++reads;
        screen.Hs().Zap();
        screen.ProgBar()->show();
        barShown.push_back(screen.ProgBar()->isVisible());
        for (const auto& a : articles)
            screen.Hs().Append(
                Value::List({"SIFRA", "NAZIV", "TARIFA", "CENA"}),
                Value::List({a.plu, rt::PadR(a.naziv, 30), a.tarifa, Value::Num(a.cena, 2)}));
        for (const auto& [number, name] : leftOff) screen.Unlisted(number, name);
        if (cut) screen.Unfinished();
        screen.Hs().GoTop();
        screen.ProgBar()->hide();
    }
    // Every request is recorded, refused ones too. Only an accepted delete takes the article out
    // of the device's list.
    bool ArtikalBrisi(long long plu, const std::string& naziv) override {
        deleted.push_back(std::to_string(plu) + ":" + naziv);
        if (refuse.count(plu)) return false;
        std::erase_if(articles, [&](const DeviceArticle& a) { return a.plu == plu; });
        return true;
    }
    bool ArtikalTest() override { return testOk; }
};

class TFpArtikliDb : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        // Without a database the fixture stops here; `dlg` stays null, and deleting null in
        // TearDown does nothing.
        if (IsSkipped() || HasFatalFailure()) return;
        // Holds the test article 65000, which delete-all keeps, and tarifa -1, which the copy
        // leaves without a tax rate.
        device.articles = {{3, "Mleko", 2, 120},
                           {65000, "**** TEST ARTIKAL ****", 0, 1},
                           {7, "Jaja", 3, 310.5},
                           {9, "Čokolada", -1, 99.9}};
        dlg = new vido::TFpArtikli();
        dlg->Create();
        // The driver is set after Create; nothing is read until "Učitaj" is clicked.
        dlg->Fp = &device;
        dlg->show();
    }
    void TearDown() override {
        delete dlg;
        FiscalDbTest::TearDown();
    }
    // Mirror rows for PLUs 3, 7 and 9, plus Hleb with no PLU and stt false. Hleb is the unnumbered
    // row that delete-all removes.
    void Mirror3() {
        Exec(
            "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
            "('Mleko', '000001', 'KOM', 2, 3, 120, true), ('Jaja', '000003', 'KOM', 3, 7, 310.5, "
            "true),"
            "('Čokolada', '000004', 'KOM', 2, 9, 99.9, true), ('Hleb', '000002', 'KOM', 4, null, "
            "0, false)");
    }
    // Trimmed names of the list rows in order, each followed by ";".
    std::string ListNames() {
        std::string s;
        auto& hs = dlg->Hs();
        for (long r = 1; r <= hs.RowCount(); ++r) s += rt::AllTrim(hs.Cell(r, 2).Text()) + ";";
        return s;
    }
    // Trimmed names of a table in name order joined by ";"; an empty table gives "".
    std::string Names(const std::string& table) {
        return Scalar("select coalesce(string_agg(trim(naziv), ';' order by naziv), '') from " +
                      table);
    }
    void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    FakeDevice device;
    vido::TFpArtikli* dlg = nullptr;
};

TEST_F(TFpArtikliDb, LooksAndReads) {
    EXPECT_EQ(dlg->windowTitle(), "FP Artikli");
    std::vector<QString> captions;
    for (QPushButton* b :
         {dlg->BtnUcitaj, dlg->BtnBrisi, dlg->BtnBrisiSve, dlg->BtnTest, dlg->BtnIzvezi})
        captions.push_back(b->text());
    EXPECT_EQ(captions, (std::vector<QString>{"Učitaj", "Obriši", "Obriši sve",
                                              "Dodaj test artikal", "Kopiraj u bazu"}));
    // The bar is also hidden while nothing has been read.
    EXPECT_TRUE(dlg->Hs().Empty());  // nothing is read on opening
    EXPECT_FALSE(dlg->ProgBar()->isVisible());

    Click(dlg->BtnUcitaj);
    EXPECT_EQ(ListNames(), "Mleko;**** TEST ARTIKAL ****;Jaja;Čokolada;");
    EXPECT_EQ(dlg->Brw->Model()->rowCount(), 4);
    // The bar was visible once during the reading and is hidden again after it.
    EXPECT_EQ(device.barShown, std::vector<bool>{true});
    EXPECT_FALSE(dlg->ProgBar()->isVisible());
    QApplication::processEvents();
    vt::SaveScreenshot(dlg, "tfpartikli_list");
}

TEST_F(TFpArtikliDb, DeletesOneArticleAfterTheQuestion) {
    Mirror3();
    Click(dlg->BtnUcitaj);
    dlg->Hs().GoTo(3);  // Jaja
    {
        vt::ModalScript script;
        // "Ne" first: the question names the article trimmed, and the device is not asked.
        script.Press("Ne");
        Click(dlg->BtnBrisi);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].title, "Paznja");
        EXPECT_EQ(script.Shown()[0].text, "Obrisati artikal Jaja ?");
        EXPECT_TRUE(device.deleted.empty());
    }
    {
        vt::ModalScript script;
        script.Press("Da");
        Click(dlg->BtnBrisi);
    }
    // The device gets the name padded to 30, as the list row holds it.
    EXPECT_EQ(device.deleted, std::vector<std::string>{"7:" + rt::PadR("Jaja", 30)});
    EXPECT_EQ(ListNames(), "Mleko;**** TEST ARTIKAL ****;Čokolada;");
    // Only Jaja's mirror row went; Hleb, with no PLU, stays.
    EXPECT_EQ(Names("fp_artikli"), "Čokolada;Hleb;Mleko");

    // A refusal keeps the row and the mirror; the screen adds no message.
    device.refuse = {3};
    // The top row is Mleko, PLU 3, which the device now refuses.
    dlg->Hs().GoTop();
    vt::ModalScript script;
    script.Press("Da");
    Click(dlg->BtnBrisi);
    EXPECT_EQ(ListNames(), "Mleko;**** TEST ARTIKAL ****;Čokolada;");
    EXPECT_EQ(Names("fp_artikli"), "Čokolada;Hleb;Mleko");
    EXPECT_TRUE(boxes.Messages().empty());
}

// On an empty list, delete, delete-all and copy show no question and ask the device nothing.
TEST_F(TFpArtikliDb, EmptyListAsksNothing) {
    vt::ModalScript script;
    for (QPushButton* b : {dlg->BtnBrisi, dlg->BtnBrisiSve, dlg->BtnIzvezi}) Click(b);
    EXPECT_TRUE(script.Shown().empty());
    EXPECT_TRUE(device.deleted.empty());
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TFpArtikliDb, DeleteAllKeepsTheTestArticle) {
    Mirror3();
    Click(dlg->BtnUcitaj);
    vt::ModalScript script;
    script.Press("Da");
    Click(dlg->BtnBrisiSve);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, "Obrisati sve artikle ?");
    // Each listed PLU except 65000 is asked for, in list order.
    EXPECT_EQ(device.deleted,
              (std::vector<std::string>{"3:" + rt::PadR("Mleko", 30), "7:" + rt::PadR("Jaja", 30),
                                        "9:" + rt::PadR("Čokolada", 30)}));
    // Every mirror row is gone, Hleb's included.
    EXPECT_EQ(Scalar("select count(*) from fp_artikli"), "0");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Obavestenje");
    EXPECT_EQ(boxes.Messages()[0].text, "Svi artikli iz FP-a su obrisani.");
    EXPECT_EQ(device.reads, 2);  // read again at the end
    // The list as read again after the deletes: only the test article remains.
    EXPECT_EQ(ListNames(), "**** TEST ARTIKAL ****;");
    EXPECT_FALSE(dlg->ProgBar()->isVisible());
}

TEST_F(TFpArtikliDb, DeleteAllWithARefusalWarns) {
    Mirror3();
    device.refuse = {7};
    Click(dlg->BtnUcitaj);
    vt::ModalScript script;
    script.Press("Da");
    Click(dlg->BtnBrisiSve);
    // The deleted articles' rows and the unnumbered row are gone; the refused one stays.
    EXPECT_EQ(Names("fp_artikli"), "Jaja");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Upozorenje");
    EXPECT_EQ(boxes.Messages()[0].text,
              "Operacija brisanja artikala nije uspela.\r\n"
              "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
              "Pokusajte sa izradom Dnevnog izvesta i ponavljanjem ove operacije.\r\n"
              "Uredjaj nije obrisao: \"7\" Jaja.");
    EXPECT_EQ(ListNames(), "**** TEST ARTIKAL ****;Jaja;");
}

// What a reading could not list is told once after it; deleting all deletes what is listed
// and says what it could not delete, never that all are gone.
TEST_F(TFpArtikliDb, WhatTheReadingLeftOffIsToldAndNeverCalledDeleted) {
    const std::string readBox =
        "Paznja | Uredjaj je dao artikle koji se ne mogu procitati: \"3\" Sedam, \"4.99999\" "
        "Dv?a.\r\nBroj artikla mora biti ceo broj od 0 do 9999999999999 (kod uredjaja koji daje "
        "artikle po rastucim brojevima i veci od prethodnog), a naziv bez kontrolnih znakova, "
        "cena i poreska grupa ispravni.\r\nTi artikli nisu na listi i za njih nista nije "
        "obrisano: sredite ih na samom uredjaju, pa pritisnite \"Ucitaj\".";
    const std::string shortLine =
        "Lista artikala iz FP-a nije procitana do kraja, pa na njoj mozda nema svih artikala "
        "uredjaja; za njih nista nije obrisano. Otklonite uzrok, pa pritisnite \"Ucitaj\" "
        "ponovo.";
    const std::string warning =
        "Upozorenje | Operacija brisanja artikala nije uspela.\r\n"
        "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
        "Pokusajte sa izradom Dnevnog izvesta i ponavljanjem ove operacije.\r\n";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> leftOff;
        bool cut;
        std::string read, deleteAll;
    } cases[] = {
        {"records left off",
         {{"3", "Sedam"},
          {"4.99999",
           "Dv\x07"
           "a"}},
         false,
         readBox,
         warning +
             "Nisu obrisani artikli koji se ne mogu procitati: \"3\" Sedam, \"4.99999\" Dv?a. || " +
             readBox},
        {"a reading ended short",
         {},
         true,
         "Paznja | " + shortLine,
         warning +
             "Nisu obrisani artikli koji nisu procitani: lista nije procitana do kraja. "
             "|| Paznja | " +
             shortLine},
        {"both",
         {{"3", "Sedam"}},
         true,
         "Paznja | Uredjaj je dao artikle koji se ne mogu procitati: \"3\" Sedam.\r\nBroj "
         "artikla mora biti ceo broj od 0 do 9999999999999 (kod uredjaja koji daje artikle po "
         "rastucim brojevima i veci od prethodnog), a naziv bez kontrolnih znakova, cena i "
         "poreska grupa ispravni.\r\nTi artikli nisu na listi i za njih nista nije obrisano: "
         "sredite ih na samom uredjaju, pa pritisnite \"Ucitaj\".\r\n" +
             shortLine,
         ""},
    };
    // Device, mirror and boxes are reset so each case starts from the same two articles and four
    // mirror rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.articles = {{3, "Mleko", 2, 120}, {7, "Jaja", 3, 310.5}};
        device.leftOff = c.leftOff;
        device.cut = c.cut;
        device.deleted.clear();
        // Emptied first, so Mirror3 does not add a second copy of its rows.
        Exec("delete from fp_artikli");
        Mirror3();
        boxes.Clear();
        Click(dlg->BtnUcitaj);
        // Take joins the boxes as "title | text" with " || " between them.
        EXPECT_EQ(boxes.Take(), c.read);
        EXPECT_EQ(ListNames(), "Mleko;Jaja;");
        // The case with both faults checks only the reading.
        if (c.deleteAll.empty()) continue;
        vt::ModalScript script;
        script.Press("Da");
        Click(dlg->BtnBrisiSve);
        // Only what was listed is asked for; the left-off numbers never reach the device.
        EXPECT_EQ(device.deleted, (std::vector<std::string>{"3:" + rt::PadR("Mleko", 30),
                                                            "7:" + rt::PadR("Jaja", 30)}));
        EXPECT_EQ(boxes.Take(), c.deleteAll);
        // The rows of the articles deleted are gone; the rest of the mirror stays.
        EXPECT_EQ(Names("fp_artikli"), "Čokolada");
    }
}

TEST_F(TFpArtikliDb, CopiesTheListIntoTheArticles) {
    Mirror3();
    Article("000777", "Staro", 1, "5");
    // A barcode of an existing article, to show the copy removes it too.
    Exec("insert into artikli_barkod (barkod, sifra) values ('8600000000017', '000777')");
    Click(dlg->BtnUcitaj);
    vt::ModalScript script;
    script.Press("Da");
    Click(dlg->BtnIzvezi);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text,
              "Kopirati sve procitane artikle iz FP-a u lokalnu bazu artikala ?");
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
    EXPECT_EQ(boxes.Messages()[0].text, "Operacija uspesno izvedena.");

    // Codes from 1 in list order, the article code from the PLU, the tax rate the first
    // one mapped to the device group (none for -1), unit "Kom".
    EXPECT_EQ(
        Rows("select sifra, orgsifra, trim(naziv), jm, coalesce(tarifa::text, '-'), cena::text, "
             "status::text from artikli order by sifra"),
        (std::vector<std::vector<std::string>>{
            {"000001", "000003", "Mleko", "Kom", "1", "120.00", "true"},
            {"000002", "065000", "**** TEST ARTIKAL ****", "Kom", "-", "1.00", "true"},
            {"000003", "000007", "Jaja", "Kom", "2", "310.50", "true"},
            {"000004", "000009", "Čokolada", "Kom", "-", "99.90", "true"}}));
    EXPECT_EQ(
        Rows("select sifra, plu::text, coalesce(tarifa::text, '-'), stt::text from fp_artikli "
             "order by sifra"),
        (std::vector<std::vector<std::string>>{{"000001", "3", "2", "true"},
                                               {"000002", "65000", "0", "true"},
                                               {"000003", "7", "3", "true"},
                                               {"000004", "9", "-1", "true"}}));
    EXPECT_EQ(Scalar("select count(*) from artikli_barkod"), "0");
    // After the copy the list is back on its first row.
    EXPECT_EQ(dlg->Hs().RecNo(), 1);
    EXPECT_FALSE(dlg->ProgBar()->isVisible());
}

TEST_F(TFpArtikliDb, ACopyFailingMidwayChangesNothing) {
    Mirror3();
    Article("000777", "Staro", 1, "5");
    // The trigger fails the insert of PLU 7 partway through the copy.
    Exec(
        "create function fail_plu() returns trigger language plpgsql as $$ begin "
        "if new.plu = 7 then raise exception 'plu 7'; end if; return new; end $$");
    Exec(
        "create trigger fail_plu before insert on fp_artikli for each row execute function "
        "fail_plu()");
    Click(dlg->BtnUcitaj);
    vt::ModalScript script;
    script.Press("Da");
    Click(dlg->BtnIzvezi);
    // The copy is undone as a whole: artikli keeps only Staro, and the mirror keeps its four rows.
    EXPECT_EQ(Names("artikli"), "Staro");
    EXPECT_EQ(Names("fp_artikli"), "Čokolada;Hleb;Jaja;Mleko");
    ASSERT_EQ(boxes.Messages().size(), 2u);  // the server's error, then the screen's
    EXPECT_NE(boxes.Messages()[0].text.find("plu 7"), std::string::npos);
    EXPECT_EQ(boxes.Messages()[1].title, "Upozorenje");
    EXPECT_EQ(boxes.Messages()[1].text,
              "Kopiranje artikala nije uspelo, lokalna baza artikala je ostala nepromenjena.");
    // The connection is usable again.
    EXPECT_TRUE(relata::PGEXEC(nullptr, "select 1;"));
}

TEST_F(TFpArtikliDb, TestArticleReportsTheDriversAnswer) {
    // Both answers of ArtikalTest, each with its own box.
    for (bool ok : {true, false}) {
        device.testOk = ok;
        boxes.Clear();
        Click(dlg->BtnTest);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].title, "Paznja");
        EXPECT_EQ(boxes.Messages()[0].text,
                  ok ? "Test artikal uspesno unesen." : "Neuspesan unos test artikla.");
    }
    // The test-article button never reads the list.
    EXPECT_TRUE(dlg->Hs().Empty());  // not read again
}

TEST_F(TFpArtikliDb, OnTheSimulatedDeviceEscCloses) {
    // The simulated test driver, with no fake in between.
    vido::TFpTest fp;
    fp.Create();
    vt::ModalScript script;
    int rows = -1;
    // The script runs once the screen is up: it checks that focus is on the browse, clicks
    // "Učitaj" and counts the rows.
    script
        .Do([&](QWidget* w) {
            auto* d = qobject_cast<vido::TFpArtikli*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(QApplication::focusWidget(), d->Brw);
            QTest::mouseClick(d->BtnUcitaj, Qt::LeftButton);
            rows = int(d->Hs().RowCount());
        })
        .Key(Qt::Key_Escape);
    // Escape closes the screen, and ShowFpArtikli returns 2.
    EXPECT_EQ(vido::ShowFpArtikli(nullptr, &fp), 2);
    // The simulated device lists no articles, and reading it shows no box.
    EXPECT_EQ(rows, 0);
    EXPECT_TRUE(boxes.Messages().empty());
}

}  // namespace
