#pragma once
// The program's device start with "FpHcpBest" on the simulated service, the sale window it
// opens, and whole sales rung up on it with real keys: what the service printed and what
// the database stored, line for line.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/hcpbestservice.h"
#include "tests/support/messagerecorder.h"
#include "tests/support/modalscript.h"
#include "tests/vido/sale/sale_fixture.h"
#include "vido/controls/teditnumber.h"
#include "vido/data/clock.h"
#include "vido/fiscal/hcpbest/hcpbestdrivers.h"
#include "vido/fiscal/hcpbest/hcpbestsettings.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/paymentdialog.h"
#include "vido/shell/timeofday.h"

namespace vt {

inline const rt::Date kToday = rt::Date::FromYmd(2026, 3, 14);

class HcpBestStart : public SaleTest {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (dir.path() + "/vido.ini").toUtf8());
        vido::InstallSaleWindow();
        vido::RegisterHcpBestDrivers();
        vido::SetClock([] { return kToday; });
        vido::SetTimeOfDay([] { return QTime(12, 0, 0); });
        SysPos->SetNoIVar("Pos_Driver", "FpHcpBest");
        SysPos->SetNoIVar("Pos_File", "");
        SysPos->SetNoIVar("Pos_Ip", vt::HcpBestService::kHost);
        SysPos->SetNoIVar("Pos_Port", sim.Port());
        SysPos->SetNoIVar("Pos_Speed", 0);
        SysPos->SetNoIVar("Pos_Cp_Latin", true);
        SysApp->SetNoIVar("MaxKusur", 5000);
        SysApp->SetNoIVar("MaxKusurCek", 500);
        vido::SetPaymentDialog(vido::TNaplata::Run);
        QSettings ini(dir.path() + "/vido.ini", QSettings::IniFormat);
        ini.setValue(vido::hcpbest::kConnectWaitKey, 2000);
        ini.setValue(vido::hcpbest::kReadWaitKey, 300);
    }
    void TearDown() override {
        vido::SetSaleWindowFactory(nullptr);
        vido::SetClock({});
        vido::SetTimeOfDay({});
        qunsetenv("VIDO_SETTINGS");
        SaleTest::TearDown();
    }

    // One sale on the window the start opens: a line of each code typed into the search
    // field (120.00 for the default), closed in cash (200) with End; then the steps of more.
    // The document id.
    std::string Sell(vt::ModalScript& script, const std::function<void()>& after = {},
                     const std::function<void(vt::ModalScript&)>& more = {},
                     const std::vector<std::string>& codes = {"123"}) {
        std::string dokId;
        PayCash(script, cash);
        if (more) more(script);
        vido::KASAINIT([&](vido::TFpDriver& driver) {
            OnSaleWindow([&](vido::TMain* w) {
                if (after) after();
                for (const std::string& code : codes) Type(w, code);
                dokId = w->DokId;
                w->Racun("G");
                stayed = w->DokId == dokId;
                w->close();
            });
            vido::KASADISP(driver);
        });
        return dokId;
    }
    // The payment dialog answered with cash typed in and End.
    static void PayCash(vt::ModalScript& script, const std::string& cash) {
        script.Do([cash](QWidget* d) {
            auto* pay = qobject_cast<vido::TNaplata*>(d);
            ASSERT_TRUE(pay);
            pay->EdtGot->setFocus();
            pay->EdtGot->selectAll();
            for (char c : cash) platform::SendKey(pay->EdtGot, c, true);
            platform::SendKey(QApplication::focusWidget(), platform::K_END);
        });
    }
    // A code typed into the search field and Enter: its article's line.
    static void Type(vido::TMain* w, const std::string& code) {
        for (char c : code) QTest::keyClick(w->edtPretraga, c);
        QTest::keyClick(w->edtPretraga, Qt::Key_Return);
    }
    // The lines of the receipts the service closed, as "name|quantity|price".
    std::vector<std::string> PrintedLines() {
        std::vector<std::string> out, receipt;
        for (const std::string& l : sim.Device().Journal()) {
            if (l == vt::FiscalDeviceModel::kReceiptStart) receipt.clear();
            if (l == vt::FiscalDeviceModel::kReceiptEnd)
                out.insert(out.end(), receipt.begin(), receipt.end());
            const auto x = l.find(" x "), eq = l.find(" = ");
            const auto qty = l.rfind(' ', x == std::string::npos ? 0 : x - 1);
            if (x == std::string::npos || eq == std::string::npos || qty == std::string::npos)
                continue;
            receipt.push_back(l.substr(0, qty) + "|" + l.substr(qty + 1, x - qty - 1) + "|" +
                              l.substr(x + 3, eq - x - 3));
        }
        return out;
    }
    // The stored lines of the register's sales, as "name|quantity|price", in document order.
    std::vector<std::string> StoredLines() {
        std::vector<std::string> out;
        for (const auto& r : Rows("select trim(a.naziv) || '|' || to_char(s.kol, 'FM999990.000') || "
                                  "'|' || to_char(s.cena, 'FM999990.00') from posl" + year +
                                  ".vido_stav s join posl" + year +
                                  ".vido_dok d on d.kid=s.kid and d.dokid=s.dokid join artikli a on "
                                  "a.sifra=s.sifra order by s.dokid, s.dokstav"))
            out.push_back(r[0]);
        return out;
    }
    // Whether the sale's fiscal note is still there.
    bool Noted(const std::string& dokId) {
        return Scalar("select count(*) from vido_fiskal where dokid='" + dokId + "'") == "1";
    }
    // Runs fn once the sale window is up and nothing modal is over it (the window's start
    // may ask the service before it shows).
    static void OnSaleWindow(const std::function<void(vido::TMain*)>& fn) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, fn] {
            auto* w = dynamic_cast<vido::TMain*>(vido::SaleWindowApp());
            if (!w || !w->isVisible() || QApplication::activeModalWidget()) return;
            poll->stop();
            poll->deleteLater();
            fn(w);
        });
        poll->start(10);
    }
    std::string Stored(const std::string& dokId) {
        return Scalar("select count(*)::text || ' ' || coalesce(max(iznos)::text, '-') from posl" +
                      year + ".vido_dok where dokid='" + dokId + "'");
    }
    int Closed() { return sim.Device().ReceiptsClosed(); }

    QTemporaryDir dir;
    vt::HcpBestService sim;
    vt::MessageRecorder boxes;
    bool stayed = false;
    // What Sell pays in cash.
    std::string cash = "200";
};

}  // namespace vt
