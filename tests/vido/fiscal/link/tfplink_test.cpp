// The request-file driver against the simulated device program: the request files each
// operation writes, the answers read back, the clock id, the looks and their time-out.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTime>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <functional>

#include "runtime/codepage.h"
#include "tests/support/fakeclock.h"
#include "tests/vido/fiscal/articlescreen.h"
#include "tests/vido/fiscal/link/link_fixture.h"
#include "vido/fiscal/exchangefolder.h"
#include "vido/fiscal/fpclock.h"
#include "vido/fiscal/link/linkdrivers.h"
#include "vido/shell/timeofday.h"

namespace {

using rt::Money;

class Link : public ::testing::Test, public vt::LinkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.IsValid());
        vido::SetTimeOfDay([] { return QTime(0, 0, 10); });
        Start(fp);
    }
    void TearDown() override { vido::SetTimeOfDay({}); }
    vt::ExposedLink fp;
};

using Screen = vt::ArticleScreen;

TEST_F(Link, EachOperationWritesItsRequestFile) {
    const rt::Date march1 = rt::Date::FromYmd(2024, 3, 1);
    const rt::Date march31 = rt::Date::FromYmd(2024, 3, 31);
    struct Case {
        std::function<void()> run;
        const char* name;
        std::string content;
    } cases[] = {
        {[&] { fp.Vreme(); }, "PK0003E8.DAT", "FDT"},
        {[&] { fp.Poruka(); }, "PK0003E8.DAT", "EKR;;"},
        {[&] { fp.Poruka("Cena;1", "Ukupno\r\n"); }, "PK0003E8.DAT", "EKR;Cena 1;Ukupno  "},
        {[&] { fp.Poruka("ČAJ", "Šećer"); }, "PK0003E8.DAT", rt::Utf8ToCp852("EKR;ČAJ;Šećer")},
        {[&] { fp.ArtikalBrisi(7, "MLEKO"); }, "PK0003E8.DAT", "ABR;#7"},
        {[&] { fp.Izvestaj(nullptr, "R", march1, march31); }, "PK0003E8.DAT",
         "IZR;20240301;20240331"},
        {[&] { fp.Izvestaj(nullptr, "D"); }, "PK0003E8.DAT", "IZD"},
        {[&] { fp.Izvestaj(nullptr, "P"); }, "PK0003E8.DAT", "IZP"},
        {[&] { fp.Izvestaj(nullptr, "A"); }, "PK0003E8.DAT", "IZA"},
        {[&] { fp.RacunPlati(Money::FromPara(1250)); }, "PK0003E8.DAT", "FTP;12.50;0.00;0.00"},
        {[&] { fp.Papir(5); }, "PK0003E8.DAT", "ROL;5;3"},
        {[&] { fp.Depozit(Money::FromPara(10000)); }, "PK0003E8.DAT", "DEP;100.00"},
        {[&] { fp.Letnje(); }, "PK0003E8.DAT", "VRE;L"},
        {[&] { fp.Zimsko(); }, "PK0003E8.DAT", "VRE;Z"},
        {[&] { fp.Fioka(); }, "PK0003E8.DAT", "OTF"},
        {[&] { fp.ArtikalTest(); }, "PK0003E8.DAT", "ATA"},
        {[&] { fp.RacunInfo(); }, "PK0003E8.DAT", "FTS"},
        {[&] {
             fp.Tekst({"NEFISKALNI TEKST", "STORNIRA SE;1"});
         },
         "PN0003E8.DAT", "NEFISKALNI TEKST\r\nSTORNIRA SE 1\r\n"},
    };
    for (const auto& c : cases) {
        lamps.clear();
        c.run();
        const vt::LinkDevice::Request r = Last();
        EXPECT_EQ(r.name, c.name) << c.content;
        EXPECT_EQ(r.content, c.content) << c.content;
        EXPECT_EQ(lamps, "TtRr") << c.content;
        EXPECT_EQ(Staged(), 0) << c.content;
        EXPECT_EQ(Answers(), 0) << c.content;
    }
    EXPECT_EQ(Boxes(), "");
    // Another letter sends nothing and still reports success.
    const std::size_t before = sim.Requests().size();
    EXPECT_TRUE(fp.Izvestaj(nullptr, "X"));
    EXPECT_EQ(sim.Requests().size(), before);
}

TEST_F(Link, TheClockIdFollowsTheTimeOfDay) {
    struct Case {
        QTime time;
        const char* name;
    } cases[] = {
        {QTime(0, 0, 0), "PK000000.DAT"},
        {QTime(0, 0, 10), "PK0003E8.DAT"},
        {QTime(23, 59, 59, 990), "PK83D5FF.DAT"},
    };
    for (const auto& c : cases) {
        vido::SetTimeOfDay([t = c.time] { return t; });
        fp.Vreme();
        EXPECT_EQ(Last().name, c.name);
    }
}

TEST_F(Link, AnswersAsTheDriverReadsThem) {
    struct Case {
        const char* answer;
        rt::Date date;
        const char* time;
        bool done;
        const char* box;
    } cases[] = {
        {"x;T;20240301;10:15:00", rt::Date::FromYmd(2024, 3, 1), "10:15:00", true, ""},
        {"1;T;20240301;10:15:00\r\n", rt::Date::FromYmd(2024, 3, 1), "10:15:00\r\n", true, ""},
        {"x;T\r\n", {}, "", false, ""},
        {"x;T;", {}, "", true, ""},
        {"x;T;2024;10", {}, "10", true, ""},
        {"x;F;Poruka", {}, "", false, "Paznja | Poruka"},
        {"x;F", {}, "", false, "Paznja | "},
        {"x", {}, "", false, ""},
        {"", {}, "", false, ""},  // the start-up tells of a device date it did not get
    };
    for (const auto& c : cases) {
        sim.Script({c.answer});
        const auto [date, time] = fp.Vreme();
        EXPECT_EQ(date, c.date) << c.answer;
        EXPECT_EQ(time, c.time) << c.answer;
        EXPECT_EQ(Boxes(), c.box) << c.answer;
        EXPECT_EQ(Answers(), 0) << c.answer;  // read and deleted
        // The same answers decide a clock change.
        sim.Script({c.answer});
        EXPECT_EQ(fp.Letnje(), c.done) << c.answer;
        Boxes();
    }
}

TEST_F(Link, AnAnswerLeftFromAnotherDayIsNotTaken) {
    sim.Model().SetClock(rt::Date::FromYmd(2026, 3, 14), "12:00:00");
    sim.LeaveAnswer("VK0003E8.DAT", "x;T;20000101;00:00:00");
    EXPECT_EQ(fp.Vreme().first, rt::Date::FromYmd(2026, 3, 14));
    EXPECT_EQ(Answers(), 0);
}

TEST_F(Link, AnAnswerWrittenInPiecesIsReadWhole) {
    vt::LinkFault pieces;
    pieces.answer = "x;T;20240301;10:15:00";
    pieces.split = 6;
    pieces.pauseMs = 40;
    sim.On("FDT", pieces);
    // A file is whole once it has stood unchanged this long: far above the pauses between
    // pieces, however a busy machine stretches them.
    fp.nSettle = 2000;
    EXPECT_EQ(fp.Vreme(), std::make_pair(rt::Date::FromYmd(2024, 3, 1), std::string("10:15:00")));
}

// Only where the cashier has to act (a report) is he told; the customer display, the text
// and the commands whose callers tell of the result fail quietly.
TEST_F(Link, NoAnswerEndsAfterTheLastLookWithTheLampsOff) {
    vt::FakeClock clock;
    sim.On("*", vt::LinkFault::Silent());
    const std::string told = "Paznja | Nema odgovora od programa uredjaja.";
    struct Case {
        std::function<bool()> run;
        const char* name;
        std::string box;
    } cases[] = {
        {[&] { return fp.Vreme().first.IsEmpty(); }, "Vreme", ""},
        {[&] { return !fp.Letnje(); }, "Letnje", ""},
        {[&] { return fp.Izvestaj(nullptr, "D"); }, "Izvestaj", told},
        {[&] { return !fp.RacunInfo().first; }, "RacunInfo", ""},
        {[&] { return fp.Depozit(Money::FromPara(100)).ToText().empty(); }, "Depozit", ""},
        {[&] { return !fp.Poruka("Za uplatu:", "193.50"); }, "Poruka", ""},
        {[&] {
             fp.Tekst({"STORNO"});
             return true;
         },
         "Tekst", ""},
    };
    for (const auto& c : cases) {
        lamps.clear();
        const long long start = vido::FpClock::NowMs();
        EXPECT_TRUE(c.run()) << c.name;
        // 120 pauses of a quarter of a second between the 121 looks.
        EXPECT_GE(vido::FpClock::NowMs() - start, 120 * 250) << c.name;
        EXPECT_EQ(lamps, "TtRr") << c.name;
        EXPECT_EQ(Boxes(), c.box) << c.name;
    }
}

// A request given up on is taken back out of the folder while the program has not taken
// it, so that it never runs later unnoticed; one the program took stays its own.
TEST_F(Link, ARequestGivenUpOnIsTakenBack) {
    vt::FakeClock clock;
    sim.Endpoint().Hold(true);  // the program is not running
    EXPECT_FALSE(fp.Poruka("Za uplatu:", "193.50"));
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P"));
    EXPECT_EQ(Boxes(), "Paznja | Nema odgovora od programa uredjaja.");
    const auto left = QDir(QString::fromStdString(sim.Folder())).entryList(QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(" ").toStdString();
    sim.Endpoint().Hold(false);
    sim.Endpoint().Drain();
    EXPECT_EQ(Sent(), "") << "the program, back, finds nothing to do";
    EXPECT_TRUE(sim.Model().Journal().empty());
}

// What tells of a receipt of an earlier run: its request still in the folder is taken back,
// so that it never runs unnoticed, but that tells nothing (a program may keep the file
// until it has printed). Its answer is waited for only while its request is noted as out
// (the receipt tests with the database): a request no note knows is none of this
// register's receipts, and the cashier is not kept waiting for it.
TEST_F(Link, AReceiptRequestAnEarlierRunLeftIsTakenBack) {
    vt::FakeClock clock;
    sim.Endpoint().Hold(true);
    ASSERT_TRUE(sim.Endpoint().Write("PF000007.DAT", "INF;x"));
    vt::ExposedLink next;
    Start(next);
    EXPECT_EQ(next.Printed(7, Money()), vido::FpPrinted::Unknown);
    EXPECT_FALSE(sim.Endpoint().Exists("PF000007.DAT"));
    sim.Endpoint().Hold(false);
    const long long start = vido::FpClock::NowMs();
    EXPECT_EQ(next.Printed(8, Money()), vido::FpPrinted::Unknown);
    EXPECT_LT(vido::FpClock::NowMs() - start, 120 * 250) << "no request noted: not waited for";
    EXPECT_TRUE(sim.Model().Journal().empty());
    EXPECT_EQ(Boxes(), "");
}

// Only an answer written after the sending is its own: one standing under the name (an
// earlier sending's late answer, last year's receipt of the same number) goes first.
TEST_F(Link, AnAnswerStandingUnderTheNameIsNotTheSendingsOwn) {
    struct Case {
        const char* type;
        const char* command;
        const char* id;  // "": the clock's
        const char* left;
        const char* refusal;
    } cases[] = {
        {"F", "", "000123", "VF000123.DAT", "x;F;Nema papira;Ubacite papir"},
        {"K", "IZD", "", "VK0003E8.DAT", "x;F;Otvoren racun"},
    };
    for (const auto& c : cases) {
        sim.LeaveAnswer(c.left, "0;T;Racun 0");
        vt::LinkFault refused;
        refused.delayMs = 300;  // the program answers after a while
        refused.answer = c.refusal;
        sim.On(std::string(c.type) == "F" ? "F" : c.command, refused);
        EXPECT_EQ(fp.Message(c.type, c.command, "", c.id), c.refusal) << c.type;
        EXPECT_EQ(Answers(), 0) << c.type;
    }
}

TEST_F(Link, ALateAnswerIsNotTakenByTheNextSendingUnderItsName) {
    vt::FakeClock clock;
    // The driver gives up, the answer comes after: the next sending under the same name
    // waits for its own.
    vt::LinkFault late;
    late.delayMs = 1500;
    late.answer = "0;T;";
    sim.On("F", late);
    EXPECT_EQ(fp.Message("F", "", "INF;x", "000123"), "");
    sim.Clear();
    sim.On("F", vt::LinkFault::Silent());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Answers() == 1; }, 5000));
    EXPECT_EQ(fp.Message("F", "", "INF;x", "000123"), "");
    EXPECT_EQ(Answers(), 0);
}

// A refusal is a result: the report's answer is not read, and the callers of the clock
// change tell how it went.
TEST_F(Link, RefusedReportsAndClockChangesShowNoBoxOfTheirOwn) {
    sim.Refuse("IZD", "Nema papira");
    sim.Refuse("VRE", "Otvoren racun", "Zatvorite ga");
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    EXPECT_EQ(Boxes(), "");
    EXPECT_FALSE(fp.Letnje());
    EXPECT_FALSE(fp.Zimsko());
    EXPECT_EQ(Boxes(), "");
    // The other refusals are only results.
    sim.Refuse("*", "Ne");
    EXPECT_FALSE(fp.ArtikalTest());
    EXPECT_FALSE(fp.ArtikalBrisi(7, ""));
    EXPECT_FALSE(fp.Fioka());
    EXPECT_EQ(Boxes(), "");
}

TEST_F(Link, OpenReceiptInfo) {
    struct Case {
        const char* answer;
        bool open;
        long long para;
    } cases[] = {
        {"T;12.50", true, 1250}, {"T;12.50\r\n", true, 1250}, {"F;0.00", false, 0},
        {"T", true, 0},          {"T;abc", true, 0},          {"x;T;5", false, 0},
    };
    for (const auto& c : cases) {
        sim.Script({c.answer});
        const auto [open, amount] = fp.RacunInfo();
        EXPECT_EQ(open, c.open) << c.answer;
        EXPECT_EQ(amount.Para(), c.para) << c.answer;
    }
    // The simulator's own layout for a receipt left open.
    sim.Model().Open();
    sim.Model().SellItem("MLEKO", "2", Money::FromPara(1250), 1);
    EXPECT_EQ(fp.RacunInfo(), std::make_pair(true, Money::FromPara(1250)));
    EXPECT_TRUE(fp.RacunPlati(Money::FromPara(1250)));
    EXPECT_EQ(fp.RacunInfo(), std::make_pair(false, Money()));
    EXPECT_EQ(sim.Model().ReceiptsClosed(), 1);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(Link, TheDevicesArticleList) {
    const std::string forty = "DUGACKO IME ARTIKLA KOJE IMA 40 ZNAKOVA.";
    ASSERT_EQ(forty.size(), 40u);
    sim.Model().SetArticle(12, {forty, "2", Money::FromPara(12050), "KOM"});
    sim.Model().SetArticle(14, {"SOK", "4", Money::FromPara(9900), "KOM"});
    Screen screen;
    fp.ArtikleCitaj(screen);
    EXPECT_EQ(screen.Rows(),
              (std::vector<std::string>{"12|" + forty.substr(0, 30) + "|2|120.50",
                                        "14|SOK" + std::string(27, ' ') + "|4|99.00"}));
    EXPECT_FALSE(screen.bar_.isVisible());
    EXPECT_EQ(Sent(), "ACS");
    sim.Script({"A;T;1;0;JAJA;2;30\r\nA;T;2;0;HLEB\r\n"});
    fp.ArtikleCitaj(screen);
    EXPECT_EQ(screen.Rows(),
              (std::vector<std::string>{"1|JAJA" + std::string(26, ' ') + "|2|30.00"}));
    sim.Script({""});
    fp.ArtikleCitaj(screen);
    EXPECT_TRUE(screen.Rows().empty());
    EXPECT_EQ(Boxes(), "Paznja | Nema odgovora od programa uredjaja.");
}

TEST_F(Link, OpeningTestsNothing) {
    for (const char* folder : {"", "   "}) {
        vt::ExposedLink d;
        d.Init({folder, {}, {}, {}, {}});
        d.Create();
        d.Create();  // the staging folder already there
        EXPECT_TRUE(d.Open());
        EXPECT_TRUE(d.lConnected);
        EXPECT_TRUE(d.Status());
        // Nowhere to put a request: nothing waited for, the cashier told why.
        EXPECT_TRUE(d.Vreme().first.IsEmpty());
        EXPECT_TRUE(d.Izvestaj(nullptr, "P"));
        EXPECT_EQ(Boxes(),
                  "Paznja | Zahtev nije predat programu uredjaja, nista nije poslato:\r\nfolder "
                  "za razmenu nije zadat.\r\nOtklonite uzrok, pa ponovite.");
        EXPECT_TRUE(d.Close());
        EXPECT_FALSE(d.lConnected);
        d.Destroy();
        EXPECT_FALSE(bool(d.SetRx));
    }
    EXPECT_EQ(fp.cPath, sim.Folder());
    EXPECT_TRUE(QDir(work.path() + "/Temp").exists());
}

TEST(LinkRegistry, TheStartUpRoutineFindsTheClass) {
    vido::RegisterLinkDrivers();
    auto d = vido::NewFpDriver("T" + std::string("FpLink"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->ClassName(), "TFpLink");
}

}  // namespace

namespace {

class HostileLink : public vt::ExposedLink {
public:
    using TFpLink::NoAnswerText;
    using TFpLink::Receive;
    using TFpLink::Send;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A hand with write access to the exchange folder plants links and outsized answers: the
// request goes into a plain file of its own, and no answer is read through a link or past
// its bound; the cashier's box says why.
TEST_F(Link, PlantedLinksAndOutsizedAnswers) {
    namespace fs = std::filesystem;
    QTemporaryDir quiet;
    HostileLink d;
    d.Init({quiet.path().toStdString(), {}, {}, {}, {}});
    d.Create();
    const std::string folder = quiet.path().toStdString();
    fs::create_directory(folder + "/Odgovor");
    const std::string victim = work.filePath("victim.txt").toStdString();
    std::ofstream(victim) << "password=TOPSECRET";

    fs::create_symlink(victim, folder + "/PK0003E8.DAT");
    d.Send("PK0003E8.DAT", "FDT");
    EXPECT_EQ(Slurp(victim), "password=TOPSECRET");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/PK0003E8.DAT")));
    EXPECT_EQ(Slurp(folder + "/PK0003E8.DAT"), "FDT");

    const std::string answer = folder + "/Odgovor/VK0003E8.DAT";
    const std::string list(100'000, 'A');
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::size_t bound;
        std::string read;
        std::string why;  // "" when read
    } cases[] = {
        {"a link to another file", [&] { fs::create_symlink(victim, answer); }, vido::kAnswerBytes,
         "", vido::kNotPlainFile},
        {"a line past the bound",
         [&] { std::ofstream(answer) << std::string(vido::kAnswerBytes + 1, 'T'); },
         vido::kAnswerBytes, "", vido::kTooLarge},
        {"an article list", [&] { std::ofstream(answer) << list; }, vido::kListBytes, list, ""},
    };
    for (const Case& c : cases) {
        c.plant();
        EXPECT_EQ(d.Receive(answer, false, c.bound), c.read) << c.name;
        // Read or refused, it is gone; what it pointed at stays.
        EXPECT_FALSE(fs::exists(fs::symlink_status(answer))) << c.name;
        EXPECT_EQ(Slurp(victim), "password=TOPSECRET") << c.name;
        EXPECT_EQ(d.NoAnswerText(), c.why.empty() ? std::string(vido::TFpLink::kNoAnswer)
                                                  : vido::RefusedAnswerText(answer, c.why))
            << c.name;
    }
}

}  // namespace

namespace {

// A request that does not reach the folder is not waited for: the cashier is told where and
// why at once, not after 30 s of looking for an answer to a request never placed.
TEST_F(Link, ARequestNotPlacedIsToldAndNotWaitedFor) {
    fp.cPath = sim.Folder() + "/gone";
    std::filesystem::create_directories(fp.cPath + "/Odgovor");  // only the answers' folder
    std::filesystem::remove_all(fp.cPath);
    QElapsedTimer clock;  // the real clock: 121 looks would take 30 s
    clock.start();
    EXPECT_TRUE(fp.Izvestaj(nullptr, "P"));
    EXPECT_LT(clock.elapsed(), 3000) << "nothing waited for";
    EXPECT_EQ(Boxes(), "Paznja | Zahtev nije predat programu uredjaja, nista nije poslato:\r\n" +
                           fp.cPath + ": folder ne postoji.\r\nOtklonite uzrok, pa ponovite.");
    EXPECT_EQ(Sent(), "");
}

}  // namespace
