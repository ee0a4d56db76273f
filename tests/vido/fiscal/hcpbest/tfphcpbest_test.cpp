// The local XML service driver against the simulated service on 127.0.0.1: creation and
// its defaults, one connection per message, the verdict on real replies, replies in
// pieces, cut, silent and refused connections, the error box with kept device codes, a
// failing close, the lamps and the clock query.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket/socket.h"
#include "runtime/text.h"
#include "tests/vido/fiscal/hcpbest/hcpbest_fixture.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"

using namespace std::chrono;

namespace {

namespace hb = vido::hcpbest;
using vt::HcpBestFaults;
using vt::HcpBestService;

const std::string kState = hb::StateQuery();

int OpenFiles() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class HcpBest : public vt::HcpBestTest {};

TEST_F(HcpBest, CreationTakesHostAndPortWithTheirDefaults) {
    struct Case {
        const char* name;
        vido::FpArgs init;
        vido::FpArgs create;
        std::string host;
        int port;
    };
    const Case cases[] = {
        {"none given", {}, {}, "localhost", 3535},
        {"blank host and port 0", {{}, "   ", 0, {}, {}}, {}, "localhost", 3535},
        {"given to New", {"COM1", " 10.0.0.5 ", 4000, 9600, true}, {}, "10.0.0.5", 4000},
        {"Create replaces",
         {{}, "10.0.0.5", 4000, {}, {}},
         {{}, "svc.local", 4100, {}, {}},
         "svc.local",
         4100},
        {"Create replaces the port only",
         {{}, "10.0.0.5", 4000, {}, {}},
         {{}, {}, 4100, {}, {}},
         "10.0.0.5",
         4100},
    };
    for (const Case& c : cases) {
        vt::Best d;
        d.Init(c.init);
        EXPECT_TRUE(d.aError.empty()) << c.name;
        d.Create(c.create);
        EXPECT_EQ(d.cHost, c.host) << c.name;
        EXPECT_EQ(d.nPort, c.port) << c.name;
        EXPECT_EQ(d.aError.size(), 8u);
        EXPECT_EQ(d.aErrSub.size(), 51u);
        EXPECT_EQ(d.aErrFp.size(), 60u);
        EXPECT_FALSE(d.lConnected);
        d.Destroy();
        EXPECT_TRUE(d.aError.empty());
        EXPECT_TRUE(d.aErrSub.empty());
    }
    // Open and Close reach nothing: each message has its own connection.
    EXPECT_TRUE(fp.Open());
    EXPECT_TRUE(fp.Close());
    EXPECT_EQ(sim.Accepted(), 0);
    EXPECT_EQ(Boxes(), "");
}

TEST_F(HcpBest, StateQueryGoesOutWholeThenTheSendingSideShuts) {
    // The service answers only once it has seen the end of the document.
    EXPECT_TRUE(fp.Message(kState));
    ASSERT_EQ(sim.Documents().size(), 1u);
    EXPECT_EQ(sim.Documents()[0], kState);
    EXPECT_EQ(sim.Documents()[0].size(), 107u);
    EXPECT_FALSE(fp.lConnected);
    EXPECT_TRUE(fp.Message(kState));
    EXPECT_EQ(sim.Accepted(), 2);  // a connection per message
    EXPECT_EQ(Boxes(), "");
}

TEST_F(HcpBest, VerdictsAndTransportFaults) {
    const std::string answer = sim.Answer(kState);
    const std::string fpBox = "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[";
    auto failing = [](const char* number) {
        HcpBestFaults f;
        f.failCommand = "STANJE_KASE";
        f.failNumber = number;
        return f;
    };
    auto raw = [](const std::string& reply) {
        HcpBestFaults f;
        f.rawReply = reply;
        return f;
    };
    auto sized = [](int size) {
        HcpBestFaults f;
        f.replySize = size;
        return f;
    };
    HcpBestFaults pieces;
    pieces.pieces = 3;
    pieces.pieceGapMs = 100;
    HcpBestFaults cut;
    cut.cutReply = true;
    HcpBestFaults blanks;
    blanks.replyPrefix = "  \r\n ";
    blanks.replySuffix = " \r\n  ";

    struct Case {
        const char* name;
        HcpBestFaults faults;
        bool ok;
        int errFp;
        std::string box;
    };
    const Case cases[] = {
        {"plain answer", {}, true, 0, ""},
        {"NUMBER 38 succeeds", failing("38"), true, 0, ""},
        {"NUMBER 00", failing("00"), false, 0, fpBox + "0] "},
        {"NUMBER blank 0", failing(" 0"), false, 0, fpBox + "0] "},
        {"NUMBER 12abc", failing("12abc"), false, 12,
         fpBox + "12] Zadata cena artikla nije validna."},
        {"unknown device code shows itself", failing("5"), false, 5, fpBox + "5] "},
        {"no ROOT", raw("<A><STANJE_KASE VREME=\"x\"/></A>"), true, 0, ""},
        {"ROOT without rows", raw("<A><ROOT/></A>"), true, 0, ""},
        {"first of two rows", raw("<A><ROOT><R NUMBER=\"0\"/><R NUMBER=\"18\"/></ROOT></A>"), true,
         0, ""},
        {"not XML", raw("Service Unavailable"), false, 0, fpBox + "0] "},
        {"closed before the reply is complete", cut, false, 0, fpBox + "0] "},
        {"256 bytes", sized(256), true, 0, ""},
        {"300 bytes", sized(300), true, 0, ""},
        {"three pieces 100 ms apart", pieces, true, 0, ""},
        {"blanks around", blanks, true, 0, ""},
    };
    for (const Case& c : cases) {
        sim.SetFaults(c.faults);
        EXPECT_EQ(fp.Message(kState), c.ok) << c.name;
        // The good close clears the transport numbers; the device code stays.
        EXPECT_EQ(fp.nError, 0) << c.name;
        EXPECT_EQ(fp.nErrFp, c.errFp) << c.name;
        EXPECT_FALSE(fp.lConnected) << c.name;
        EXPECT_EQ(Boxes(), c.box) << c.name;
    }
    EXPECT_EQ(sim.Accepted(), int(std::size(cases)));

    // The replies arrive whole, without their outer blanks; the verdict keeps a failed one.
    struct Whole {
        HcpBestFaults faults;
        std::size_t sent;
    };
    for (const Whole& w : {Whole{sized(256), 256}, Whole{sized(300), 300}, Whole{pieces, 0},
                           Whole{blanks, 0}, Whole{failing("7"), 0}}) {
        sim.SetFaults(w.faults);
        fp.Message(kState);
        std::string expected = w.faults.failNumber.empty()
                                   ? std::string(w.faults.replySize ? "" : answer)
                                   : HcpBestService::Reply("7", {});
        if (w.sent) {
            EXPECT_EQ(fp.cBuffer.size(), w.sent - 2);  // less the closing CR LF
            EXPECT_NE(fp.cBuffer.find(std::string(10, ' ')), std::string::npos);  // inner blanks
        } else {
            EXPECT_EQ(fp.cBuffer, rt::AllTrim(expected));
        }
        Boxes();
    }
}

TEST_F(HcpBest, SilentServiceRunsIntoTheReadLimit) {
    SetWaits(2000, 300);
    HcpBestFaults silent;
    silent.silent = true;
    sim.SetFaults(silent);
    fp.cBuffer = "old";
    auto start = steady_clock::now();
    EXPECT_FALSE(fp.Message(kState));
    auto took = duration_cast<milliseconds>(steady_clock::now() - start).count();
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 3000);
    EXPECT_EQ(fp.nError, 0);  // the close after it went well
    EXPECT_EQ(fp.cBuffer, "");
    EXPECT_EQ(Boxes(),
              "Greska | Kod:[30] Socket greška\r\nNet:[10060] Istek vremena "
              "konekcije\r\nFpp:[0] ");
    // The next message works again.
    sim.SetFaults({});
    EXPECT_TRUE(fp.Message(kState));
}

// The sale's documents are awaited within the longest wait the settings give: the receipt
// as long as its lines may take to print, the payment its end, and the state query after a
// silence seconds.
TEST_F(HcpBest, TheSalesDocumentsHaveLimitsOfTheirOwn) {
    struct Case {
        int readMs, queryMs;  // the settings; 0: not set
        int receipt3, receipt200, payment, settle;
    } cases[] = {
        {0, 0, 11'500, 110'000, 20'000, 3'000},  // as shipped: 120 s, 10 s
        {15'000, 0, 11'500, 15'000, 15'000, 3'000},
        {500, 0, 500, 500, 500, 500},
        {0, 1'000, 11'500, 110'000, 20'000, 1'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.readMs) + " " + std::to_string(c.queryMs));
        {
            QSettings ini(dir.path() + "/vido.ini", QSettings::IniFormat);
            ini.clear();
            if (c.readMs) ini.setValue(vido::hcpbest::kReadWaitKey, c.readMs);
            if (c.queryMs) ini.setValue(vido::hcpbest::kQueryWaitKey, c.queryMs);
        }
        EXPECT_EQ(vido::hcpbest::ReceiptWait(3), c.receipt3);
        EXPECT_EQ(vido::hcpbest::ReceiptWait(200), c.receipt200);
        EXPECT_EQ(vido::hcpbest::PaymentWait(), c.payment);
        EXPECT_EQ(vido::hcpbest::SettleWait(), c.settle);
    }
}

TEST_F(HcpBest, RefusedConnectionKeepsAnEarlierDeviceCodeAndLeaksNoSocket) {
    HcpBestFaults failing;
    failing.failCommand = "STANJE_KASE";
    failing.failNumber = "34";
    sim.SetFaults(failing);
    EXPECT_FALSE(fp.Message(kState));
    Boxes();
    sim.Refuse(true);
    const int files = OpenFiles();
    EXPECT_FALSE(fp.Message(kState));
    // The service's thread may close its end of an earlier connection meanwhile: no more
    // files than before is no leak.
    EXPECT_LE(OpenFiles(), files);
    EXPECT_EQ(fp.nError, 14);
    EXPECT_EQ(fp.nErrSub, 10061);
    EXPECT_EQ(Boxes(),
              "Greska | Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija odbijena\r\n"
              "Fpp:[34] Mora se zatvoriti fiskalni račun.");
    EXPECT_EQ(sim.Documents().size(), 1u);  // nothing sent

    // A fresh driver shows the refusal alone.
    vt::Best fresh;
    fresh.Init({{}, HcpBestService::kHost, sim.Port(), {}, {}});
    fresh.Create();
    EXPECT_FALSE(fresh.Message(kState));
    EXPECT_EQ(Boxes(),
              "Greska | Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija "
              "odbijena\r\nFpp:[0] ");
    sim.Refuse(false);
    sim.SetFaults({});
    EXPECT_TRUE(fresh.Message(kState));
    EXPECT_EQ(Boxes(), "");
}

TEST_F(HcpBest, FailedCloseStopsTheNextMessageAtOnce) {
    platform::socket::FailNextClose(10038);
    EXPECT_TRUE(fp.Message(kState));  // the exchange itself succeeded
    EXPECT_TRUE(fp.lConnected);
    EXPECT_EQ(Boxes(),
              "Greska | Kod:[22] Port se ne može zatvoriti\r\nNet:[10038] Socket "
              "operacija na NonSocket-u\r\nFpp:[0] ");
    EXPECT_FALSE(fp.Message(kState));
    EXPECT_EQ(fp.nError, 11);
    EXPECT_EQ(sim.Accepted(), 1);  // no socket call
    EXPECT_EQ(Boxes(), "Greska | Kod:[11] Port već otvoren\r\nNet:[0] \r\nFpp:[0] ");
    // Closing with nothing connected is error 21.
    vt::Best other;
    other.Init({});
    other.Create();
    EXPECT_FALSE(other.iClose());
    EXPECT_EQ(other.nError, 21);
}

TEST_F(HcpBest, LampsAroundSendingAndReading) {
    std::string lamps;
    fp.SetTx = [&](bool on) { lamps += on ? "Tx+ " : "Tx- "; };
    fp.SetRx = [&](bool on) { lamps += on ? "Rx+ " : "Rx- "; };
    EXPECT_TRUE(fp.Message(kState));
    EXPECT_EQ(lamps, "Tx+ Tx- Rx+ Rx- ");
    lamps.clear();
    sim.Refuse(true);
    EXPECT_FALSE(fp.Message(kState));
    EXPECT_EQ(lamps, "");  // nothing sent, nothing read
}

TEST_F(HcpBest, TimersRunWhileTheReplyIsAwaited) {
    HcpBestFaults slow;
    slow.pieces = 3;
    slow.pieceGapMs = 150;
    sim.SetFaults(slow);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    EXPECT_TRUE(fp.Message(kState));
    EXPECT_GE(ticks, 3);  // the lamps get painted meanwhile
}

TEST_F(HcpBest, ClockQuery) {
    sim.SetClock("2024-03-05 14:22:10");
    auto [date, time] = fp.Vreme(rt::Date::FromYmd(2026, 1, 1), "09:00:00");
    EXPECT_EQ(date, rt::Date::FromYmd(2024, 3, 5));
    EXPECT_EQ(time, "14:22:10");
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"STANJE_KASE"});

    struct Case {
        const char* name;
        std::string reply;
    };
    const Case unreadable[] = {
        {"bad date", HcpBestService::Reply("0", {"<STANJE_KASE VREME=\"2024-02-30 10:00:00\"/>"})},
        {"no VREME", HcpBestService::Reply("0", {"<STANJE_KASE/>"})},
        {"no state", HcpBestService::Reply("0", {})},
        {"two states",
         HcpBestService::Reply("0", {"<STANJE_KASE VREME=\"2024-03-05 14:22:10\"/>",
                                     "<STANJE_KASE VREME=\"2024-03-05 14:22:10\"/>"})},
    };
    for (const Case& c : unreadable) {
        HcpBestFaults f;
        f.rawReply = c.reply;
        sim.SetFaults(f);
        auto [d, t] = fp.Vreme();
        EXPECT_TRUE(d.IsEmpty()) << c.name;
        EXPECT_EQ(t, "") << c.name;
        EXPECT_EQ(Boxes(), "") << c.name;
    }

    sim.SetFaults({});
    sim.Refuse(true);
    auto [d, t] = fp.Vreme();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(t, "");
    EXPECT_EQ(Boxes(),
              "Greska | Kod:[14] Port se ne može otvoriti\r\nNet:[10061] Konekcija "
              "odbijena\r\nFpp:[0] ");
}

TEST_F(HcpBest, APortProbeLeavesTheServiceAnswering) {
    // Connected and closed without a word, twice, as a port scanner or a check does.
    for (int i = 0; i < 2; ++i) {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(probe, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(std::uint16_t(sim.Port()));
        ASSERT_EQ(::inet_pton(AF_INET, HcpBestService::kHost, &at.sin_addr), 1);
        ASSERT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        ::close(probe);
    }
    const int probes = 2;
    for (int i = 0; i < 200 && sim.Accepted() < probes; ++i)
        std::this_thread::sleep_for(milliseconds(10));
    ASSERT_EQ(sim.Accepted(), probes);

    sim.SetClock("2024-03-05 14:22:10");
    auto [date, time] = fp.Vreme();
    EXPECT_EQ(date, rt::Date::FromYmd(2024, 3, 5));
    EXPECT_EQ(time, "14:22:10");
    EXPECT_EQ(Boxes(), "");
    // A probe is no command.
    EXPECT_EQ(sim.Commands(), std::vector<std::string>{"STANJE_KASE"});
}

TEST_F(HcpBest, ReadTagAttrOnTheLastReply) {
    HcpBestFaults f;
    f.rawReply = "<A><X N=\"1\"/><X N=\"2\"/><Y N=\"3\"/><ROOT><R NUMBER=\"0\"/></ROOT></A>";
    sim.SetFaults(f);
    ASSERT_TRUE(fp.Message(kState));
    using Rows = std::vector<hb::XmlRow>;
    EXPECT_EQ(fp.ReadTagAttr("X", {"N"}), (Rows{{"1"}, {"2"}}));
    EXPECT_EQ(fp.ReadTagAttr("Y", {"N"}), (Rows{{"3"}}));
    EXPECT_EQ(fp.ReadTagAttr("Z", {"N"}), Rows{});
    EXPECT_EQ(fp.ReadTagAttr2("ROOT", {"NUMBER"}), (Rows{{"0"}}));
}

}  // namespace

namespace {

// Replies a service on the local port could give to wear the register down: the reply
// read ends with its document, and a reply without end or too deep is cut off, bounded in
// what it holds.
TEST_F(HcpBest, AReplyEndsWithItsDocumentAndIsBounded) {
    // Long enough that a driver waiting for the close fails this command.
    SetWaits(2000, 30000);
    const std::string answer = sim.Answer(kState);
    auto fault = [](auto set) {
        HcpBestFaults f;
        set(f);
        return f;
    };
    std::string nested = "<A>";
    for (int i = 0; i < 20000; ++i) nested += "<B>";
    for (int i = 0; i < 20000; ++i) nested += "</B>";
    nested += "</A>";
    std::string attributes = "<A><ROOT><R NUMBER=\"0\"";
    for (int i = 0; i < 40000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
    attributes += "/></ROOT></A>";
    const std::string lost = "Greska | Kod:[40] FP greška\r\nNet:[0] \r\nFpp:[0] ";
    struct Case {
        const char* name;
        HcpBestFaults faults;
        bool ok;  // and then the whole reply in cBuffer
        std::string box;
    };
    const Case cases[] = {
        {"kept open after the reply", fault([](auto& f) { f.keepOpen = true; }), true, ""},
        {"kept open, reply in pieces", fault([](auto& f) {
             f.keepOpen = true;
             f.pieces = 4;
             f.pieceGapMs = 20;
         }),
         true, ""},
        {"streaming without end", fault([](auto& f) { f.stream = std::string(4096, 'x'); }), false,
         "Greska | Kod:[30] Socket greška\r\nNet:[10040] Poruka predugačka\r\nFpp:[0] "},
        {"streaming elements", fault([](auto& f) { f.stream = "<B x=\"1\">"; }), false, lost},
        {"nested 20000 deep", fault([&](auto& f) { f.rawReply = nested; }), false, lost},
        {"40000 attributes", fault([&](auto& f) { f.rawReply = attributes; }), false, lost},
    };
    for (const Case& c : cases) {
        sim.SetFaults(c.faults);
        EXPECT_EQ(fp.Message(kState), c.ok) << c.name;
        EXPECT_EQ(Boxes(), c.box) << c.name;
        EXPECT_FALSE(fp.lConnected) << c.name;
        if (c.ok) {
            EXPECT_EQ(fp.cBuffer, rt::AllTrim(answer)) << c.name;
        }
        EXPECT_LE(fp.cBuffer.size(), hb::kMaxReplyBytes) << c.name;
    }
    // Kept open, the clock still reads.
    sim.SetFaults(fault([](auto& f) { f.keepOpen = true; }));
    sim.SetClock("2024-03-01 10:15:00");
    EXPECT_EQ(fp.Vreme().second, "10:15:00");
}

}  // namespace
