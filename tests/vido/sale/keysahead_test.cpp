// Keys the cashier types while the receipt prints, on the real sale window: for the next
// sale, they reach it once the receipt is stored; when the closing stops with the sale still
// on screen, they reach nothing and the window's status line says so.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <string>
#include <vector>

#include "tests/support/modalscript.h"
#include "tests/support/screenshot.h"
#include "tests/vido/sale/paycash.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/devicewait.h"

namespace {

using vido::DeviceWait;

// A device that prints slowly: while it does, the cashier types the next sale's article
// and Enter on the sale window. It completes the receipt, or stops before its end.
class SlowFp : public vt::FpDisplay {
public:
    bool completes = true;
    QWidget* typedOn = nullptr;
    rt::Value Racun(QWidget*, const std::string&, vido::TType& pay) override {
        DeviceWait wait("odgovor na stavku racuna", 5'000);
        // Through the event queue, as the window system hands keys over: taken by the pulses.
        auto post = [this](int key, const QString& text) {
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(typedOn, new QKeyEvent(t, key, Qt::NoModifier, text));
        };
        for (char c : std::string("124")) post(Qt::Key_0 + (c - '0'), QString(c));
        post(Qt::Key_Return, "\r");
        DeviceWait::Pause(20);
        keptWhilePrinting = DeviceWait::KeysKept();
        return vido::FpRacunResult(pay, completes, completes ? "" : "Prekid stampe.");
    }
    vido::FpLastReceipt LastReceipt(long long, rt::Money) override {
        return vido::FpLastReceipt(vido::FpPrinted::No);
    }
    std::pair<bool, rt::Money> RacunInfo() override { return {false, rt::Money()}; }
    bool keptWhilePrinting = false;
};

class KeysAhead : public vt::SaleTest {};

TEST_F(KeysAhead, TypedWhileTheReceiptPrintsTheyReachTheNextSaleOrNothing) {
    for (const bool completes : {true, false}) {
        SCOPED_TRACE(completes ? "stored" : "stopped");
        SlowFp device;
        device.completes = completes;
        window.reset();
        // A receipt the case before left open is none of this one's.
        Exec("delete from posl" + year + ".vido_stav s where not exists (select 1 from posl" +
             year + ".vido_dok d where d.kid = s.kid and d.dokid = s.dokid)");
        auto& w = Open(&device);
        device.typedOn = w.edtPretraga;
        Search("123");
        const std::string first = w.DokId;
        ASSERT_EQ(Stored().size(), 1u);
        vt::ModalScript script;
        script.Do([](QWidget* d) { vt::PayCash(qobject_cast<vido::TNaplata*>(d), "1000"); });
        w.Racun("G");
        EXPECT_TRUE(device.keptWhilePrinting);
        EXPECT_TRUE(QTest::qWaitFor([] { return !DeviceWait::KeysKept(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(w.edtPretraga->text().toStdString(), "");
        if (completes) {
            EXPECT_NE(w.DokId, first);
            const std::vector<std::string> lines = Stored();
            ASSERT_EQ(lines.size(), 1u) << "the article typed while the receipt printed";
            EXPECT_EQ(lines[0].substr(0, 7), "000002 ") << lines[0];
            EXPECT_EQ(w.LblStatus->text().toStdString(), "");
        } else {
            EXPECT_EQ(w.DokId, first);
            const std::vector<std::string> lines = Stored();
            ASSERT_EQ(lines.size(), 1u) << "nothing added to the sale that stayed";
            EXPECT_EQ(lines[0].substr(0, 7), "000001 ") << lines[0];
            EXPECT_EQ(w.LblStatus->text().toStdString(),
                      "Tasteri kucani tokom cekanja su odbaceni: 124 Enter");
            vt::SaveScreenshot(&w, "keys_ahead_dropped");
        }
    }
}

}  // namespace
