// The wait on the local XML service in a sale: a receipt document the service leaves
// unanswered is one wait with the state query that settles it, and the wait's window says, from
// when it comes, the longest both may take; then what the state query has left. The window
// names nothing else meanwhile (not the connections under it).
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/waitwatch.h"
#include "tests/vido/fiscal/hcpbest/hcpbest_db_fixture.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/shell/devicewait.h"

namespace {

class HcpBestWait : public HcpBestDbTest {
protected:
    void SetUp() override {
        HcpBestDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::DeviceWait::SetDevice({}, {});
        TwoArticles();
    }
};

TEST_F(HcpBestWait, AnUnansweredDocumentAndItsStateQueryAreOneWaitWithinTheLimitShown) {
    // The articles on the device first: the sale below sends no article document.
    ASSERT_NE(Pairs(NotedSale("001255000001")).find("ZAVRSEN=.T."), std::string::npos);
    {
        QSettings ini(dir.path() + "/vido.ini", QSettings::IniFormat);
        ini.setValue(vido::hcpbest::kReadWaitKey, 1500);
        ini.setValue(vido::hcpbest::kQueryWaitKey, 700);
    }
    ASSERT_EQ(vido::hcpbest::ReceiptWait(2), 1500);
    ASSERT_EQ(vido::hcpbest::SettleWait(), 700);
    // That sale's window gone, the next one's is looked at.
    ASSERT_TRUE(QTest::qWaitFor([] { return !vt::WaitWatch::Window(); }, 10'000));
    vt::HcpBestFaults silent;
    silent.silentFrom = "RACUN";
    sim.SetFaults(silent);
    // What the window says, each time it says something else; looked at while the driver
    // waits (its waits let timers run).
    std::vector<std::string> said;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&said] {
        const std::string text = vt::WaitWatch::Text();
        if (text != "none" && (said.empty() || said.back() != text)) said.push_back(text);
    });
    look.start(10);
    vt::WaitWatch watch;
    (void)NotedSale("001255000002");
    look.stop();
    EXPECT_EQ(sim.Commands().back(), "STANJE_RACUNA") << "the state query settled it";
    // The bound counts from when the window comes: on a busy machine it comes later and says
    // less, never more than both waits together.
    const std::string document =
        "Fiskalni uredjaj|Ceka se: odgovor programa uredjaja|Ako uredjaj ne odgovara, ceka se "
        "najvise ";
    const auto isDocument = [&document](const std::string& text) {
        return text.rfind(document, 0) == 0 &&
               (text.substr(document.size()) == "3 s." || text.substr(document.size()) == "2 s." ||
                text.substr(document.size()) == "1 s.");
    };
    // A state query before the document may show a window on a busy machine: from the
    // document's on.
    auto from = std::find_if(said.begin(), said.end(), isDocument);
    ASSERT_NE(from, said.end()) << (said.empty() ? "no window" : said.front());
    ASSERT_GE(said.end() - from, 2) << *from;
    EXPECT_TRUE(std::all_of(from, said.end() - 1, isDocument)) << *from;
    EXPECT_EQ(said.back(),
              "Fiskalni uredjaj|Ceka se: stanje uredjaja|Ako uredjaj ne odgovara, ceka se najvise "
              "1 s.");
    RecordProperty("window_up_ms", int(watch.UpMs()));
}

// The limits a message's wait keeps: the connection's, the reply's and the settling query's
// after a lost reply; a settling query connects within its own limit.
TEST(HcpBestWaits, TheWindowSaysTheLongestTheWaitTakesFromWhereItIs) {
    struct Case {
        const char* name;
        int reply, settle;
        bool within;
        long long elapsed;  // when the connection was made
        int connect;
        long long whole;
        int wait;
        long long shown;
    } cases[] = {
        {"a state query", 10'000, 0, false, 5, 5'000, 15'000, 10'000, 10'000},
        {"a document settled after", 12'000, 3'000, false, 5, 5'000, 20'000, 12'000, 15'000},
        {"the settling query", 3'000, 0, true, 1'000, 3'000, 3'000, 2'000, 2'000},
        {"its connection slower than its limit", 3'000, 0, true, 3'500, 3'000, 3'000, 1, 1},
        {"a settling query under a short connection", 3'000, 0, true, 0, 3'000, 3'000, 3'000,
         3'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vido::hcpbest::MessageWaits w =
            vido::hcpbest::WaitsOf(c.reply, c.settle, c.within, 5'000);
        EXPECT_EQ(w.connectMs, c.connect);
        EXPECT_EQ(w.wholeMs, c.whole);
        const vido::hcpbest::ReplyWait r = vido::hcpbest::ReplyWaitAfter(w, c.elapsed);
        EXPECT_EQ(r.waitMs, c.wait);
        EXPECT_EQ(r.shownMs, c.shown);
    }
}

}  // namespace
