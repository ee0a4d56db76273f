// Every fiscal driver class on its simulator, each device fault put on while a sale is
// closed on the real sale window, then the device sound again: the sale ends stored and
// printed once, or open on screen with the cashier told why, and the driver says it
// completed the receipt exactly when the device printed it. One table says which class
// meets which fault (and why not); every cell's outcome is written as a table under the
// build folder.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/buildfolder.h"
#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

const MatrixFault kFaults[] = {MatrixFault::None,
                               MatrixFault::Refusal,
                               MatrixFault::Silence,
                               MatrixFault::CorruptChecksum,
                               MatrixFault::DelayedReply,
                               MatrixFault::DropMidReceipt,
                               MatrixFault::CloseReplyDropped,
                               MatrixFault::DbRefusesHeader,
                               MatrixFault::CrashMidReceipt};

// Every fault for a class; those it cannot have carry the reason, and so do those whose
// printing its protocol cannot tell.
std::vector<Row> Every(const std::string& cls,
                       const std::map<MatrixFault, std::string>& cannot = {},
                       const std::map<MatrixFault, std::string>& untold = {}) {
    auto reason = [](const std::map<MatrixFault, std::string>& m, MatrixFault f) {
        auto it = m.find(f);
        return it == m.end() ? std::string() : it->second;
    };
    std::vector<Row> rows;
    for (MatrixFault f : kFaults) rows.push_back({cls, f, reason(cannot, f), reason(untold, f)});
    return rows;
}

const std::vector<Row>& Table() {
    static const std::vector<Row> table = [] {
        std::vector<Row> t;
        auto add = [&t](const std::vector<Row>& rows) {
            t.insert(t.end(), rows.begin(), rows.end());
        };
        // The framed serial drivers and the DP 25.
        for (const char* cls : {"TGpGaleb", "TGpGaleb350", "TFp600", "TFpDp25"}) add(Every(cls));
        // The local XML service: documents over TCP, no checksum of their own.
        add(Every("TFpHcpBest",
                  {{MatrixFault::CorruptChecksum, "no checksum: XML documents over TCP"}}));
        // The HCP printers and the escape-framed printer, on their serial lines.
        for (const char* cls : {"TFpHcp", "TFpHcpSecunda"}) add(Every(cls));
        add(Every("TFpPosNet"));
        // The drivers of a device program's folder: whole files, no checksum.
        const std::string whole = "no checksum: the files arrive whole";
        // Their protocols have no receipt, takings or journal query: without the answer
        // file nothing tells that the receipt was printed.
        const std::string untold =
            "only the lost answer tells that it printed: the cashier is asked";
        add(Every("TFpComTrade", {{MatrixFault::CorruptChecksum, whole}},
                  {{MatrixFault::CloseReplyDropped, untold}}));
        add(Every(
            "TFpLink", {{MatrixFault::CorruptChecksum, whole}},
            {{MatrixFault::DropMidReceipt, untold}, {MatrixFault::CloseReplyDropped, untold}}));
        // The register takes receipt files and answers nothing.
        const std::string none = "no answer: the receipt is done once its file is in the folder";
        add(Every("TFpColibri",
                  {{MatrixFault::Refusal, none},
                   {MatrixFault::Silence, none},
                   {MatrixFault::CorruptChecksum, whole},
                   {MatrixFault::DelayedReply, none},
                   {MatrixFault::CloseReplyDropped, none},
                   {MatrixFault::CrashMidReceipt,
                    "the driver knows at once whether the file arrived: the note never outlives "
                    "Racun"}}));
        return t;
    }();
    return table;
}

std::vector<std::string> Classes() {
    std::vector<std::string> out;
    for (const Row& r : Table())
        if (std::find(out.begin(), out.end(), r.cls) == out.end()) out.push_back(r.cls);
    return out;
}

std::map<std::pair<std::string, MatrixFault>, Outcome>& Outcomes() {
    static std::map<std::pair<std::string, MatrixFault>, Outcome> outcomes;
    return outcomes;
}

std::string OneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '|', '/');
    return s;
}

// Writes the summary under the build folder and prints it, at the end of every run.
class SummaryWriter : public testing::Environment {
public:
    void TearDown() override {
        std::string md =
            "# Fault matrix\n\n| driver | fault | outcome | message | other boxes | asked | "
            "completion |\n"
            "|---|---|---|---|---|---|---|\n";
        for (const Row& r : Table()) {
            auto it = Outcomes().find({r.cls, r.fault});
            const Outcome o =
                it != Outcomes().end() ? it->second : Outcome{"not run", "", "", "", ""};
            md += "| " + r.cls + " | " + FaultName(r.fault) + " | " + o.outcome + " | " +
                  OneLine(o.message) + " | " + OneLine(o.others) + " | " +
                  (o.asked.empty() ? "no" : o.asked) + " | " + o.completion + " |\n";
        }
        const QString folder = vt::BuildDir() + "/artefacts";
        QDir().mkpath(folder);
        QFile file(folder + "/fault_matrix.md");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(md.c_str());
        std::printf("\n%s\n", md.c_str());
    }
};

testing::Environment* const kSummary = testing::AddGlobalTestEnvironment(new SummaryWriter);

TEST_P(FaultMatrix, EachFaultEndsStoredOnceOrOpen) {
    const std::string cls = GetParam();
    auto factory = vt::Rigs().find(cls);
    ASSERT_NE(factory, vt::Rigs().end()) << "no rig registered for " << cls;
    rig = factory->second();
    ASSERT_TRUE(rig->Start()) << "the simulator of " << cls << " did not start";
    rig->Settings();
    int n = 0;
    for (const Row& row : Table()) {
        if (row.cls != cls) continue;
        ++n;
        if (!row.skip.empty()) {
            Outcomes()[{cls, row.fault}] = {"skipped: " + row.skip, "", "", "", ""};
            continue;
        }
        SCOPED_TRACE(cls + ", " + FaultName(row.fault));
        Outcomes()[{cls, row.fault}] = RunCell(row, n);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, FaultMatrix, testing::ValuesIn(Classes()), ClassOf);

// The device refused the payment and holds the receipt open with all its lines: the note
// stays and the sale stays on screen; the cashier's retry in the same session, or a new start
// that takes on or closes the device's receipt, stores it once, with one receipt printed.
class OpenAfterRefusedPayment : public FaultMatrix {};

TEST_P(OpenAfterRefusedPayment, TheNoteStaysAndTheSaleIsStoredOnce) {
    const std::string cls = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartRig(cls));
    int n = 60;
    for (const bool newStart : {false, true}) {
        SCOPED_TRACE(newStart ? "a new start" : "retried in the session");
        const std::string dokId = OpenSale(++n);
        auto& w = *window;
        ASSERT_TRUE(rig->RefusePayment());
        End(w);
        rig->Disarm();
        ASSERT_EQ(w.DokId, dokId) << "the sale stays on screen";
        EXPECT_TRUE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Closed(), 0u);
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'"), "1")
            << "the note stays while the device holds the receipt open";

        if (newStart) StartAgain(dokId);
        else End(w);
        // Paid as the device was paid: 500.00 by End, or the open amount by the start-up's
        // close.
        const auto j = Journal();
        const bool byEnd = std::any_of(j.begin(), j.end(), [](const std::string& l) {
            return l.find("500.00") != std::string::npos;
        });
        EXPECT_EQ(Rows("select iznos::text, stt_fp::text, pl_got::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{
                      {"193.50", "true", byEnd ? "500.00" : "193.50"}}));
        EXPECT_EQ(Closed(), 1u) << "printed once";
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        // The device's takings tell that the receipt was printed, or, where it shows none,
        // the amount the start-up's close paid for the whole receipt.
        EXPECT_EQ(asked, "") << "the device's figures tell that the receipt was printed";
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OpenAfterRefusedPayment,
                         testing::Values("TGpGaleb", "TFp600", "TFpPosNet", "TFpHcpBest"), ClassOf);

}  // namespace
