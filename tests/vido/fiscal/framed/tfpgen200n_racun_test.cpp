// The network driver with the database: a whole sale over TCP, device articles numbered by
// their article code, and the daily report stored with the serial driver's field order.
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "runtime/money.h"
#include "tests/support/tcpframeddevice.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/framed/framed_fixture.h"
#include "vido/fiscal/framed/tfpgen200n.h"

namespace {

using rt::Money;
using rt::Value;

Money P(long long para) { return Money::FromPara(para); }

using Net = vt::Exposed<vido::TFpGen200n>;

class Gen200nDbTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        noteLines = true;
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (registry.Folder() + "/vido.ini").toUtf8());
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysUsr->SetNoIVar("Sifra", "000007");
        SysUsr->SetNoIVar("Ime", "Petar");
        SysUsr->SetNoIVar("Prezime", "Petrović");
        fp.Init({{}, vt::TcpFramedDevice::kHost, sim.Port(), {}, {}});
        fp.Create();
        fp.SetReplyTime(50);
        ASSERT_TRUE(fp.Open());
        owner.resize(400, 300);
        owner.show();
    }
    void TearDown() override {
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    // The requests' data ("52:S1"), each command's joined by " ".
    std::string Only(const std::string& command) {
        std::string out;
        for (const std::string& frame : sim.Requests()) {
            std::string r = vt::RequestData(frame);
            if (r.rfind(command + ":", 0) == 0) out += (out.empty() ? "" : " ") + r;
        }
        return out;
    }

    vt::RegistryFile registry;
    vt::TcpFramedDevice sim;
    Net fp;
    QWidget owner;
};

TEST_F(Gen200nDbTest, WholeSaleOverTcpNumbersArticlesByTheirCode) {
    Article("000001", "Mleko", 1, "120");
    Article("000002", "Hleb", 4, "45");
    Article("000003", "Jaja", 2, "310");
    // The device already holds Jaja, at its own price.
    sim.Device().AddArticle(3, "\xC2", P(30000), "Jaja");
    const std::string dok = "001255000001";
    Line(dok, "000001", "2", "120");
    Line(dok, "000002", "1", "45");
    Line(dok, "000003", "0.5", "310");
    auto pay = vido::TType::New();
    pay->SetNoIVar("Izn", Value::Num(440, 2));
    pay->SetNoIVar("Got", Value::Num(500, 2));
    pay->SetNoIVar("Cek", 0);
    pay->SetNoIVar("Kre", 0);
    pay->SetNoIVar("Rac", 0);
    pay->SetNoIVar("Upl", Value::Num(500, 2));
    Value result = fp.Racun(&owner, dok, *pay);

    std::string pairs;
    for (std::size_t i = 1; i <= result.Size(); ++i) {
        Value v = result[i][2];
        pairs += result[i][1].Text() + "=" +
                 (v.IsNumber() ? std::to_string(Money::FromValue(v).Para()) : v.ToText()) + ";";
    }
    // Jaja, held at another price, is sold at the receipt's: the amount is the lines'.
    EXPECT_EQ(pairs, "IZN=44000;GOT=50000;CEK=0;KRE=0;RAC=0;UPL=50000;POV=6000;ZAVRSEN=.T.;");
    EXPECT_EQ(Mirror(), (std::vector<std::vector<std::string>>{
                            {"Hleb", "000002", "-", "2", "45.00", "true"},
                            {"Jaja", "000003", "3", "3", "310.00", "true"},
                            {"Mleko", "000001", "2", "1", "120.00", "true"}}));

    // Each article read back first; only those the device lacked were programmed, and only
    // the one held at another price was repriced.
    std::string reads, programmed;
    for (const std::string& r : sim.Requests()) {
        std::string data = vt::RequestData(r);
        if (data.rfind("107:R", 0) == 0) reads += data + " ";
        if (data.rfind("107:P", 0) == 0) programmed += data.substr(0, 6) + data.substr(7, 2) + " ";
    }
    std::sort(reads.begin(), reads.end());
    EXPECT_NE(Only("107").find("107:C3,310.00"), std::string::npos);
    EXPECT_EQ(Only("107").find("107:C1"), std::string::npos);
    EXPECT_EQ(Only("107").find("107:C2"), std::string::npos);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), 'R'), 3);
    for (const char* r : {"107:R1", "107:R2", "107:R3"})
        EXPECT_NE(Only("107").find(std::string(r) + " "), std::string::npos) << r;
    EXPECT_EQ(std::count(programmed.begin(), programmed.end(), 'P'), 2);
    EXPECT_EQ(sim.Device().Articles().at(3).price, P(31000));
    EXPECT_EQ(sim.Device().Articles().at(1).price, P(12000));
    EXPECT_EQ(Only("52"), "52:S1*2.000 52:S2 52:S3*0.500");

    auto journal = sim.Device().Journal();
    std::string printed;
    for (const auto& l : journal) printed += l + "\n";
    EXPECT_NE(printed.find("Jaja 0.500 x 310.00 = 155.00"), std::string::npos) << printed;
    EXPECT_NE(printed.find("P 500.00\nUKUPNO 440.00\nPOVRACAJ 60.00\nKRAJ FISKALNOG ISECKA"),
              std::string::npos)
        << printed;
    EXPECT_FALSE(sim.Device().ReceiptOpen());
    // One connection per message, and the probe of Open.
    EXPECT_EQ(sim.Accepted(), int(sim.Requests().size()) + 1);
    EXPECT_FALSE(fp.lConnected);
    EXPECT_EQ(boxes.Messages().size(), 0u);
}

TEST_F(Gen200nDbTest, ArticleReadBackThatFailsIsProgrammed) {
    Article("A12", "Sok", 1, "80");
    Line("001255000001", "A12", "1", "80");
    sim.Device().SetRefused(107, "R");
    auto pay = vido::TType::New();
    for (const char* name : {"Izn", "Got", "Upl"}) pay->SetNoIVar(name, Value::Num(80, 2));
    for (const char* name : {"Cek", "Kre", "Rac"}) pay->SetNoIVar(name, 0);
    fp.Racun(&owner, "001255000001", *pay);
    // A code without leading digits is device article 0, which the device does not take:
    // the row stays unnumbered and its line is not sold.
    EXPECT_EQ(Only("107").substr(0, 12), "107:R0 107:P");
    EXPECT_EQ(Mirror()[0][3], "-");
    EXPECT_EQ(Only("52"), "");
}

TEST_F(Gen200nDbTest, DailyReportInTheSerialDriversFieldOrder) {
    sim.Device().AddArticle(1, "\xC4", P(10000), "Roba");
    ASSERT_TRUE(fp.TrsHdr());
    ASSERT_TRUE(fp.TrsLine(1, 1));
    ASSERT_TRUE(fp.TrsEnd(P(5000), P(3000), P(2000)));
    sim.Device().SetClock(rt::Date::FromYmd(2026, 12, 12), "21:30:05");
    EXPECT_TRUE(fp.Izvestaj(nullptr, "D"));
    auto rows = Rows(
        "select r.broj::text, r.iznos::text, r.gotovina::text, r.cek::text, "
        "r.kartica::text from " +
        Year() + ".vido_report r");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "100.00", "50.00", "30.00", "20.00"}));
}

}  // namespace
