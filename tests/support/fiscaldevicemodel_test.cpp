#include "tests/support/fiscaldevicemodel.h"

#include <gtest/gtest.h>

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

TEST(FiscalDeviceModelTest, ClockMovesByTheDifferenceAsked) {
    FiscalDeviceModel m;
    m.SetClock(rt::Date::FromYmd(2024, 3, 1), "10:15:00");
    auto [date, time] = m.Clock();
    EXPECT_EQ(date, rt::Date::FromYmd(2024, 3, 1));
    EXPECT_EQ(time.substr(0, 4), "10:1");
}

}  // namespace
}  // namespace vt
