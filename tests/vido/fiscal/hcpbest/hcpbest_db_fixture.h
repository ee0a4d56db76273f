#pragma once
// The local XML service driver on the simulated service over the test database the
// program's own connection reaches (firm "001"), with the payment dialog installed, an
// owner window and helpers for payment records, returned pairs and sent documents.

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/money.h"
#include "tests/support/hcpbestservice.h"
#include "tests/vido/fiscal/fiscal_fixture.h"
#include "tests/vido/fiscal/hcpbest/hcpbest_fixture.h"
#include "vido/data/ttype.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/fiscalnote.h"
#include "vido/shell/paymentdialog.h"

class HcpBestDbTest : public FiscalDbTest {
protected:
    void SetUp() override {
        FiscalDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.IsValid());
        qputenv("VIDO_SETTINGS", (dir.path() + "/vido.ini").toUtf8());
        SetWaits(2000, 3000);
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysPos->SetNoIVar("Obj_Sifra", "010");
        SysPos->SetNoIVar("Master_Persist", false);
        SysApp->SetNoIVar("MaxKusur", 5000);
        SysApp->SetNoIVar("MaxKusurCek", 500);
        vido::SetPaymentDialog(vido::TNaplata::Run);
        fp.Init({{}, vt::HcpBestService::kHost, sim.Port(), {}, {}});
        fp.Create();
        owner.resize(400, 300);
        owner.show();
    }
    void TearDown() override {
        qunsetenv("VIDO_SETTINGS");
        FiscalDbTest::TearDown();
    }

    void SetWaits(int connectMs, int readMs) {
        QSettings ini(dir.path() + "/vido.ini", QSettings::IniFormat);
        ini.setValue(vido::hcpbest::kConnectWaitKey, connectMs);
        ini.setValue(vido::hcpbest::kReadWaitKey, readMs);
    }

    static std::shared_ptr<vido::TType> Pay(double izn, double got, double cek = 0, double kre = 0,
                                            double rac = 0) {
        auto pay = vido::TType::New();
        pay->SetNoIVar("Izn", rt::Value::Num(izn, 2));
        pay->SetNoIVar("Got", rt::Value::Num(got, 2));
        pay->SetNoIVar("Cek", rt::Value::Num(cek, 2));
        pay->SetNoIVar("Kre", rt::Value::Num(kre, 2));
        pay->SetNoIVar("Rac", rt::Value::Num(rac, 2));
        pay->SetNoIVar("Upl", rt::Value::Num(got + cek + kre + rac, 2));
        return pay;
    }

    // The articles Mleko (000001, 120.50) and Hleb (000002, 45.00), for NotedSale.
    void TwoArticles() {
        Article("000001", "Mleko", 1, "120.50");
        Article("000002", "Hleb", 2, "45");
    }
    // Sale dok of Mleko 2 x 120.50 and Hleb 1 x 45.00 (286.00) with its note, as the sale
    // window writes it before the receipt goes; the pairs Racun returned paid with 300.00.
    rt::Value NotedSale(const std::string& dok) {
        Line(dok, "000001", "2", "120.50");
        Line(dok, "000002", "1", "45");
        vido::PendingReceipt note;
        note.kid = "001";
        note.dokid = dok;
        note.tip = "S";
        EXPECT_TRUE(vido::SavePending(note));
        return fp.Racun(&owner, dok, *Pay(286, 300));
    }

    // The returned pairs as "NAME=value;", amounts in para.
    static std::string Pairs(const rt::Value& pairs) {
        std::string s;
        for (std::size_t i = 1; i <= pairs.Size(); ++i) {
            rt::Value v = pairs[i][2];
            s += pairs[i][1].Text() + "=" +
                 (v.IsNumber() ? std::to_string(rt::Money::FromValue(v).Para()) : v.ToText()) + ";";
        }
        return s;
    }

    // The kinds of the documents received since the last call.
    std::vector<std::string> Sent() {
        auto all = sim.Commands();
        std::vector<std::string> out(all.begin() + long(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return out;
    }
    // The last document of that kind received.
    std::string Last(const std::string& kind) {
        auto docs = sim.Documents();
        for (auto it = docs.rbegin(); it != docs.rend(); ++it)
            if (vt::HcpBestService::KindOf(*it) == kind) return *it;
        return "";
    }
    // Receipts the device closed.
    int Closed() { return sim.Device().ReceiptsClosed(); }

    QTemporaryDir dir;
    vt::HcpBestService sim;
    vt::Best fp;
    QWidget owner;

private:
    std::size_t seen_ = 0;
};
