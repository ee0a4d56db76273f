// The stock and price check on a register's database, with masters of the versions 1.500,
// 2.000 and the program's own layout: how a typed text is searched, the article shown, the
// quantities by configuration, and the master connection's life.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "relata/trelata.h"
#include "tests/support/click.h"
#include "tests/support/masterdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/registryfile.h"
#include "tests/support/screenshot.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/master/tstanje.h"
#include "vido/sale/saledialogs.h"
#include "vido/sale/searchfield.h"
#include "vido/sale/tvidostop.h"
#include "vido/shell/settings.h"

namespace {

// Replaces the alert sound with silence. Start ignores both of its arguments.
class QuietTone : public vido::AlertTone {
public:
    void Start(int, int) override {}
};

class TStanjeDb : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The tone in use is saved so TearDown can put it back after the test.
        previousTone_ = vido::SetAlertTone(&tone_);
        // The master is off unless a test points SysPos at one; the client and object codes match
        // the ones MasterDb uses.
        SysPos->SetNoIVar("Master_Present", false);
        SysPos->SetNoIVar("Master_Search", false);
        SysPos->SetNoIVar("Kli_Sifra", vt::MasterDb::kKlijent);
        SysPos->SetNoIVar("Obj_Sifra", vt::MasterDb::kObjekat);
        // The observer appends each statement text it is handed to sent, for Searches and the
        // tests to inspect.
        oPg->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }
    void TearDown() override {
        if (dlg) {
            // Destroy runs before delete, as the dialog's own teardown.
            dlg->Destroy();
            delete dlg;
        }
        // Any picker or alert left open is closed so it cannot catch the next test's scripted
        // keys.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        vido::SetAlertTone(previousTone_);
        FiscalDbTest::TearDown();
    }

    void Open() {
        dlg = new vido::TStanje();
        dlg->Create();
        dlg->show();
        QApplication::setActiveWindow(dlg);
        (void)QTest::qWaitForWindowActive(dlg);
        dlg->EdtSearch->setFocus();
    }
    // Types a text into the search field and presses Enter, as the cashier does.
    void Search(const QString& text) {
        // Clearing sent first leaves only this search's statements for Searches and the checks.
        sent.clear();
        dlg->EdtSearch->setFocus();
        vt::TypeText(dlg->EdtSearch, text);
        QTest::keyClick(dlg->EdtSearch, Qt::Key_Return);
    }
    // An article of the register: internal id, name, price.
    void Art(const std::string& id, const std::string& naziv, const std::string& cena = "10") {
        // orgsifra repeats the id, and the price goes into the statement unquoted, so it must be a
        // numeric literal such as "10" or "1234.5".
        Exec("insert into artikli (sifra, orgsifra, naziv, jm, tarifa, cena) values ('" + id +
             "', '" + id + "', '" + naziv + "', 'KOM', 1, " + cena + ")");
    }
    // A document of client 123 with one line per {article, quantity}; sent or not.
    void Document(const std::string& broj, const std::vector<std::pair<std::string, double>>& lines,
                  bool sentToMaster) {
        // The document id that the lines refer to is '015' + '255' + broj, the objekat and vd
        // codes of this insert. Marking its replikacija row sent makes its lines stop counting as
        // unsent.
        Exec("insert into " + Year() +
             ".vido_dok (kid, objekat, vd, broj, tip) values ('123', '015', '255', '" + broj +
             "', 'S')");
        for (const auto& [id, kol] : lines)
            Exec("insert into " + Year() +
                 ".vido_stav (kid, dokid, sifra, kol) values ('123', '015255" + broj + "', '" + id +
                 "', " + std::to_string(kol) + ")");
        if (sentToMaster)
            Exec("update " + Year() + ".replikacija set repl_stt = true where dokid = '015255" +
                 broj + "'");
    }
    // The shown figures: article, price, potential, server, unsent (quantities trimmed).
    std::vector<std::string> Shown() const {
        // The five fields are read in the order article, price, potential, server, unsent.
        auto t = [](const QString& s) { return s.trimmed().toStdString(); };
        return {t(dlg->InfArtikal->text()), t(dlg->InfCena->text()), t(dlg->InfPotenc->text()),
                t(dlg->InfServer->text()), t(dlg->InfNeSinh->text())};
    }
    // The field is emptied and is the window's focus. The offscreen platform gives no
    // window manager that activates the dialog again when the picker goes; done here.
    void ExpectReady() const {
        EXPECT_EQ(dlg->EdtSearch->text(), "");
        EXPECT_EQ(dlg->focusWidget(), dlg->EdtSearch);
        // The loop waits up to 20 times 10 ms for the focus to come back to the field.
        for (int i = 0; i < 20 && QApplication::focusWidget() != dlg->EdtSearch; ++i)
            QTest::qWait(10);
        if (QApplication::activeWindow() != dlg) QApplication::setActiveWindow(dlg);
        EXPECT_EQ(QApplication::focusWidget(), dlg->EdtSearch);
    }
    // The expected statement, with the four criteria placed inside art_search(...).
    static std::string Searched(const std::string& criteria) {
        return "select sifra, naziv, jm, cena, id, tarifa, stopa from art_search(" + criteria +
               ");";
    }
    // Statements that reached art_search.
    std::vector<std::string> Searches() const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.find("art_search") != std::string::npos) out.push_back(s);
        return out;
    }

    vido::TStanje* dlg = nullptr;
    std::vector<std::string> sent;
    vt::RegistryFile registry;

private:
    QuietTone tone_;
    vido::AlertTone* previousTone_ = nullptr;
};

// The typed text fills four criteria, and '*' marks a position left unused. Up to six characters
// of code are padded with zeros to six, for example "123" becomes '000123'. Any part before a '*'
// is dropped, so "3*123" searches '000123' and "2*3*45" searches '003*45'. A name becomes upper
// case with % after it, or with % on both sides when Master_Search is on. Some texts send all four
// as '*'. A text ending in the separator sends nothing.
TEST_F(TStanjeDb, TheTypedTextIsClassified) {
    struct Case {
        QString typed;
        std::string atStart;   // Master_Search off
        std::string anywhere;  // Master_Search on
    };
    const std::string none = "'*','*','*','*'";
    const std::vector<Case> cases = {
        {"123", "'000123','*','*','*'", "'000123','*','*','*'"},
        {"3*123", "'000123','*','*','*'", "'000123','*','*','*'"},
        {"*123", "'000123','*','*','*'", "'000123','*','*','*'"},
        {"12AB", "'0012AB','*','*','*'", "'0012AB','*','*','*'"},
        {"1234567", none, none},
        {"2345678", "'*','*','*','2345678'", "'*','*','*','2345678'"},
        {"2345678901234", "'*','*','2345678901234','2345678'", "'*','*','2345678901234','2345678'"},
        {"8600000000001", "'*','*','8600000000001','*'", "'*','*','8600000000001','*'"},
        {"23456789012345", "'*','*','*','2345678'", "'*','*','*','2345678'"},
        {"18600000000001", none, none},
        {"mleko", "'*','MLEKO%','*','*'", "'*','%MLEKO%','*','*'"},
        {"A1", "'*','A1%','*','*'", "'*','%A1%','*','*'"},
        {"šljive", "'*','ŠLJIVE%','*','*'", "'*','%ŠLJIVE%','*','*'"},
        {"2*3*45", "'003*45','*','*','*'", "'003*45','*','*','*'"},
        {"3* 45", none, none},
        {"-5", none, none},
        // Nothing after the separator: no article, nothing searched.
        {"3*", "", ""},
        {"*", "", ""},
        {"ABC*", "", ""},
    };
    Open();
    for (bool anywhere : {false, true}) {
        SysPos->SetNoIVar("Master_Search", anywhere);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString() + (anywhere ? " anywhere" : " at start"));
            vt::ModalScript alert;
            // The scripted Shift+F10 answers the alert that each search on an empty database
            // brings.
            alert.Key(Qt::Key_F10, Qt::ShiftModifier);
            Search(c.typed);
            const std::string& criteria = anywhere ? c.anywhere : c.atStart;
            EXPECT_EQ(Searches(), criteria.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{Searched(criteria)});
            // An empty database finds nothing: the invalid-article alert every time.
            ASSERT_EQ(alert.Shown().size(), 1u);
            EXPECT_EQ(alert.Shown()[0].className, "vido::TVidoStop");
            ExpectReady();
        }
    }
}

TEST_F(TStanjeDb, EnterOnABlankFieldDoesNothing) {
    Open();
    // An empty text and three spaces alike send nothing and show nothing. The field keeps exactly
    // what was typed.
    for (const QString& typed : {QString(), QString("   ")}) {
        vt::ModalScript alert;
        Search(typed);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(alert.Shown().empty());
        EXPECT_EQ(dlg->EdtSearch->text(), typed);
        EXPECT_EQ(QApplication::focusWidget(), dlg->EdtSearch);
    }
}

TEST_F(TStanjeDb, OneManyOrNoArticleWithoutAMaster) {
    Art("000101", "Mleko 1l", "1234.5");
    Art("000102", "Mleko 0.5l", "70");
    Art("000103", "Hleb", "55.99");
    // For 000101, client 123 has 10 - 2.5 + 1 - 0 = 8.5, and client 999's 100 is not counted. For
    // 000102 it has 0 - 4 = -4. 000103 has no turnover.
    Exec(
        "insert into rpromet (kid, sifra, ulaz, izlaz) values ('123', '000101', 10, 2.5), "
        "('123', '000101', 1, 0), ('999', '000101', 100, 0), ('123', '000102', 0, 4)");
    Open();

    // One hit: no master means no server stock and the local turnover as ulaz - izlaz.
    Search("101");
    // The price shows with thousands grouping and two decimals. With no master, server is 0, and
    // potential equals unsent at 8.500.
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"Mleko 1l", "1,234.50", "8.500", "0.000", "8.500"}));
    EXPECT_EQ(dlg->InfServer->text(), "      0.000");  // the picture's leading blanks stay
    ExpectReady();

    // Several: the picker; a choice fills the fields.
    {
        vt::ModalScript picker;
        // The picker lists "Mleko 0.5l" first, so Down then Return chooses "Mleko 1l".
        picker.Key(Qt::Key_Down).Key(Qt::Key_Return);
        Search("mle");
        EXPECT_TRUE(picker.Done());
        EXPECT_EQ(Shown(),
                  (std::vector<std::string>{"Mleko 1l", "1,234.50", "8.500", "0.000", "8.500"}));
        ExpectReady();
    }
    {
        vt::ModalScript picker;
        picker.Key(Qt::Key_Return);
        Search("mle");
        EXPECT_EQ(Shown(),
                  (std::vector<std::string>{"Mleko 0.5l", "70.00", "-4.000", "0.000", "-4.000"}));
        ExpectReady();
    }
    // A cancelled picker clears the fields without an alert.
    {
        vt::ModalScript picker;
        picker.Key(Qt::Key_Escape);
        Search("mle");
        EXPECT_TRUE(picker.Done());
        ASSERT_EQ(picker.Shown().size(), 1u);
        EXPECT_NE(picker.Shown()[0].className, "vido::TVidoStop");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"", "0.00", "", "", ""}));
        ExpectReady();
    }
    // None: the alert until Shift+F10, then cleared fields.
    Search("103");
    ASSERT_EQ(Shown()[0], "Hleb");
    {
        vt::ModalScript alert;
        // Escape does not close the alert, so the script's second key, Shift+F10, closes it. Done
        // checks that both were used.
        alert.Key(Qt::Key_Escape).Key(Qt::Key_F10, Qt::ShiftModifier);
        Search("999");
        EXPECT_TRUE(alert.Done());
        ASSERT_EQ(alert.Shown().size(), 1u);
        EXPECT_EQ(alert.Shown()[0].className, "vido::TVidoStop");
        EXPECT_EQ(Shown(), (std::vector<std::string>{"", "0.00", "", "", ""}));
        ExpectReady();
    }
    // The search icon searches as Enter does.
    vt::TypeText(dlg->EdtSearch, "103");
    vt::Click(dlg->IcoSearch);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Hleb", "55.99", "0.000", "0.000", "0.000"}));
    ExpectReady();
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(TStanjeDb, QuantitiesFromTheMasterByVersion) {
    for (const char* id : {"000101", "000102", "000103", "000104"})
        Art(id, "Artikal " + std::string(id));
    // Unsent: 2 of 000101 (the 5 already sent do not count), nothing of the others; lines
    // of another client do not count either.
    Document("000001", {{"000101", 5}}, true);
    Document("000002", {{"000101", 1.5}, {"000101", 0.5}, {"000103", 1}}, false);
    Document("000003", {{"000103", -1}}, false);
    Exec("insert into " + Year() +
         ".vido_stav (kid, dokid, sifra, kol) values ('999', '015255000002', '000101', 7)");
    Exec("insert into " + Year() + ".replikacija (kid, dokid) values ('999', '015255000002')");

    struct Case {
        const char* id;
        std::vector<std::string> shown;  // potential, server, unsent
    };
    struct Layout {
        const char* version;
        std::vector<Case> cases;
    };
    // Unsent shows as a negative, and potential is server plus unsent: for 101, 25.500 - 2.000 =
    // 23.500.
    const std::vector<Layout> layouts = {
        {"1.500",
         {{"101", {"23.500", "25.500", "-2.000"}},
          {"102", {"-2.000", "-2.000", "0.000"}},
          {"103", {"0.000", "0.000", "0.000"}},  // no stock row
          {"104", {"", "", "0.000"}}}},          // listed twice
        {"2.000",
         {{"101", {"23.500", "25.500", "-2.000"}},
          {"102", {"-2.000", "-2.000", "0.000"}},
          {"103", {"0.000", "0.000", "0.000"}}}},
        // No stock statement for the program's own layout.
        {"0.000", {{"101", {"", "", "-2.000"}}}},
    };
    for (const Layout& layout : layouts) {
        // Each layout gets its own master database, and SysPos is pointed at it before the dialog
        // opens.
        vt::MasterDb master(layout.version);
        ASSERT_EQ(master.Error(), "");
        master.PointSysPos();
        Open();
        ASSERT_TRUE(dlg->EdtSearch->isEnabled());
        for (const Case& c : layout.cases) {
            SCOPED_TRACE(std::string(layout.version) + " " + c.id);
            Search(c.id);
            const std::vector<std::string> all = Shown();
            EXPECT_EQ(all[0], "Artikal 000" + std::string(c.id));
            EXPECT_EQ(std::vector<std::string>(all.begin() + 2, all.end()), c.shown);
            if (std::string(layout.version) == "1.500" && std::string(c.id) == "101") {
                EXPECT_FALSE(vt::SaveScreenshot(dlg, "tstanje_figures").isEmpty());
            }
        }
        EXPECT_TRUE(boxes.Messages().empty());
        // Destroying and deleting the dialog before the next layout lets each layout open its own
        // connection.
        dlg->Destroy();
        delete dlg;
        dlg = nullptr;
    }
}

TEST_F(TStanjeDb, AFailingStockStatementLeavesItsFieldsEmpty) {
    Art("000101", "Mleko 1l");
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    // Renaming the stock table makes the stock statement fail while the rest of the search still
    // works.
    ASSERT_EQ(master.Exec("alter table lager rename to lager_x"), "");
    Open();
    Search("101");
    ASSERT_EQ(boxes.Messages().size(), 1u);  // the library's box with the server's words
    EXPECT_NE(boxes.Messages()[0].text.find("lager"), std::string::npos);
    // Price is the default 10.00, potential and server stay empty, and unsent is still worked out
    // locally as 0.000.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Mleko 1l", "10.00", "", "", "0.000"}));
    ExpectReady();
}

TEST_F(TStanjeDb, ControlsInTabOrder) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Provera stanja i cena artikala");
    EXPECT_EQ(dlg->InfCena->text(), "0.00");
    EXPECT_EQ(dlg->EdtSearch->maxLength(), 100);
    EXPECT_EQ(platform::ToolTipText(dlg->EdtSearch), "Odabir artikla: sifra[,naziv][,barkod]");
    std::vector<std::string> captions;
    for (QLabel* l : {dlg->LblPotenc, dlg->LblServer, dlg->LblNeSinh})
        captions.push_back(l->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Potencijalno", "Na serveru", "Ne sinhr."}));
    const std::vector<QWidget*> order = {dlg->EdtSearch, dlg->IcoSearch, dlg->InfArtikal,
                                         dlg->InfPotenc, dlg->InfServer, dlg->InfNeSinh};
    // Open leaves the focus on the search field, so the walk starts from the second entry. The
    // price field is not on the Tab path.
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    for (QLineEdit* f : {dlg->InfArtikal, dlg->InfPotenc, dlg->InfServer, dlg->InfNeSinh})
        EXPECT_TRUE(f->isReadOnly());
}

TEST_F(TStanjeDb, TheMasterConnectionLivesWithTheDialog) {
    vt::MasterDb master("2.000");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();

    // Reachable: opened on load, gone after Destroy.
    Open();
    EXPECT_TRUE(dlg->oMaster && dlg->oMaster->Connected());
    // With a reachable master, opening the dialog brings the count of sessions to one, and Destroy
    // both disconnects and brings it back to zero.
    EXPECT_EQ(master.SessionsSettled(1), 1);
    dlg->Destroy();
    EXPECT_FALSE(dlg->oMaster->Connected());
    EXPECT_EQ(master.SessionsSettled(0), 0);
    delete dlg;
    dlg = nullptr;

    // Unreachable: search locked, nothing said, nothing to close.
    vido::Settings().SetValue(vido::Settings::kMasterPort, 1);
    Open();
    EXPECT_FALSE(dlg->EdtSearch->isEnabled());
    EXPECT_FALSE(dlg->IcoSearch->isEnabled());
    EXPECT_FALSE(dlg->oMaster && dlg->oMaster->Connected());
    EXPECT_TRUE(boxes.Messages().empty());
    dlg->Destroy();
    EXPECT_TRUE(boxes.Messages().empty());
    delete dlg;
    dlg = nullptr;

    // No master configured: no connection at all, the search works.
    SysPos->SetNoIVar("Master_Present", false);
    Open();
    EXPECT_TRUE(dlg->EdtSearch->isEnabled());
    EXPECT_FALSE(dlg->oMaster->Connected());
    EXPECT_EQ(master.Sessions(), 0);
}

TEST_F(TStanjeDb, TheSaleWindowsOpenerFocusesTheSearchAndClosesTheLink) {
    vt::MasterDb master("1.500");
    ASSERT_EQ(master.Error(), "");
    master.PointSysPos();
    Art("000101", "Mleko 1l", "99");
    QWidget owner;
    owner.show();
    vt::ModalScript script;
    bool focused = false;
    int sessions = -1;
    std::vector<std::string> shown;
    script
        .Do([&](QWidget* w) {
            auto* d = qobject_cast<vido::TStanje*>(w);
            ASSERT_TRUE(d);
            focused = QApplication::focusWidget() == d->EdtSearch;
            sessions = master.Sessions();
            EXPECT_EQ(d->windowTitle(), "Provera stanja i cena artikala");
        })
        .Type("101")
        .Key(Qt::Key_Return)
        .Do([&](QWidget* w) {
            shown = {static_cast<vido::TStanje*>(w)->InfArtikal->text().toStdString(),
                     static_cast<vido::TStanje*>(w)->InfServer->text().trimmed().toStdString()};
        })
        .Close();
    // The opener is handed the owner and a pointer to the member to focus, EdtSearch here.
    vido::ShowSaleDialog<vido::TStanje>(&owner, &vido::TStanje::EdtSearch);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(focused);
    EXPECT_EQ(sessions, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Mleko 1l", "25.500"}));
    // After the script closes the window, the master's session count is back to zero.
    EXPECT_EQ(master.SessionsSettled(0), 0);
}

}  // namespace
