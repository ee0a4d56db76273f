// What the HCP printer tells at the next start of a receipt begun at a mark: its day's
// totals (0x56) read before the receipt and again afterwards, with its receipt state (0x38).
#include <gtest/gtest.h>

#include <string>

#include "runtime/money.h"
#include "tests/vido/fiscal/fptestkit.h"
#include "tests/vido/fiscal/hcp/hcp_db_fixture.h"

namespace {

using rt::Money;
using vido::FpPrinted;

using PrintedTest = HcpDbTest<vt::Hcp>;

TEST_F(PrintedTest, TheDaysTotalsTellWhetherTheReceiptWasPrinted) {
    Article("000002", "Hleb", 4, "45");
    Article("000009", "Odbijen", 4, "45");
    printer.RefuseName("Odbijen");
    struct Case {
        const char* name;
        const char* sifra;         // the receipt's article
        vt::HcpFaults during;      // while the receipt is sent
        bool markSilent = false;   // the device silent when the mark is taken
        bool silentAfter = false;  // ...or when it is asked afterwards
        long long asked = 9000;    // the amount asked about, para
        FpPrinted printed;
    } cases[] = {
        {"completed", "000002", {}, false, false, 9000, FpPrinted::Yes},
        {"completed, another amount asked", "000002", {}, false, false, 8000, FpPrinted::Unknown},
        {"stopped open before its payment",
         "000002",
         {.silentFrom = 0x33},
         false,
         false,
         9000,
         FpPrinted::Open},
        {"nothing sold", "000009", {}, false, false, 9000, FpPrinted::No},
        // Nothing is known of a silent device: it did not say it cannot tell.
        {"device silent when asked", "000002", {}, false, true, 9000, FpPrinted::Silent},
        {"no mark taken", "000002", {}, true, false, 9000, FpPrinted::Unknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (printer.ReceiptOpen()) printer.Model().Cancel();
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, c.sifra, "2", "45");
        if (c.markSilent) sim.SetFaults({.silent = true});
        const long long mark = fp.ReceiptMark(dok);
        sim.SetFaults({});
        // The mark is the day's takings so far.
        EXPECT_EQ(mark,
                  c.markSilent ? vido::TFpDriver::kMarkSilent : printer.Model().Day().total.Para());
        sim.SetFaults(c.during);
        fp.Racun(&owner, dok, *vt::PaymentRecord(90, 100));
        sim.SetFaults({});
        if (c.silentAfter) sim.SetFaults({.silent = true});
        EXPECT_EQ(fp.Printed(mark, Money::FromPara(c.asked)), c.printed);
        sim.SetFaults({});
        boxes.Clear();
    }
    EXPECT_EQ(printer.ReceiptsClosed(), 4);
}

}  // namespace
