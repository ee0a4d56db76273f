// The rules for a new article's id and code: one table, run on the rules with the highest
// values given in memory, and on the server with the same codes in artikli.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/vido/master/master_fixture.h"
#include "vido/master/artbarkod.h"
#include "vido/master/artcode.h"

namespace {

using vido::ArtCodeResult;

// One row of the code rules, shared by the in-memory and the server tests.
struct CodeCase {
    const char* typed;
    std::vector<std::string> codes;  // orgsifra of the existing articles
    const char* expected;            // the code, or the refusal's message
};

// Traced: with "12" typed, only codes starting with 12 count, so 120007 gives 120008 and 130000
// and 012999 are passed over. With nothing typed, 000741 gives 000742 although 120007 exists, and
// 099999 fills the series. A six-digit entry is returned as typed even when it exists.
const CodeCase kCodeCases[] = {
    {"", {}, "000001"},
    {"", {"000741", "000012", "120007"}, "000742"},
    {"12", {"000741"}, "120001"},
    {"12", {"120007", "120003", "130000", "012999"}, "120008"},
    {" 12 ", {"120007"}, "120008"},
    {"12345", {}, "123451"},
    {"12345", {"123459"}, "Serija sifara je popunjena."},
    {"654321", {"654321"}, "654321"},
    {"", {"099999"}, "Serija sifara je popunjena."},
    {"123", {"123999"}, "Serija sifara je popunjena."},
    {"", {"000741", "0A0001", "0001  "}, "000742"},  // malformed codes are not the highest
    {"12", {"12A001", "120002"}, "120003"},
    {"1';x", {"000741"}, "Sifra sme sadrzati samo cifre."},
    {"1234567", {}, "Sifra sme sadrzati samo cifre."},
};

// The highest values over a list of codes, as the server reads them.
class MemHighest : public vido::ArtHighest {
public:
    // codes feed HighestCode and ids feed HighestId; reads counts both kinds of query.
    std::vector<std::string> codes, ids;
    int reads = 0;
    std::optional<std::string> HighestId() override { return Max(ids, ""); }
    std::optional<std::string> HighestCode(const std::string& prefix) override {
        return Max(codes, prefix);
    }

private:
    // Keeps only six-digit values starting with p. Equal length makes the string maximum the
    // numeric one. Returns "" rather than nullopt when nothing matches.
    std::optional<std::string> Max(const std::vector<std::string>& values, const std::string& p) {
        ++reads;
        std::string best;
        for (const auto& v : values)
            if (vido::IsSixDigits(v) && v.compare(0, p.size(), p) == 0) best = std::max(best, v);
        return best;
    }
};

// Folds a result into one string, so one expected text covers both a code and a refusal.
std::string Outcome(const ArtCodeResult& r) { return r.ok ? r.code : r.error; }

TEST(ArtCode, RulesInMemory) {
    for (const auto& c : kCodeCases) {
        MemHighest h;
        h.codes = c.codes;
        EXPECT_EQ(Outcome(vido::ArtCode(c.typed, h)), c.expected) << "[" << c.typed << "]";
        // A refusal for non-digits must come before any read of the highest values.
        if (std::string(c.expected).find("cifre") != std::string::npos) {
            EXPECT_EQ(h.reads, 0) << c.typed;
        }
    }
}

// The new id follows the highest six-digit id; ids that are not six digits are ignored, and 999999
// leaves no room.
TEST(ArtCode, NewId) {
    struct {
        std::vector<std::string> ids;
        const char* expected;
    } cases[] = {{{}, "000001"},
                 {{"000741", "000003"}, "000742"},
                 {{"000741", "A00999"}, "000742"},
                 {{"999999"}, "Serija sifara je popunjena."}};
    for (const auto& c : cases) {
        MemHighest h;
        h.ids = c.ids;
        EXPECT_EQ(Outcome(vido::ArtNewId(h)), c.expected);
    }
}

// The statement is chosen by which barcodes are blank: a blank old one gives an insert, a blank
// new one a delete, two non-blank ones an update; blanks of any length count alike, and two blanks
// give nullptr.
TEST(ArtBarkod, CorrectionStepByOldAndNew) {
    struct {
        const char* oldB;
        const char* newB;
        const char* starts;  // "" for none
    } cases[] = {
        {"             ", "123          ",
         "insert into artikli_barkod (barkod,sifra,status)\r\n"
         "values ($NEWBARKOD,$SIFRA,true);"},
        {"123          ", "             ",
         "delete from artikli_barkod\r\n"
         "where barkod=$OLDBARKOD and sifra=$SIFRA;"},
        {"123          ", "456          ",
         "update artikli_barkod set barkod=$NEWBARKOD\r\n"
         "where barkod=$OLDBARKOD and sifra=$SIFRA;"},
        {"123", "123", "update artikli_barkod set barkod=$NEWBARKOD"},
        {"", "             ", ""},
    };
    for (const auto& c : cases) {
        const char* step = vido::BarcodeStep(c.oldB, c.newB);
        if (!*c.starts) {
            EXPECT_EQ(step, nullptr);
            continue;
        }
        ASSERT_NE(step, nullptr);
        // rfind from position 0 is a starts-with test, so only each statement's opening is
        // compared.
        EXPECT_EQ(std::string(step).rfind(c.starts, 0), 0u) << step;
    }
}

class ArtCodeDb : public MasterDbTest {};

// Each row refills artikli with ids 910001, 910002 and so on. sent is cleared after the inserts,
// so a refusal must leave it empty.
TEST_F(ArtCodeDb, RulesOnTheServer) {
    for (const auto& c : kCodeCases) {
        Exec("delete from artikli");
        int n = 0;
        for (const auto& code : c.codes)
            Art("9" + std::to_string(10000 + ++n), code, "Artikal " + code);
        sent.clear();
        vido::PgArtHighest h;
        EXPECT_EQ(Outcome(vido::ArtCode(c.typed, h)), c.expected) << "[" << c.typed << "]";
        if (std::string(c.expected).find("cifre") != std::string::npos) {
            EXPECT_TRUE(sent.empty()) << c.typed;
        }
    }
    EXPECT_TRUE(boxes.Messages().empty());
}

// The same id rules against the server, adding one article at a time; the id A00999 is ignored
// like a malformed code.
TEST_F(ArtCodeDb, NewIdOnTheServer) {
    vido::PgArtHighest h;
    EXPECT_EQ(Outcome(vido::ArtNewId(h)), "000001");
    Art("000741", "000001", "A");
    Art("A00999", "000002", "B");
    EXPECT_EQ(Outcome(vido::ArtNewId(h)), "000742");
    Art("999999", "000003", "C");
    EXPECT_EQ(Outcome(vido::ArtNewId(h)), "Serija sifara je popunjena.");
}

}  // namespace
