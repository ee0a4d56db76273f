#include "tests/support/fiscaldevicemodel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vt {
namespace {

using R = FiscalDeviceModel::Result;
using Pay = FiscalDeviceModel::Pay;

rt::Money M(long long para) { return rt::Money::FromPara(para); }

TEST(FiscalDeviceModelTest, ReceiptByNumberAndByNameClosesWhenPaid) {
    FiscalDeviceModel m;
    m.SetArticle(1, {"Hleb", "A", M(5000), "KOM"});
    EXPECT_EQ(m.Sell(1, 1), R::NoReceipt);
    ASSERT_EQ(m.Open({"Kasir"}), R::Ok);
    EXPECT_EQ(m.Open(), R::ReceiptOpen);
    EXPECT_EQ(m.Sell(2, 1), R::UnknownArticle);
    EXPECT_EQ(m.Sell(1, 2), R::Ok);
    EXPECT_EQ(m.SellItem("Mleko", "E", M(12345), 0.5), R::Ok);
    EXPECT_EQ(m.Total(), M(10000 + 6173));
    EXPECT_EQ(m.AddPayment(Pay::Card, M(20000)), R::TooMuch);
    EXPECT_EQ(m.AddPayment(Pay::Card, M(10000)), R::Ok);
    EXPECT_EQ(m.Close(), R::NotPaid);
    EXPECT_EQ(m.Due(), M(6173));
    EXPECT_EQ(m.AddPayment(Pay::Cash, M(10000), "P"), R::Ok);
    EXPECT_EQ(m.Journal().back(), "P 100.00");
    EXPECT_EQ(m.Close(), R::Ok);
    EXPECT_FALSE(m.ReceiptOpen());
    EXPECT_EQ(m.ReceiptsClosed(), 1);
    auto day = m.Day();
    EXPECT_EQ(day.total, M(16173));
    EXPECT_EQ(day.byTax["A"], M(10000));
    EXPECT_EQ(day.byTax["E"], M(6173));
    EXPECT_EQ(day.byKind[Pay::Cash], M(6173));  // change given back
    EXPECT_EQ(m.DrawerCash(), M(6173));
    auto r = m.Receipt(0);
    ASSERT_GE(r.size(), 3u);
    EXPECT_EQ(r.front(), FiscalDeviceModel::kReceiptStart);
    EXPECT_EQ(r[1], "Kasir");
    EXPECT_EQ(r.back(), FiscalDeviceModel::kReceiptEnd);
    EXPECT_TRUE(m.Receipt(1).empty());
}

TEST(FiscalDeviceModelTest, ReportsRefuseAnOpenReceiptAndZStartsANewDay) {
    FiscalDeviceModel m;
    ASSERT_EQ(m.Open(), R::Ok);
    ASSERT_EQ(m.SellItem("Kafa", "A", M(100), 1), R::Ok);
    EXPECT_EQ(m.ZReport(), R::ReceiptOpen);
    EXPECT_EQ(m.PayRestAndClose(), R::Ok);
    EXPECT_EQ(m.Day().byKind[Pay::Cash], M(100));
    m.Deposit(M(-250));
    EXPECT_EQ(m.Day().cashOut, M(250));
    EXPECT_EQ(m.XReport(), R::Ok);
    EXPECT_EQ(m.ZReport(), R::Ok);
    EXPECT_EQ(m.ZCount(), 1);
    EXPECT_EQ(m.Day().total, M(0));
}

// What a device keeps when switched off comes back whole in another model: the receipt
// open with its lines (by number and by name, a tax byte of the device's table) and its
// payments, the day's totals, the counters and the drawer; another sale then goes on from
// there as it would have.
TEST(FiscalDeviceModelTest, StateComesBackInAnotherModel) {
    FiscalDeviceModel m;
    m.SetArticle(1, {"Hleb", "\xC0", M(5000), "KOM"});
    ASSERT_EQ(m.Open(), R::Ok);
    ASSERT_EQ(m.Sell(1, 2), R::Ok);
    ASSERT_EQ(m.AddPayment(Pay::Card, M(4000)), R::Ok);
    ASSERT_EQ(m.PayRestAndClose(), R::Ok);
    ASSERT_EQ(m.ZReport(), R::Ok);
    m.Deposit(M(1500));
    m.Deposit(M(-500));
    ASSERT_EQ(m.Open(), R::Ok);
    ASSERT_EQ(m.Sell(1, 1.25), R::Ok);
    ASSERT_EQ(m.SellItem("Mleko\tsa\ttabom", "E", M(12345), 0.333), R::Ok);
    ASSERT_EQ(m.AddPayment(Pay::Cheque, M(1000)), R::Ok);

    FiscalDeviceModel again;
    int changes = 0;
    again.OnChange([&changes] { ++changes; });
    again.Restore(m.State());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(again.State(), m.State());
    EXPECT_TRUE(again.ReceiptOpen());
    ASSERT_EQ(again.Lines().size(), 2u);
    EXPECT_EQ(again.Lines()[0].tax, "\xC0");
    EXPECT_EQ(again.Lines()[1].name, "Mleko\tsa\ttabom");
    EXPECT_EQ(again.Lines()[1].quantity, 0.333);
    EXPECT_EQ(again.Total(), m.Total());
    EXPECT_EQ(again.Paid(), M(1000));
    EXPECT_EQ(again.ZCount(), 1);
    EXPECT_EQ(again.ReceiptsClosed(), 1);
    EXPECT_EQ(again.DrawerCash(), m.DrawerCash());
    EXPECT_EQ(again.CashInOutEver(), std::make_pair(M(1500), M(500)));
    for (FiscalDeviceModel* d : {&m, &again}) ASSERT_EQ(d->PayRestAndClose(), R::Ok);
    const auto day = again.Day();
    EXPECT_EQ(day.receipts, 1);
    EXPECT_EQ(day.total, m.Day().total);
    EXPECT_EQ(day.byTax, m.Day().byTax);
    EXPECT_EQ(day.byKind, m.Day().byKind);
    EXPECT_EQ(day.cashIn, M(1500));
    EXPECT_EQ(again.ClosedReceipts().back().lines.size(), 2u) << "the receipt closed whole";

    // Lines that do not read are passed over; a state without a receipt holds none.
    FiscalDeviceModel bad;
    bad.Restore({"line\t1\tx\t100\t100\tA\tHleb", "counters\t3", "day\t1\t2\t3\tfour",
                 "line\t1\t1\t100\t100\tA\tHleb", "payment\t9\t100", "counters\t2\t5"});
    EXPECT_FALSE(bad.ReceiptOpen());
    EXPECT_TRUE(bad.Lines().empty());
    EXPECT_EQ(bad.ZCount(), 5);
    EXPECT_EQ(bad.Day().total, M(0));
}

// The change is told after it is kept and before the program that sent a line dies: a
// device that keeps its state on the change has the line when the program is gone.
TEST(FiscalDeviceModelTest, ChangesAreToldOutsideTheLock) {
    FiscalDeviceModel m;
    std::vector<std::size_t> seen;
    m.OnChange([&] { seen.push_back(m.State().size()); });  // reads the model: no deadlock
    ASSERT_EQ(m.Open(), R::Ok);
    ASSERT_EQ(m.SellItem("Kafa", "A", M(100), 1), R::Ok);
    EXPECT_EQ(m.Sell(7, 1), R::UnknownArticle);  // nothing changed: nothing told
    m.OnChange({});
    ASSERT_EQ(m.PayRestAndClose(), R::Ok);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(FiscalDeviceModelTest, ClockMovesByTheDifferenceAsked) {
    FiscalDeviceModel m;
    m.SetClock(rt::Date::FromYmd(2024, 3, 1), "10:15:00");
    auto [date, time] = m.Clock();
    EXPECT_EQ(date, rt::Date::FromYmd(2024, 3, 1));
    EXPECT_EQ(time.substr(0, 4), "10:1");
}

}  // namespace
}  // namespace vt
