// The exchange-folder driver against the simulated device program: construction, opening,
// the request files, the answers and their boxes, the wait for a silent program, the
// reports and the device articles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "runtime/codepage.h"
#include "tests/support/modalscript.h"
#include "tests/vido/fiscal/comtrade/comtrade_fixture.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/fiscal/comtrade/comtradedrivers.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/tfpartikli.h"

namespace {

using vt::ComTradeFault;
using vt::ExposedComTrade;

class ComTrade : public vt::ComTradeTest {};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ComTrade, MembersAfterNewCreateAndDestroy) {
    ExposedComTrade d;
    d.Init({});
    EXPECT_EQ(d.cPath, "C:\\FisCtt");
    EXPECT_EQ(d.nCom, 1);
    EXPECT_EQ(d.nBaud, 9600);
    EXPECT_EQ(d.nWait, 0.5);
    EXPECT_TRUE(d.aMap.empty());
    EXPECT_FALSE(d.lConnected);
    EXPECT_EQ(d.nAnswerLimit, 60000);
    EXPECT_EQ(d.FormatTxt("Šećer"), "Šećer");

    SysApp->SetNoIVar("MaxKusurCek", 500);
    SysApp->SetNoIVar("MaxLength", 30);
    QDir(work.path() + "/Temp").removeRecursively();
    d.Create();
    EXPECT_EQ(d.aMap.size(), 15u);
    EXPECT_EQ(SysApp->Get("MaxKusurCek").Int(), 0);
    EXPECT_EQ(SysApp->Get("MaxLength").Int(), 28);
    EXPECT_TRUE(QDir(work.path() + "/Temp").exists());
    EXPECT_EQ(d.FormatTxt("Šećer & so"), "Secer   so");
    EXPECT_EQ(d.FormatTxt("Đorđe"), "DJordje");

    struct Case {
        vido::FpArgs init;
        vido::FpArgs create;
        const char* path;
        int com;
        double baud;
    } cases[] = {
        {{"  /x/y  ", "1.2.3.4", 3, 57600, true}, {}, "/x/y", 3, 57600},
        {{"", {}, {}, {}, {}}, {}, "", 1, 9600},  // empty stays empty
        {{"/a", {}, 2, 19200, {}}, {" /b ", {}, {}, 38400, {}}, "/b", 2, 38400},
    };
    for (const auto& c : cases) {
        ExposedComTrade e;
        e.Init(c.init);
        e.Create(c.create);
        EXPECT_EQ(e.cPath, c.path);
        EXPECT_EQ(e.nCom, c.com);
        EXPECT_EQ(e.nBaud, c.baud);
    }

    d.Destroy();
    EXPECT_TRUE(d.aMap.empty());
    EXPECT_EQ(d.cPath, "");
    EXPECT_FALSE(d.SetRx);
    EXPECT_TRUE(sim.Commands().empty());  // none of this sends anything
}

TEST_F(ComTrade, OpenSendsPortAndRateOnce) {
    struct Case {
        int port;
        int baud;
        const char* command;
    } cases[] = {
        {2, 19200, "0_2_2"}, {2, 115200, "0_2_1"}, {3, 57600, "0_3_4"}, {1, 9600, "0_1_1"}};
    for (const auto& c : cases) {
        ExposedComTrade d;
        Start(d, {sim.Folder(), {}, c.port, c.baud, {}});
        EXPECT_TRUE(d.Open());
        EXPECT_TRUE(d.lConnected);
        EXPECT_EQ(Sent(), c.command);
    }
    lamps.clear();
    ASSERT_TRUE(fp.Open());
    EXPECT_TRUE(fp.Open());
    EXPECT_EQ(Sent(), "0_2_2");  // once
    EXPECT_TRUE(fp.Close());
    EXPECT_FALSE(fp.lConnected);
    EXPECT_EQ(Sent(), "");  // Close tells the device program nothing
    EXPECT_TRUE(fp.Open());
    EXPECT_EQ(Sent(), "0_2_2");
    EXPECT_EQ(lamps, "TtRrTtRr");
    EXPECT_EQ(Boxes(), "");

    sim.Script({"-35"});
    EXPECT_TRUE(fp.Close());
    EXPECT_FALSE(fp.Open());
    EXPECT_FALSE(fp.lConnected);
    EXPECT_EQ(Boxes(), "Greska | Nevalidna vrednost com porta");
}

TEST_F(ComTrade, AnswersAndTheirBoxes) {
    struct Case {
        const char* name;
        ComTradeFault fault;
        bool leftOver;
        bool ok;
        std::string box;
    } cases[] = {
        {"zero", {0, false, "0"}, false, true, ""},
        {"zero and a blank", {0, false, "0 "}, false, false, "Greska | OK"},
        // An empty file is one whose writer has not put the code in yet.
        {"empty, then the code",
         {0, false, "-22", 0, 300},
         false,
         false,
         "Greska | Postoji zapocet racun operacija odbijena"},
        {"blanks around",
         {0, false, " -22 "},
         false,
         false,
         "Greska | Postoji zapocet racun operacija odbijena"},
        {"unknown", {0, false, "-7"}, false, false, "Greska | Nepoznata greska (-7)"},
        {"late", {150, false, "0"}, false, true, ""},
        {"left over answer not taken",
         {150, false, "-22"},
         true,
         false,
         "Greska | Postoji zapocet racun operacija odbijena"},
        {"written in two pieces",
         {0, false, "-22", 2, 50},
         false,
         false,
         "Greska | Postoji zapocet racun operacija odbijena"},
        {"line end kept", {0, false, "0\r\n"}, false, false, "Greska | OK"},
    };
    for (const auto& c : cases) {
        sim.On("4", c.fault);
        if (c.leftOver) sim.LeaveAnswer("0");
        lamps.clear();
        fp.ReqSend("CMD", "4");
        EXPECT_EQ(fp.ReqAnswer(), c.ok) << c.name;
        EXPECT_EQ(Boxes(), c.box) << c.name;
        EXPECT_EQ(Sent(), "4") << c.name;
        EXPECT_EQ(lamps, "TtRr") << c.name;  // the box comes after the lamps are off
    }
}

TEST_F(ComTrade, RequestFilesAreStagedAndCopiedIn852) {
    fp.ReqSend("cmd", "4");
    ASSERT_TRUE(fp.ReqAnswer());
    EXPECT_EQ(Sent(), "4");
    EXPECT_EQ(Staged(), 0);

    struct Case {
        const char* data;
        std::string file;
    } cases[] = {
        {"<a>\r\n\r\n</a>\r\n", "<a>\r\n</a>\r\n"},
        {"<Artikli>\r\n\r\n</Artikli>\r\n", "<Artikli>\r\n</Artikli>\r\n"},
        {"Šećer\r\n</x>", rt::Utf8ToCp852("Šećer</x>")},
        {"", ""},
    };
    for (const auto& c : cases) {
        fp.ReqSend("Artikli.Xml", c.data);
        EXPECT_EQ(sim.Endpoint().Read("Artikli.Xml"), c.file) << c.data;
        EXPECT_EQ(Staged(), 0);
    }
    // The previous answer goes before the request is placed.
    sim.LeaveAnswer("-22");
    fp.ReqSend("Artikli.Xml", "x");
    EXPECT_FALSE(sim.Endpoint().Exists("MainOut.Dat"));
    EXPECT_EQ(Sent(), "");
}

TEST_F(ComTrade, ASilentProgramIsGivenUpOrAwaitedAtTheCashiersWord) {
    fp.nAnswerLimit = 600;
    sim.On("4", {0, true, {}});
    {
        vt::ModalScript script;
        script.Press("Ne");
        fp.ReqSend("CMD", "4");
        EXPECT_FALSE(fp.ReqAnswer());
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].text, "Program uredjaja ne odgovara.\nSacekati jos ?");
        EXPECT_EQ(script.Shown()[0].buttons, (QStringList{"Ne", "Da"}));
        EXPECT_EQ(Boxes(), "Greska | Nema odgovora od programa uredjaja.");
    }
    sim.LeaveAnswer("0");            // the late answer to the request given up on
    sim.On("4", {900, false, "0"});  // after the question, before the next one
    {
        vt::ModalScript script;
        script.Press("Da");
        EXPECT_TRUE(fp.Request("4"));
        EXPECT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Unanswered(), 0);
        EXPECT_EQ(Boxes(), "");
    }
}

// The one answer file answers whichever request the program did last: nothing goes out while
// a request given up on is unanswered. The next request first waits for that answer; when
// the cashier stops waiting again he is told the program is still busy and nothing is sent.
// A request the program never took is taken back and never runs.
TEST_F(ComTrade, NoRequestGoesOutWhileAnEarlierOneIsUnanswered) {
    fp.nAnswerLimit = 300;
    const std::string busy =
        "Paznja | Program uredjaja jos nije odgovorio na prethodni zahtev.\r\nNista nije poslato. "
        "Sacekajte odgovor, ili zavrsite racun koji ga ceka (End), pa ponovite.";
    sim.On("4", {1500, false, "0"});  // the interim report takes its time
    sim.On("3", {0, false, "-22"});   // the daily one is refused
    auto givenUp = [this] {
        vt::ModalScript script;
        script.Press("Ne");
        EXPECT_FALSE(fp.Izvestaj(nullptr, "P"));
        EXPECT_EQ(Boxes(), "Greska | Nema odgovora od programa uredjaja.");
        EXPECT_EQ(Sent(), "4");
    };
    givenUp();
    fp.nAnswerLimit = 20000;  // waited for, the report's answer goes to the report
    EXPECT_FALSE(fp.Izvestaj(nullptr, "D"));
    EXPECT_EQ(Boxes(), "Greska | Postoji zapocet racun operacija odbijena");
    EXPECT_EQ(Sent(), "3");

    fp.nAnswerLimit = 300;
    givenUp();
    {
        vt::ModalScript script;  // still silent: the cashier stops waiting again
        script.Press("Ne");
        EXPECT_FALSE(fp.Izvestaj(nullptr, "D"));
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_EQ(Boxes(), busy);
    EXPECT_EQ(Sent(), "");
    ASSERT_TRUE(QTest::qWaitFor([this] { return sim.Endpoint().Exists("MainOut.Dat"); }, 10000));

    sim.Endpoint().Hold(true);  // the program is not running
    {
        vt::ModalScript script;
        script.Press("Ne");
        EXPECT_FALSE(fp.Izvestaj(nullptr, "P"));
    }
    EXPECT_FALSE(sim.Endpoint().Exists("MainIn.Dat")) << "taken back";
    Boxes();
    sim.Endpoint().Hold(false);
    sim.On("4", {});
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P")) << "nothing outstanding";
    EXPECT_EQ(Sent(), "4");
    EXPECT_EQ(Boxes(), "");
}

// A request an earlier run left in the folder (the program away when the run ended, or still
// at it) is taken back at the opening: it never runs now. That tells nothing of a receipt: a
// program may keep the file until it has printed.
TEST_F(ComTrade, ARequestAnEarlierRunLeftUntakenIsTakenBackAtTheOpening) {
    sim.Endpoint().Hold(true);
    sim.Endpoint().Write("MainIn.Dat", "2");
    ExposedComTrade d;
    Start(d, {sim.Folder(), {}, 2, 19200, {}});
    d.nAnswerLimit = 300;
    vt::ModalScript script;
    script.Do([this](QWidget*) {
        EXPECT_EQ(sim.Endpoint().Read("MainIn.Dat"), "0_2_2") << "the opening's own";
        sim.Endpoint().Hold(false);  // the program is back
    });
    script.Press("Da");
    EXPECT_TRUE(d.Open());
    EXPECT_EQ(Sent(), "0_2_2");
    EXPECT_EQ(sim.Receipts(), 0);
    EXPECT_EQ(d.Printed(-1, rt::Money()), vido::FpPrinted::Unknown);
    EXPECT_EQ(Boxes(), "");
}

// Whatever stands under the command file at the opening (an earlier run's request, or what
// anyone who can write the folder planted) is taken back unread: a 300 MB sparse file, links
// to a 3 GB file and to an endless one. What a link names is left as it was, and the
// opening's own request goes at once.
TEST_F(ComTrade, ALeftoverCommandFileIsTakenBackUnread) {
    namespace fs = std::filesystem;
    QTemporaryDir elsewhere;
    const std::string file = sim.Folder() + "/MainIn.Dat";
    const std::string large = elsewhere.filePath("large.bin").toStdString();
    std::ofstream(large).close();
    fs::resize_file(large, std::uintmax_t(3) << 30);
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"300 MB sparse",
         [&] {
             std::ofstream(file).close();
             fs::resize_file(file, 300u << 20);
         }},
        {"a link to a 3 GB file", [&] { fs::create_symlink(large, file); }},
        {"a link to an endless file", [&] { fs::create_symlink("/dev/zero", file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Endpoint().Hold(true);  // the program away: the planted file stays until the opening
        c.plant();
        ExposedComTrade d;
        Start(d, {sim.Folder(), {}, 2, 19200, {}});
        d.nAnswerLimit = 300;
        QElapsedTimer clock;
        long long sentAfter = -1;
        vt::ModalScript script;
        script.Do([&](QWidget*) {
            sentAfter = clock.elapsed();
            EXPECT_EQ(Slurp(file), "0_2_2") << "the opening's own, in a plain file";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
            sim.Endpoint().Hold(false);
        });
        script.Press("Da");
        clock.start();
        EXPECT_TRUE(d.Open());
        const long long opened = clock.elapsed();
        EXPECT_EQ(Sent(), "0_2_2");
        EXPECT_EQ(Boxes(), "");
        // Asked after the 300 ms the program may take: all else is the taking back.
        std::cout << "[ measured ] " << c.name << ": request placed and waited on after "
                  << sentAfter << " ms, opened in " << opened << " ms\n";
        RecordProperty(c.name, std::to_string(sentAfter) + " ms");
    }
    EXPECT_EQ(fs::file_size(large), std::uintmax_t(3) << 30) << "what a link names is kept";
}

TEST_F(ComTrade, AnEmptyExchangeFolderIsAConfigurationError) {
    for (const char* setting : {"", "  ", "C:\\..\\..\\etc", "..\\x"}) {
        ExposedComTrade d;
        lamps.clear();
        Start(d, {setting, {}, 2, 19200, {}});
        EXPECT_FALSE(d.Open()) << setting;
        EXPECT_EQ(Boxes(), "Paznja | Folder za razmenu nije zadat.") << setting;
        EXPECT_EQ(Sent(), "") << setting;
        EXPECT_EQ(Staged(), 0) << setting;
        EXPECT_EQ(lamps, "") << setting;
    }
    EXPECT_FALSE(vido::InFolder("", "MainIn.Dat"));
}

TEST_F(ComTrade, Reports) {
    const auto d = [](int y, int m, int dd) { return rt::Date::FromYmd(y, m, dd); };
    struct Case {
        const char* tip;
        std::vector<std::string> script;
        rt::Date od, to;
        bool ok;
        const char* sent;
        std::string box;
    } cases[] = {
        {"D", {}, {}, {}, true, "3 p", ""},
        {"D",
         {"110"},
         {},
         {},
         false,
         "3",
         "Greska | Za izvrsenje operacije mora se uraditi dnevni izvestaj"},
        {"D", {"0", "1"}, {}, {}, false, "3 p", "Greska | Nemogucnost izvrsenja operacije"},
        {"P", {}, {}, {}, true, "4", ""},
        {"R", {}, d(2011, 2, 28), d(2011, 3, 1), true, "d_280211_010311", ""},
        {"R",
         {"-42"},
         d(2011, 3, 1),
         d(2011, 2, 28),
         false,
         "d_010311_280211",
         "Greska | Pocetni datum je veci od krajnjeg"},
        {"R",
         {},
         {},
         {},
         false,
         "d_      _      ",
         "Greska | Nepravilno unet datum za komandu 'd' npr. 12ee04"},
        {"A",
         {},
         {},
         {},
         false,
         "",
         "Paznja | Izvodjenje 'Izvestaja pordatih artikala' nije podrzano."},
        {"X", {}, {}, {}, false, "", ""},
        {"d", {}, {}, {}, false, "", ""},
    };
    for (const auto& c : cases) {
        sim.Script(c.script);
        EXPECT_EQ(fp.Izvestaj(nullptr, c.tip, c.od, c.to), c.ok) << c.tip;
        EXPECT_EQ(Sent(), c.sent) << c.tip;
        EXPECT_EQ(Boxes(), c.box) << c.tip;
    }
}

TEST_F(ComTrade, OperationsWithoutDeviceWork) {
    const auto today = rt::Date::FromYmd(2026, 3, 14);
    EXPECT_EQ(fp.Vreme(today, "12:34:56"), std::make_pair(today, std::string("12:34:56")));
    EXPECT_EQ(fp.Vreme().first, rt::Date::Today());
    EXPECT_EQ(fp.Vreme().second.size(), 8u);
    EXPECT_TRUE(fp.Papir());
    EXPECT_TRUE(fp.Poruka("a", "b"));
    EXPECT_TRUE(fp.Fioka());
    EXPECT_TRUE(fp.Status());
    EXPECT_EQ(Boxes(), "");
    EXPECT_TRUE(fp.Depozit(rt::Money::FromPara(100)).Bool());
    EXPECT_EQ(Boxes(), "Paznja | Nije podrzano od strane Fp-a.");
    EXPECT_TRUE(fp.Letnje());
    EXPECT_EQ(Boxes(), "Paznja | Postavka 'Letnje vreme +1h' se vrsi automatski.");
    EXPECT_TRUE(fp.Zimsko());
    EXPECT_EQ(Boxes(), "Paznja | Postavka 'Zimsko vreme -1h' se vrsi automatski.");
    EXPECT_FALSE(fp.ArtikalBrisi(3, "Mleko"));
    EXPECT_EQ(Boxes(), "Paznja | Nije podrzano od strane Fp-a.");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(lamps, "");
}

TEST_F(ComTrade, TestArticleFileByteForByte) {
    for (bool payer : {false, true}) {
        SysPos->SetNoIVar("Kli_Obveznik", payer);
        EXPECT_TRUE(fp.ArtikalTest());
        EXPECT_EQ(Sent(), "1 8");
        EXPECT_EQ(sim.DataFile("Artikli.Xml"),
                  std::string("<?xml version=\"1.0\" standalone=\"no\"?>\r\n"
                              "<!DOCTYPE Artikli SYSTEM \"Artikli.dtd\">\r\n<Artikli>\r\n"
                              "<Plu Des=\"**** TEST ARTIKAL ****      \" Price=\"0.00\" Vat=\"") +
                      (payer ? "3" : "0") + "\" Dep=\"0\" Mes=\"0\">999999</Plu></Artikli>\r\n");
        ASSERT_EQ(sim.Articles().count(999999), 1u);
        EXPECT_EQ(sim.Articles().at(999999).vat, payer ? "3" : "0");
    }
    sim.Script({"-27"});
    EXPECT_FALSE(fp.ArtikalTest());
    EXPECT_EQ(Sent(), "1");  // no "8" after a failed "1"
    EXPECT_EQ(Boxes(), "Greska | Nepravilan format xml file");
}

class ComTradeArticles : public ComTrade {
protected:
    void SetUp() override {
        ComTrade::SetUp();
        dlg = new vido::TFpArtikli();
        dlg->Create();
        dlg->Fp = &fp;
    }
    void TearDown() override { delete dlg; }
    // "sifra|naziv|tarifa|cena" per listed row.
    std::vector<std::string> List() {
        std::vector<std::string> out;
        auto& hs = dlg->Hs();
        for (long r = 1; r <= hs.RowCount(); ++r)
            out.push_back(std::to_string(hs.Cell(r, 1).Int()) + "|" + hs.Cell(r, 2).Text() + "|" +
                          std::to_string(hs.Cell(r, 3).Int()) + "|" + hs.Cell(r, 4).ToText());
        return out;
    }
    vido::TFpArtikli* dlg = nullptr;
};

TEST_F(ComTradeArticles, ReadsTheDevicesList) {
    using V = std::vector<std::string>;
    const std::string pad28 = "**** TEST ARTIKAL ****      ";
    const std::string test30 = pad28 + "  ";
    struct Case {
        const char* name;
        bool payer;
        std::string file;  // "" = the model's list after the test article
        std::vector<std::string> script;
        V rows;
    } cases[] = {
        {"test article, payer", true, "", {}, V{"999999|" + test30 + "|1|0.00"}},
        {"test article, no payer", false, "", {}, V{"999999|" + test30 + "|4|0.00"}},
        {"nested, 852 without declaration",
         true,
         rt::Utf8ToCp852("<R><X><ArtikliRead><a Des=\"Šećer\" Vat=\"5\" Price=\"1.5\">12</a>"
                         "<a Des=\"Hleb\" Vat=\"4\" Price=\"40\">x7</a></ArtikliRead></X></R>"),
         {},
         // "x7" is no article's number: left off the list, not listed as article 0.
         V{"12|Šećer" + std::string(25, ' ') + "|3|1.50"}},
        {"empty list", true, "<R><ArtikliRead></ArtikliRead></R>", {}, V{}},
        {"malformed", true, "<ArtikliRead><a Des=\"x\" Vat=\"3\" Price=\"1\">1</b>", {}, V{}},
        {"r refused", true, "", {"1"}, V{}},
    };
    SysPos->SetNoIVar("Kli_Obveznik", true);  // the device holds the test article with Vat 3
    ASSERT_TRUE(fp.ArtikalTest());
    Sent();
    for (const auto& c : cases) {
        SysPos->SetNoIVar("Kli_Obveznik", c.payer);
        if (!c.file.empty()) sim.SetReadFile(c.file);
        sim.Script(c.script);
        dlg->Hs().Append(rt::Value::List({"sifra"}), rt::Value::List({5}));  // replaced
        dlg->Ucitaj();
        EXPECT_EQ(List(), c.rows) << c.name;
        EXPECT_EQ(Sent(), "r") << c.name;
        EXPECT_FALSE(dlg->ProgBar()->isVisible()) << c.name;
        Boxes();
    }
}

TEST_F(ComTradeArticles, DeleteOneIsNotSupported) {
    ASSERT_TRUE(fp.ArtikalTest());
    dlg->Ucitaj();
    ASSERT_EQ(dlg->Hs().RowCount(), 1);
    Sent();
    vt::ModalScript script;
    script.Press("Da");
    QTest::mouseClick(dlg->BtnBrisi, Qt::LeftButton);
    EXPECT_EQ(Boxes(), "Paznja | Nije podrzano od strane Fp-a.");
    EXPECT_EQ(dlg->Hs().RowCount(), 1);
    EXPECT_EQ(Sent(), "");
}

// "Obriši sve" on a device without a single-article delete: one box for the whole list.
TEST_F(ComTradeArticles, DeleteAllIsNotSupportedInOneBox) {
    sim.SetArticles({{3, {"Mleko", "120.00", "4", "0"}},
                     {7, {"Jaja", "310.50", "5", "0"}},
                     {9, {"Hleb", "40.00", "4", "0"}}});
    dlg->Ucitaj();
    ASSERT_EQ(dlg->Hs().RowCount(), 3);
    Sent();
    Boxes();
    vt::ModalScript script;
    script.Press("Da");
    QTest::mouseClick(dlg->BtnBrisiSve, Qt::LeftButton);
    EXPECT_EQ(Boxes(), "Paznja | Nije podrzano od strane Fp-a.");
    EXPECT_EQ(script.Shown().size(), 0u);
    EXPECT_EQ(dlg->Hs().RowCount(), 3);
    EXPECT_EQ(Sent(), "");
}

// The device's list read back within the bound of its article memory, and only from a
// plain file: a link or an outsized list is refused with a box, never shown.
TEST_F(ComTradeArticles, AnOutsizedOrLinkedListIsRefused) {
    namespace fs = std::filesystem;
    const std::string file = sim.Folder() + "/ArtikliRead.Xml";
    const std::string secret = work.filePath("secret.xml").toStdString();
    std::string huge = "<ArtikliRead>";
    while (huge.size() <= vido::kListBytes)
        huge += "<a Des=\"" + std::string(200, 'x') + "\" Vat=\"3\" Price=\"1\">1</a>";
    huge += "</ArtikliRead>";
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::string why;
    } cases[] = {
        {"a link to another file", [&] { fs::create_symlink(secret, file); }, vido::kNotPlainFile},
        {"past the article memory", [&] { sim.SetReadFile(huge); }, vido::kTooLarge},
    };
    for (const Case& c : cases) {
        // The program writes its list through the link: what stands behind it is never read.
        std::error_code ec;
        fs::remove(file, ec);
        c.plant();
        dlg->Ucitaj();
        EXPECT_EQ(dlg->Hs().RowCount(), 0) << c.name;
        // The list not read is told for what it means to the list.
        EXPECT_EQ(Boxes(), "Greska | " + vido::RefusedAnswerText(file, c.why) +
                               " || Paznja | Lista artikala iz FP-a nije procitana do kraja, pa "
                               "na njoj mozda nema svih artikala uredjaja; za njih nista nije "
                               "obrisano. Otklonite uzrok, pa pritisnite \"Ucitaj\" ponovo.")
            << c.name;
    }
}

// A hand with write access to the exchange folder plants links under the request names
// and the answer's: no request is written through one, no answer read through one or past
// its bound, and the box says why.
TEST_F(ComTrade, PlantedLinksAndOutsizedAnswers) {
    namespace fs = std::filesystem;
    QTemporaryDir quiet;
    ExposedComTrade d;
    Start(d, {quiet.path().toStdString(), {}, 1, 9600, {}});
    const std::string folder = quiet.path().toStdString();
    const std::string victim = work.filePath("victim.txt").toStdString();
    std::ofstream(victim) << "password=TOPSECRET";
    for (const char* name : {"MainIn.Dat", "Artikli.Xml"})
        fs::create_symlink(victim, folder + "/" + name);
    d.ReqSend("Artikli.Xml", "<Artikli/>");
    d.ReqSend("CMD", "0_1_1");
    EXPECT_EQ(Slurp(victim), "password=TOPSECRET");
    EXPECT_EQ(Slurp(folder + "/MainIn.Dat"), "0_1_1");
    EXPECT_EQ(Slurp(folder + "/Artikli.Xml"), "<Artikli/>");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/MainIn.Dat")));

    const std::string answer = folder + "/MainOut.Dat";
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::string why;
    } cases[] = {
        {"a link to another file", [&] { fs::create_symlink(victim, answer); },
         vido::kNotPlainFile},
        {"300 MB sparse",
         [&] {
             std::ofstream(answer).close();
             fs::resize_file(answer, 300u << 20);
         },
         vido::kTooLarge},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(answer, ec);
        c.plant();
        EXPECT_FALSE(d.ReqAnswer()) << c.name;
        const std::string box = Boxes();
        EXPECT_EQ(box, "Greska | " + vido::RefusedAnswerText(answer, c.why)) << c.name;
        EXPECT_EQ(box.find("TOPSECRET"), std::string::npos) << c.name;
    }
}

TEST(ComTradeRegistry, TheStartUpRoutineFindsTheClass) {
    vido::RegisterComTradeDrivers();
    auto d = vido::NewFpDriver("T" + std::string("FpComTrade"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ClassName(), "TFpComTrade");
}

}  // namespace

namespace {

// A folder planted where the command file goes: the cashier is told what stands there and
// what to do, at once; nothing waits for an answer to a request that was not placed, and
// once the folder is gone the next request goes out.
TEST_F(ComTrade, AFolderWhereTheCommandFileGoesIsNamedNotBlamedOnTheProgram) {
    namespace fs = std::filesystem;
    const std::string planted = sim.Folder() + "/MainIn.Dat";
    sim.Endpoint().Hold(true);  // the program must not take it for a request
    fs::create_directory(planted);
    std::ofstream(planted + "/x") << "x";
    fp.nAnswerLimit = 2000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(fp.Izvestaj(nullptr, "P"));
    EXPECT_LT(clock.elapsed(), 1000) << "no answer waited for";
    // What to do is said once.
    EXPECT_EQ(Boxes(), "Greska | Zahtev nije predat programu uredjaja, nista nije poslato:\r\n" +
                           planted +
                           ": tu stoji folder sa fajlovima, a na tom mestu se upisuje fajl za "
                           "program uredjaja (obrisite ili premestite taj folder).\r\nOtklonite "
                           "uzrok, pa ponovite.");
    fs::remove_all(planted);
    sim.Endpoint().Hold(false);
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P")) << "nothing outstanding";
    EXPECT_EQ(Sent(), "4");
    EXPECT_EQ(Boxes(), "");
}

}  // namespace
