// The device-article upkeep under each family's options, on the real database: numbering,
// reserved numbers, refusals, repricing and the rows a receipt must not number twice.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/vido/fiscal/fiscal_fixture.h"
#include "vido/fiscal/fpartikliupkeep.h"
#include "vido/fiscal/fpreceiptlines.h"

namespace {

using vido::FpArtikliUpkeep;
using vido::FpMirrorRow;
using Table = std::vector<std::vector<std::string>>;

// One family's way of keeping its articles.
struct Family {
    const char* name;
    FpArtikliUpkeep::Rows rows;
    FpArtikliUpkeep::Numbering numbering;
    std::vector<long long> reserved;
    bool stt;
    bool device;  // programs and reprices through the hooks
};

const Family kFamilies[] = {
    {"framed",
     FpArtikliUpkeep::Rows::Unnumbered,
     FpArtikliUpkeep::Numbering::Next,
     {65000},
     true,
     true},
    {"skips 1",
     FpArtikliUpkeep::Rows::Unnumbered,
     FpArtikliUpkeep::Numbering::Next,
     {1},
     true,
     true},
    {"by code", FpArtikliUpkeep::Rows::All, FpArtikliUpkeep::Numbering::Code, {}, true, true},
    {"database, stt",
     FpArtikliUpkeep::Rows::Unnumbered,
     FpArtikliUpkeep::Numbering::Next,
     {},
     true,
     false},
    {"database, no stt",
     FpArtikliUpkeep::Rows::Unnumbered,
     FpArtikliUpkeep::Numbering::Next,
     {},
     false,
     false},
};

class UpkeepTest : public FiscalDbTest, public ::testing::WithParamInterface<Family> {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Article("000001", "Mleko", 1, "120");
        Article("000002", "Hleb", 4, "45");
        Article("000003", "Jaja", 2, "310");
    }

    FpArtikliUpkeep::Options Options(bool stopAtRefusal = true) {
        const Family& f = GetParam();
        FpArtikliUpkeep::Options o;
        o.rows = f.rows;
        o.numbering = f.numbering;
        o.reserved = f.reserved;
        o.writeStt = f.stt;
        o.stopAtRefusal = stopAtRefusal;
        if (f.device) {
            o.program = [this](const FpMirrorRow& row) {
                log +=
                    "P" + std::to_string(row.plu) + " " + row.naziv + " " + row.cena.Text() + ";";
                return !refused.count(row.naziv);
            };
            o.reprice = [this](const FpMirrorRow& row) {
                log += "C" + std::to_string(row.plu) + " " + row.cena.Text() + ";";
                return !refused.count(row.naziv);
            };
        }
        return o;
    }

    // The numbers the mirror holds by name, "-" for none.
    std::string Numbers() {
        std::string s;
        for (const auto& row : Mirror()) s += row[0] + "=" + row[3] + " ";
        return s;
    }

    // The first new number of an empty mirror for this family.
    long long First() const {
        const Family& f = GetParam();
        return f.reserved == std::vector<long long>{1} ? 2 : 1;
    }
    bool ByCode() const { return GetParam().numbering == FpArtikliUpkeep::Numbering::Code; }
    bool Device() const { return GetParam().device; }
    std::string Stt() const { return GetParam().stt ? "true" : "false"; }

    std::string log;
    std::set<std::string> refused;
};

TEST_P(UpkeepTest, EmptyMirrorIsNumberedByNameAtTheLinePrice) {
    Line("D1", "000002", "1", "45");
    Line("D1", "000001", "2", "120");
    EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D1"), "");
    const long long hleb = ByCode() ? 2 : First(), mleko = ByCode() ? 1 : First() + 1;
    EXPECT_EQ(Mirror(), (Table{{"Hleb", "000002", "-", std::to_string(hleb), "45.00", Stt()},
                               {"Mleko", "000001", "2", std::to_string(mleko), "120.00", Stt()}}));
    if (Device()) {
        EXPECT_EQ(log, "P" + std::to_string(hleb) + " Hleb 45.00;P" + std::to_string(mleko) +
                           " Mleko 120.00;");
    }
    // A second run finds nothing to do (the code family reads every row again).
    log.clear();
    EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D1"), "");
    EXPECT_EQ(log, ByCode() ? "P2 Hleb 45.00;P1 Mleko 120.00;" : "");
}

TEST_P(UpkeepTest, ReservedNumbersAreSkipped) {
    if (ByCode()) GTEST_SKIP() << "numbers are the codes";
    const long long reserved = GetParam().reserved.empty() ? 0 : GetParam().reserved[0];
    const long long before = reserved > 1 ? reserved - 1 : 0;
    if (before > 0)
        Exec("insert into fp_artikli (naziv, sifra, plu, cena) values ('Staro', '000009', " +
             std::to_string(before) + ", 1)");
    Line("D1", "000003", "1", "310");
    EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D1"), "");
    const long long want = reserved == 0 ? 1 : reserved + 1;
    EXPECT_NE(Numbers().find("Jaja=" + std::to_string(want) + " "), std::string::npos) << Numbers();
}

TEST_P(UpkeepTest, RefusedRowStaysUnnumberedAndItsNumberGoesToTheNext) {
    if (!Device()) GTEST_SKIP() << "nothing refuses";
    refused = {"Hleb"};
    Line("D1", "000001", "1", "120");
    Line("D1", "000002", "1", "45");
    Line("D1", "000003", "1", "310");
    // Stopping at the refusal: the rows after it wait for the next receipt.
    EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D1"),
              "Artikal 000002 Hleb nije upisan u fiskalni uredjaj.\r\nProdaja ostaje na ekranu: "
              "uklonite tu stavku, ili upisite artikal u fiskalni uredjaj, pa pritisnite End.");
    EXPECT_EQ(Numbers(), "Hleb=- Jaja=- Mleko=- ");
    // Going on: the next row takes the refused row's number.
    EXPECT_NE(FpArtikliUpkeep(Options(false)).Run("D1"), "");
    const std::string first = std::to_string(First());
    EXPECT_EQ(Numbers(),
              ByCode() ? "Hleb=- Jaja=3 Mleko=1 "
                       : "Hleb=- Jaja=" + first + " Mleko=" + std::to_string(First() + 1) + " ");
}

TEST_P(UpkeepTest, ChangedPriceIsRepricedOnceAndTheSameIsLeftAlone) {
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, plu, cena, stt) values "
        "('Mleko', '000001', 'KOM', 2, 3, 100, true), ('Jaja', '000003', 'KOM', 3, 7, 310, "
        "true)");
    Line("D1", "000001", "1", "120");
    Line("D1", "000003", "1", "310");
    EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D1"), "");
    // The code family takes every row again under its code, at the line's price.
    EXPECT_EQ(Mirror(), (Table{{"Jaja", "000003", "3", ByCode() ? "3" : "7", "310.00", "true"},
                               {"Mleko", "000001", "2", ByCode() ? "1" : "3", "120.00", "true"}}));
    if (Device()) {
        EXPECT_EQ(log, ByCode() ? "P3 Jaja 310.00;P1 Mleko 120.00;" : "C3 120.00;");
    }
    // A refused price stops the receipt and keeps the old one.
    if (Device()) {
        refused = {"Jaja"};
        Line("D2", "000003", "1", "320");
        EXPECT_NE(FpArtikliUpkeep(Options()).Run("D2"), "");
        EXPECT_EQ(Mirror()[0][4], "310.00");
    }
}

TEST_P(UpkeepTest, EmptyNamesSharedNamesAndRowsOfAnotherCode) {
    // A mirror row with an empty name blocks nothing; Sok's row was made for a code not on
    // the receipt and still takes the receipt's price through its name.
    Exec(
        "insert into fp_artikli (naziv, sifra, jm, tarifa, cena) values "
        "('', '000009', 'KOM', 2, 0), ('Sok', '000009', 'KOM', 2, 0)");
    Article("000004", "Sok", 1, "80");
    Article("000005", "Sok", 1, "80");
    Article("000006", "Voda", 1, "60");
    Article("000007", "Voda", 1, "60");
    Line("D1", "000004", "1", "80");
    Line("D1", "000006", "1", "60");
    Line("D1", "000007", "2", "60");
    EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D1"), "");
    auto mirror = Mirror();
    ASSERT_EQ(mirror.size(), 3u);  // Voda's two codes made one row
    EXPECT_EQ(mirror[0][3], "-");  // the empty name is no article of the receipt
    EXPECT_EQ(mirror[1][0], "Sok");
    EXPECT_EQ(mirror[1][4], "80.00");
    EXPECT_EQ(mirror[2],
              (std::vector<std::string>{"Voda", "000006", "2", mirror[2][3], "60.00", Stt()}));
    EXPECT_NE(mirror[1][3], "-");
    EXPECT_NE(mirror[2][3], "-");
    // Every line sold once, under its row's number.
    vido::FpReceiptLines lines("D1");
    ASSERT_EQ(lines.Lines().size(), 3u);
    EXPECT_EQ(lines.Stopped(), "");
    EXPECT_EQ(std::to_string(lines.Lines()[2].plu), mirror[2][3]);
    EXPECT_EQ(lines.Lines()[2].kol, 2.0);
}

TEST_P(UpkeepTest, ArticleOnThreeLinesAtTwoPricesIsProgrammedOnce) {
    Line("D1", "000001", "1", "120");
    Line("D1", "000001", "1", "130");
    Line("D1", "000001", "1", "120");
    EXPECT_EQ(FpArtikliUpkeep(Options()).Run("D1"), "");
    const std::string plu = std::to_string(ByCode() ? 1 : First());
    // Programmed at its first line's price; the price phase then follows the other line.
    if (Device()) {
        EXPECT_EQ(log, "P" + plu + " Mleko 120.00;C" + plu + " 130.00;");
    }
    EXPECT_EQ(Mirror(), (Table{{"Mleko", "000001", "2", plu, "130.00", Stt()}}));
}

INSTANTIATE_TEST_SUITE_P(Families, UpkeepTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& param) {
                             std::string n;
                             for (const char* c = param.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

TEST_F(FiscalDbTest, LineWithoutADeviceNumberStopsAndIsNeverNumberZero) {
    Article("000001", "Mleko", 1, "120");
    Line("D1", "000001", "1", "120");
    vido::FpReceiptLines lines("D1");
    ASSERT_EQ(lines.Lines().size(), 1u);
    EXPECT_EQ(lines.Lines()[0].plu, 0);
    EXPECT_EQ(lines.Stopped(),
              "Artikal 000001 Mleko nije upisan u fiskalni uredjaj.\r\nProdaja ostaje na ekranu: "
              "uklonite tu stavku, ili upisite artikal u fiskalni uredjaj, pa pritisnite End.");
}

}  // namespace
