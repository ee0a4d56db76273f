// A new article whose reply was lost, or that the device says it holds already: the number
// is settled by what the device holds under it, never given to a second article, and an
// article whose number stays in doubt is sold by no number until a later receipt settles it.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/vido/fiscal/fiscal_fixture.h"
#include "vido/fiscal/fpartikliupkeep.h"

namespace {

using vido::FpArtikliUpkeep;
using vido::FpHeldArticle;
using vido::FpMirrorRow;
using vido::FpProgrammed;
using Table = std::vector<std::vector<std::string>>;

// The device's answers, in the order the upkeep asks: to each new article, and to each
// read-back ("mine": the row's own name; "Tudji": another article's; "-": none; "?": no answer).
struct Script {
    // The kinds the program hook returns, one per call in order; when the queue is empty the hook
    // answers Taken.
    std::deque<FpProgrammed::Kind> programmed;
    // The read-back answers in order; when the queue is empty the hook answers "?".
    std::deque<std::string> held;
};

class UpkeepReplyTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Article("000001", "Mleko", 1, "120");
        Article("000002", "Hleb", 4, "45");
    }

    FpArtikliUpkeep::Options Options() {
        FpArtikliUpkeep::Options o;
        o.program = [this](const FpMirrorRow& row) -> FpProgrammed {
            // Each hook logs its call as "P<number>;" or "R<number>;", so a case can check the
            // order of device calls.
            log += "P" + std::to_string(row.plu) + ";";
            if (script.programmed.empty()) return FpProgrammed::Taken;
            const auto kind = script.programmed.front();
            script.programmed.pop_front();
            return kind;
        };
        o.readBack = [this](long long plu) {
            log += "R" + std::to_string(plu) + ";";
            FpHeldArticle held;
            const std::string answer = script.held.empty() ? "?" : script.held.front();
            if (!script.held.empty()) script.held.pop_front();
            // "-" gives Absent and "mine" or "Tudji" gives Present; "?" or any other answer leaves
            // the held article in its default state, which stands for a reply that never came.
            if (answer == "-") held.state = FpHeldArticle::Absent;
            if (answer == "mine" || answer == "Tudji") {
                held.state = FpHeldArticle::Present;
                // "mine" is the row's name in capitals, which FpSameArticleName counts as the same
                // article as "Mleko".
                held.naziv = answer == "mine" ? "MLEKO" : answer;  // the device's case
                held.cena = rt::Money::FromPara(11000);
            }
            return held;
        };
        return o;
    }

    // name, number, uncertain
    Table Numbers() {
        // Rows are ordered by number with unnumbered rows last, and each row carries its
        // plu_nesiguran flag as text.
        return Rows(
            "select trim(naziv), coalesce(plu::text, '-'), plu_nesiguran::text from fp_artikli "
            "order by plu nulls last, naziv");
    }

    Script script;
    std::string log;
};

struct Case {
    const char* name;
    Script script;
    bool stopped;
    const char* log;
    Table mirror;
};

TEST_F(UpkeepReplyTest, TheDeviceTellsWhatBecameOfTheNumber) {
    using K = FpProgrammed;
    // For example, in "held by another article", P1 gets Exists and R1 answers "Tudji", so number
    // 1 is mirrored under that name; P2 then finds the program queue empty and gets Taken, which
    // gives Mleko number 2.
    const Case cases[] = {
        {"lost, and the device holds the article",
         {{K::Lost}, {"mine"}},
         false,
         "P1;R1;",
         {{"Mleko", "1", "false"}}},
        {"lost before the device heard it: the same number again",
         {{K::Lost}, {"-"}},
         false,
         "P1;R1;P1;",
         {{"Mleko", "1", "false"}}},
        {"lost and the device silent: the number stays the article's, in doubt",
         {{K::Lost}, {"?"}},
         true,
         "P1;R1;",
         {{"Mleko", "1", "true"}}},
        {"held by another article: mirrored, and the next number",
         {{K::Exists}, {"Tudji"}},
         false,
         "P1;R1;P2;",
         {{"Tudji", "1", "false"}, {"Mleko", "2", "false"}}},
        {"after the mirror was emptied: the device's own articles passed over, each mirrored",
         {{K::Exists, K::Exists, K::Exists, K::Exists, K::Exists},
          {"Tudji", "Tudji", "Tudji", "Tudji", "Tudji"}},
         false,
         "P1;R1;P2;R2;P3;R3;P4;R4;P5;R5;P6;",
         {{"Tudji", "1", "false"},
          {"Tudji", "2", "false"},
          {"Tudji", "3", "false"},
          {"Tudji", "4", "false"},
          {"Tudji", "5", "false"},
          {"Mleko", "6", "false"}}},
        {"the device's own articles, then this one among them",
         {{K::Exists, K::Exists, K::Exists, K::Exists}, {"Tudji", "Tudji", "Tudji", "mine"}},
         false,
         "P1;R1;P2;R2;P3;R3;P4;R4;",
         {{"Tudji", "1", "false"},
          {"Tudji", "2", "false"},
          {"Tudji", "3", "false"},
          {"Mleko", "4", "false"}}},
        {"held by this article already",
         {{K::Exists}, {"mine"}},
         false,
         "P1;R1;",
         {{"Mleko", "1", "false"}}},
        {"refused: the number stays free",
         {{K::Refused}, {}},
         true,
         "P1;",
         {{"Mleko", "-", "false"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties the mirror and the receipt lines, so numbering starts again from 1.
        Exec("delete from fp_artikli; delete from " + Year() + ".vido_stav;");
        Line("D1", "000001", "1", "120");
        script = c.script;
        log.clear();
        // Run returns an empty text when the receipt may go on and a reason when it stops.
        EXPECT_EQ(!FpArtikliUpkeep(Options()).Run("D1").empty(), c.stopped);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(Numbers(), c.mirror);
    }
}

// A number left in doubt is never another article's, and the article's next receipt settles
// it before anything is sold.
TEST_F(UpkeepReplyTest, ANumberInDoubtIsSettledByTheNextReceipt) {
    struct Next {
        const char* name;
        const char* held;
        bool stopped;
        const char* log;
        Table mirror;
    };
    const Next cases[] = {
        {"the device holds it",
         "mine",
         false,
         "R1;",
         {{"Mleko", "1", "false"}, {"Hleb", "2", "false"}}},
        {"the device does not",
         "-",
         false,
         "R1;P3;",
         {{"Hleb", "2", "false"}, {"Mleko", "3", "false"}}},
        {"another article holds it",
         "Tudji",
         false,
         "R1;P3;",
         {{"Tudji", "1", "false"}, {"Hleb", "2", "false"}, {"Mleko", "3", "false"}}},
        {"still no answer", "?", true, "R1;", {{"Mleko", "1", "true"}, {"Hleb", "2", "false"}}},
    };
    for (const Next& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from fp_artikli; delete from " + Year() + ".vido_stav;");
        Line("D1", "000001", "1", "120");
        // The first receipt leaves Mleko at 1 in doubt: P1 is Lost and R1 gets no answer, so Run
        // stops.
        script = {{FpProgrammed::Lost}, {"?"}};
        ASSERT_FALSE(FpArtikliUpkeep(Options()).Run("D1").empty());
        // Another article meanwhile: it gets the next number, not the one in doubt.
        Line("D2", "000002", "1", "45");
        // With both queues empty, Hleb's program call gets Taken, so Hleb takes 2, the next number
        // after the one in doubt.
        script = {};
        EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D2"), "");
        Line("D3", "000001", "1", "120");
        // No program answer is queued, only one read-back: the third receipt first reads number 1
        // back, and where that number proves not to be Mleko's, it programs Mleko again under 3.
        script = {{}, {c.held}};
        // The log is cleared here, so only the third receipt's device calls are compared.
        log.clear();
        EXPECT_EQ(!FpArtikliUpkeep(Options()).Run("D3").empty(), c.stopped);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(Numbers(), c.mirror);
    }
}

TEST(FpSameArticleName, TheDeviceKeepsTheStartOfTheNameInItsOwnCase) {
    struct {
        const char* device;
        const char* mirror;
        bool same;
    } cases[] = {
        {"MLEKO", "Mleko", true},
        {"  Mleko  ", "Mleko", true},
        {"JOGURT VOCNI 150G JAGODA", "Jogurt vocni 150g jagoda sa komadicima", true},
        {"JOGURT", "Jogurt vocni", false},  // too short to be a cut name
        {"HLEB", "Mleko", false},
        {"", "Mleko", false},
    };
    // A device name counts as the same when it matches the mirror name apart from case and
    // surrounding spaces, or is a long enough start of it; "JOGURT" is too short to count as a cut
    // "Jogurt vocni".
    for (const auto& c : cases)
        EXPECT_EQ(vido::FpSameArticleName(c.device, c.mirror), c.same)
            << c.device << " / " << c.mirror;
}

}  // namespace
