// The demo's device simulators switched off at once and on again, as a demo that crashed
// starts them anew: each starts from the files it keeps as it goes (its articles, its fiscal
// state, its journal) and holds what a real device holds. A receipt a closing left open is
// still open on the restarted device, and the program started again goes on with it: the
// sale is stored once, line for line, and each of its lines is on the paper once. After a
// day with such a crash the day report's figures are those of the stored documents, its Z
// number following the one before the crash.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/comports.h"
#include "tests/support/fpsim.h"
#include "tests/support/fpsim_files.h"
#include "tests/support/modalscript.h"
#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

using Start = std::unique_ptr<vt::fpsim::Device> (*)(const vt::fpsim::Place&);

// A family of the demo's simulators, the driver class the demo's settings point at it, and
// the serial port it gets here.
struct Family {
    std::string name;
    std::string cls;
    Start start;
    int port;
    rt::Value speed;
};

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {"Galeb", "TFpGaleb", vt::fpsim::StartGaleb, 31, {}},
        {"Dp25", "TFpDp25", vt::fpsim::StartDp25, 32, {}},
        {"PosNet", "TFpPosNet", vt::fpsim::StartPosNet, 33, 19200},
        {"Hcp", "TFpHcp", vt::fpsim::StartHcp, 34, {}},
    };
    return families;
}

// The demo's simulator of a family with its files in a folder of its own, on a serial port
// of the test's registry; the driver is the class's quick one of the fault matrix.
class DemoRig : public vt::FaultRig {
public:
    explicit DemoRig(Family family) : family_(std::move(family)) {}
    ~DemoRig() override { Off(); }

    std::string ClassName() const override { return family_.cls; }
    bool Start() override { return dir_.isValid() && On(); }
    vido::FpArgs Args() const override { return {{}, {}, family_.port, family_.speed, {}}; }
    std::unique_ptr<vido::TFpDriver> NewDriver() override {
        return vt::RigDrivers().at(family_.cls)();
    }
    vt::FiscalDeviceModel& Device() override { return *device_->Model(); }
    bool Arm(vt::MatrixFault) override { return false; }
    void Disarm() override { device_->Hear(); }

    // Takes `lines` more sale lines, then hears nothing.
    bool DeafAfterLines(int lines) { return device_->DeafAfterLines(lines); }
    // Switched off at once, with only what it kept as it went, and on again from its files
    // on a new terminal, the registry's port pointed at it as the demo's start does.
    bool Restart() {
        Off();
        return On();
    }
    // Every line printed so far, every run's.
    std::vector<std::string> Paper() const {
        std::vector<std::string> out;
        std::ifstream in(Path("journal"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("==== ", 0) != 0) out.push_back(line);
        return out;
    }

private:
    std::string Path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }
    bool On() {
        device_ = family_.start({});
        if (device_->Endpoint().empty()) return false;
        files_ = std::make_unique<vt::fpsim::DeviceFiles>(
            *device_,
            vt::fpsim::DeviceFiles::Paths{Path("articles"), Path("state"), Path("journal")},
            family_.name);
        return platform::serial::SetComPortPath(family_.port, device_->Endpoint());
    }
    void Off() {
        if (!device_) return;
        device_->Stop();  // nothing answered from here on
        files_.reset();   // nothing written either: no keeping when switched off
        device_.reset();
    }

    Family family_;
    QTemporaryDir dir_;
    std::unique_ptr<vt::fpsim::Device> device_;
    std::unique_ptr<vt::fpsim::DeviceFiles> files_;
};

const Family& FamilyNamed(const std::string& cls) {
    return *std::find_if(Families().begin(), Families().end(),
                         [&cls](const Family& f) { return f.cls == cls; });
}

class DemoDevice : public FaultMatrix {
protected:
    void SetUp() override {
        FaultMatrix::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto made = std::make_unique<DemoRig>(FamilyNamed(GetParam()));
        demo = made.get();
        rig = std::move(made);
        ASSERT_TRUE(rig->Start()) << "the demo's " << GetParam() << " simulator did not start";
        rig->Settings();
    }

    // The program gone at once: its window and driver thrown away, the note left as it is.
    void Crash() {
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }

    // The daily report as the sale window's menu asks it, its questions answered "Ne"; the
    // stored report's figures by name.
    std::map<std::string, std::string> DayReport() {
        vt::ModalScript script;
        for (int i = 0; i < 3; ++i) script.Press("Ne");
        EXPECT_TRUE(driver->Izvestaj(window.get(), "D")) << "the daily report";
        const auto rows = Rows(
            "select broj::text, iznos::text, gotovina::text, cek::text, kartica::text, "
            "t0::text, t1::text, t2::text, t3::text, t4::text, t5::text, t6::text, "
            "t7::text, t8::text from " +
            Year() + ".vido_report order by dokid desc limit 1");
        std::map<std::string, std::string> report;
        if (rows.empty()) return report;
        const char* names[] = {"broj", "iznos", "gotovina", "cek", "kartica", "t0", "t1",
                               "t2",   "t3",    "t4",       "t5",  "t6",      "t7", "t8"};
        for (std::size_t i = 0; i < rows[0].size(); ++i)
            if (Figure(rows[0][i]) != 0) report[names[i]] = Amount(rows[0][i], i == 0);
        return report;
    }
    // What the stored documents of those sales say the day's report must: the total, the
    // takings in cash net of the change, and the total of each device tax group.
    std::map<std::string, std::string> StoredDay(const std::vector<std::string>& sales,
                                                 bool payments) {
        std::string in;
        for (const std::string& s : sales) in += (in.empty() ? "'" : ",'") + s + "'";
        std::map<std::string, std::string> day;
        const auto total = Rows(
            "select sum(iznos)::text, sum(iznos-pl_cek-pl_kre-pl_ost)::text "
            "from " +
            Year() + ".vido_dok where stt_fp and dokid in (" + in + ")");
        day["iznos"] = Amount(total[0][0]);
        if (payments) day["gotovina"] = Amount(total[0][1]);
        // A tax rate without a device group sells in group 0.
        for (const auto& r : Rows("select coalesce(t.fp_tarifa, 0)::text, "
                                  "sum(round(s.kol*s.cena, 2))::text "
                                  "from " +
                                  Year() + ".vido_stav s join " + Year() +
                                  ".vido_dok d on d.kid=s.kid and d.dokid=s.dokid "
                                  "join artikli a on a.sifra=s.sifra "
                                  "left join tarife t on t.sifra=a.tarifa "
                                  "where d.stt_fp and d.dokid in (" +
                                  in + ") group by 1"))
            day["t" + r[0]] = Amount(r[1]);
        return day;
    }
    static std::string Amount(const std::string& text, bool whole = false) {
        char out[32];
        std::snprintf(out, sizeof out, whole ? "%.0f" : "%.2f", Figure(text));
        return out;
    }
    // A sale rung up on a new driver and window, closed with End and stored.
    std::string Sale(int n) {
        const std::string dokId = OpenSale(n);
        End(*window);
        EXPECT_NE(window->DokId, dokId) << "sale " << n << " stored";
        return dokId;
    }

    DemoRig* demo = nullptr;
};

TEST_P(DemoDevice, AReceiptOpenWhenTheDeviceRestartsIsFinishedOnce) {
    const std::string dokId = OpenSale(41);
    const std::vector<std::string> sale = SaleLines(dokId);
    ASSERT_TRUE(demo->DeafAfterLines(2));
    End(*window);
    ASSERT_EQ(window->DokId, dokId) << "the silent device leaves the sale on screen";
    ASSERT_EQ(rig->Device().Lines().size(), 2u);

    // The demo crashed: the device switched off and on again, the program started again (its
    // window and driver thrown away, the note left).
    ASSERT_TRUE(demo->Restart());
    EXPECT_TRUE(rig->Device().ReceiptOpen()) << "the device holds the receipt it held";
    EXPECT_EQ(rig->Device().Lines().size(), 2u);
    Mark();
    StartAgain(dokId, true);

    JournalAgrees(dokId);
    std::vector<std::string> stored = StoredLines(dokId);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, sale) << "each of the sale's lines stored once";
    const std::vector<std::string> paper = demo->Paper();
    EXPECT_EQ(
        std::count_if(paper.begin(), paper.end(),
                      [](const std::string& l) { return l.find(" x ") != std::string::npos; }),
        3)
        << "each of the sale's lines on the paper once, over both runs";
    EXPECT_FALSE(rig->Device().ReceiptOpen());
    EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0") << "no note left";
    EXPECT_EQ(unexpected, std::vector<std::string>{});
}

TEST_P(DemoDevice, TheDayReportAgreesWithTheStoredSalesAfterACrash) {
    const bool payments = GetParam() != "TFpPosNet";  // its report carries no takings
    Sale(51);
    auto first = DayReport();
    EXPECT_EQ(first["broj"], "1");
    const std::string second = Sale(52);
    Crash();
    ASSERT_TRUE(demo->Restart());
    const std::string third = Sale(53);
    auto report = DayReport();
    EXPECT_EQ(report["broj"], "2") << "the Z number goes on from the one before the crash";
    report.erase("broj");
    EXPECT_EQ(report, StoredDay({second, third}, payments))
        << "the day report and the documents stored since the last one";
}

std::vector<std::string> Classes() {
    std::vector<std::string> out;
    for (const Family& f : Families()) out.push_back(f.cls);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoDevice, testing::ValuesIn(Classes()), ClassOf);

}  // namespace
