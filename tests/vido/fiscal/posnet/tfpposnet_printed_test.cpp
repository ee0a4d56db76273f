// What the PosNet printer tells at the next start of a receipt begun at a mark: the day's
// totals of its tax groups ("$t") read before the receipt and again afterwards, with its
// receipt state ("*i").
#include <gtest/gtest.h>

#include <string>

#include "runtime/money.h"
#include "tests/vido/fiscal/posnet/posnet_db_fixture.h"
#include "tests/vido/fiscal/receipt_helpers.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/paymentdialog.h"

namespace {

using rt::Money;
using vido::FpPrinted;

class PosNetPrinted : public PosNetDbTest {
protected:
    void SetUp() override {
        PosNetDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::SetPaymentDialog(vido::TNaplata::Run);
        Article("000002", "Hleb", 4, "45");
        owner.resize(400, 300);
        owner.show();
    }
    QWidget owner;
};

TEST_F(PosNetPrinted, TheDaysTotalsTellWhetherTheReceiptWasPrinted) {
    struct Case {
        const char* name;
        const char* refused;  // the command the device refuses, "" none
        bool markUnread;      // the device silent when the mark is taken
        bool silentAfter;     // ...or when it is asked afterwards
        long long asked;      // the amount asked about, para
        FpPrinted printed;
        bool closedAtStart = false;  // the receipt left open is closed as the start does
    } cases[] = {
        {"completed", "", false, false, 9000, FpPrinted::Yes},
        {"completed, another amount asked", "", false, false, 8000, FpPrinted::Unknown},
        {"payment refused, left open", "*e", false, false, 9000, FpPrinted::Open},
        {"payment refused, closed at the start", "*e", false, false, 9000, FpPrinted::Yes, true},
        {"another sale's receipt closed at the start", "*e", false, false, 8000, FpPrinted::Unknown,
         true},
        {"never opened", "*t", false, false, 9000, FpPrinted::No},
        // Nothing is known of a silent device: it did not say it cannot tell.
        {"device silent when asked", "", false, true, 9000, FpPrinted::Silent},
        {"no mark taken", "", true, false, 9000, FpPrinted::Unknown},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (model.Fiscal().ReceiptOpen()) model.Fiscal().Cancel();
        const std::string dok = "00125500000" + std::to_string(++n);
        Line(dok, "000002", "2", "45");
        // The closing's figures ask nothing of the cashier: a silence only leaves them unread.
        if (c.markUnread) sim.SetFaults({.silent = true});
        const long long mark = fp.ReceiptMark(dok);
        sim.SetFaults({});
        // The mark is the day's takings so far.
        EXPECT_EQ(mark,
                  c.markUnread ? vido::TFpDriver::kMarkSilent : model.Fiscal().Day().total.Para());
        if (*c.refused) model.Refuse(c.refused, 1);
        fp.Racun(&owner, dok, *vt::PaymentRecord(90, 100));
        if (*c.refused) model.Refuse(c.refused, 0);
        if (c.closedAtStart) {
            EXPECT_TRUE(fp.RacunInfo().first);
            EXPECT_TRUE(fp.RacunPlati(fp.RacunInfo().second));
        }
        if (c.silentAfter) sim.SetFaults({.silent = true});
        EXPECT_EQ(fp.Printed(mark, Money::FromPara(c.asked)), c.printed);
        sim.SetFaults({});
        boxes.Clear();
    }
    EXPECT_EQ(model.Fiscal().ReceiptsClosed(), 6);
}

}  // namespace
