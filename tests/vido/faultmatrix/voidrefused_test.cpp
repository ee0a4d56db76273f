// Every serial class with its device refusing to void a receipt or a line, while a sale's
// receipt stands open on it holding the first line (the device stopped hearing at line 2):
// closing the sale again, in the same run and after a new start, goes on with that receipt.
// The device's journal and the stored document agree line for line, no line is printed
// twice, nothing is stored that was not printed, and the sale ends stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/text.h"
#include "tests/vido/faultmatrix/matrixfixture.h"

namespace {

using namespace fm;

// Name (in capitals), quantity and price of a journal's sale line ("Name 2.000 x 45.25 = ...").
std::vector<std::string> JournalLine(const std::string& line) {
    const std::size_t x = line.find(" x ");
    const std::size_t blank = line.rfind(' ', x - 1);
    const std::string rest = line.substr(x + 3);
    // The device's name field keeps the blanks it is padded with.
    return {rt::Upper(rt::AllTrim(line.substr(0, blank))), line.substr(blank + 1, x - blank - 1),
            rest.substr(0, rest.find(' '))};
}

class VoidRefused : public FaultMatrix {
protected:
    // Every sale line the device printed since the cell began, voided receipts' too.
    std::vector<std::vector<std::string>> PrintedLines() {
        std::vector<std::vector<std::string>> lines;
        for (const std::string& l : Journal())
            if (l.find(" x ") != std::string::npos) lines.push_back(JournalLine(l));
        return lines;
    }
    // The stored lines as the device prints them: the device may cut the name.
    std::vector<std::vector<std::string>> StoredLines(const std::string& dokId,
                                                      const std::vector<std::size_t>& widths) {
        auto rows = Rows("select upper(trim(a.naziv)), s.kol::text, s.cena::text from " + Year() +
                         ".vido_stav s join artikli a on a.sifra=s.sifra where s.dokid='" + dokId +
                         "' order by s.dokstav");
        for (std::size_t i = 0; i < rows.size() && i < widths.size(); ++i)
            rows[i][0] = rows[i][0].substr(0, widths[i]);
        return rows;
    }
};

TEST_P(VoidRefused, TheHeldReceiptGoesOnAndTheSaleIsStoredLineForLine) {
    ASSERT_NO_FATAL_FAILURE(StartRig(GetParam()));
    int n = 70;
    for (const bool newStart : {false, true}) {
        SCOPED_TRACE(newStart ? "a new start" : "closed again in the same run");
        const std::string dokId = OpenSale(++n);
        auto& w = *window;
        ASSERT_TRUE(rig->Arm(MatrixFault::CrashMidReceipt));
        End(w);
        rig->Disarm();
        rig->RefuseVoid();
        ASSERT_EQ(w.DokId, dokId) << "the sale stays on screen";
        ASSERT_TRUE(rig->Device().ReceiptOpen()) << "the device holds the receipt open";
        EXPECT_EQ(Closed(), 0u);
        EXPECT_EQ(rig->Device().Lines().size(), 1u) << "line 1 on the device";

        if (newStart) {
            StartAgain(dokId);
        } else {
            for (int retry = 0; retry < 3 && w.DokId == dokId; ++retry) End(w);
        }
        rig->Disarm();

        EXPECT_EQ(Rows("select iznos::text, stt_fp::text from " + Year() +
                       ".vido_dok where dokid='" + dokId + "'"),
                  (std::vector<std::vector<std::string>>{{"193.50", "true"}}))
            << "the sale stored, fiscalised";
        EXPECT_EQ(Closed(), 1u) << "one receipt printed";
        const auto printed = PrintedLines();
        std::vector<std::size_t> widths;
        for (const auto& p : printed) widths.push_back(p[0].size());
        EXPECT_EQ(printed, StoredLines(dokId, widths))
            << "every line printed once, each as it is stored";
        EXPECT_EQ(ClosedReceipt(), std::make_pair(3, std::string("UKUPNO 193.50")));
        EXPECT_FALSE(rig->Device().ReceiptOpen());
        EXPECT_EQ(Scalar("select count(*) from vido_fiskal"), "0");
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        for (const std::string& s : stops)
            EXPECT_EQ(s.find("ne pripada ovoj prodaji"), std::string::npos) << s;
        window.reset();
        if (driver) driver->Close();
        driver.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, VoidRefused,
                         testing::Values("TGpGaleb", "TGpGaleb350", "TFp600", "TFpDp25", "TFpHcp",
                                         "TFpHcpSecunda", "TFpPosNet"),
                         ClassOf);

}  // namespace
