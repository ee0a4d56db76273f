#pragma once
// What the note costs a closing: End on a sale of n lines through the real sale window, the
// device of the framed family (a Galeb on its pseudo-terminal simulator) or the XML service
// (on its simulator on 127.0.0.1), paid in cash through the payment dialog. The round trips
// are counted at the program's own connection: all of them, those that read or write the
// note's tables, and those of the note within the driver's receipt. Shared by the test that
// asserts the counts and the benchmark that times them.

#include <QApplication>
#include <QPointer>

#include <chrono>
#include <memory>
#include <string>

#include "platform/serial/comports.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "tests/support/hcpbestservice.h"
#include "tests/support/modalscript.h"
#include "tests/support/ptyframeddevice.h"
#include "tests/vido/controls/controls_host.h"
#include "tests/vido/sale/paycash.h"
#include "vido/data/sysrecords.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/paymentdialog.h"

namespace vt {

// The round trips of one End.
struct EndCost {
    bool stored = false;
    int trips = 0;       // every round trip of the program's connection
    int noteTrips = 0;   // those that read or write the note (vido_fiskal...)
    int racunTrips = 0;  // the note's, within the driver's receipt
    double ms = 0;       // from End until it returns, the payment dialog's few ms included
};

// The driver, telling when its receipt runs.
template <class Driver>
class RacunWatched : public Driver {
public:
    rt::Value Racun(QWidget* owner, const std::string& dokId, vido::TType& pay) override {
        inRacun = true;
        rt::Value returned = Driver::Racun(owner, dokId, pay);
        inRacun = false;
        return returned;
    }
    bool inRacun = false;
};

// A device of one family on its simulator, its driver opened on it.
class CostDevice {
public:
    virtual ~CostDevice() = default;
    virtual bool Start() = 0;
    virtual vido::TFpDriver& Driver() = 0;
    virtual bool InRacun() const = 0;
};

class FramedCostDevice : public CostDevice {
public:
    static constexpr int kPort = 31;
    bool Start() override {
        if (!sim_.IsValid() || !platform::serial::SetComPortPath(kPort, sim_.Path())) return false;
        fp_.Init({{}, {}, kPort, {}, {}});
        fp_.Create();
        return fp_.Open();
    }
    ~FramedCostDevice() override { fp_.Close(); }
    vido::TFpDriver& Driver() override { return fp_; }
    bool InRacun() const override { return fp_.inRacun; }

private:
    PtyFramedDevice sim_;
    RacunWatched<vido::TFpGaleb> fp_;
};

class XmlCostDevice : public CostDevice {
public:
    bool Start() override {
        if (!sim_.IsValid()) return false;
        fp_.Init({{}, HcpBestService::kHost, sim_.Port(), {}, {}});
        fp_.Create();
        return fp_.Open();
    }
    vido::TFpDriver& Driver() override { return fp_; }
    bool InRacun() const override { return fp_.inRacun; }

private:
    HcpBestService sim_;
    RacunWatched<vido::TFpHcpBest> fp_;
};

// The register, cashier and tax rates the sale window and the drivers read, and articles
// 000001..000060 at 1.00..60.00 (on the program's connection).
inline bool PrepareRegister() {
    SysPos->SetNoIVar("Kli_Sifra", "001");
    SysPos->SetNoIVar("Pos_Sifra", "002");
    SysPos->SetNoIVar("Obj_Sifra", "010");
    SysPos->SetNoIVar("Master_Persist", false);
    SysPos->SetNoIVar("Pos_Cp_Latin", true);
    SysUsr->SetNoIVar("Sifra", "000007");
    SysUsr->SetNoIVar("Ime", "Petar");
    SysUsr->SetNoIVar("Prezime", "Petrovic");
    SysApp->SetNoIVar("Popis", false);
    SysApp->SetNoIVar("MaxKusur", 5000);
    SysApp->SetNoIVar("MaxKusurCek", 500);
    vido::SetPaymentDialog(vido::TNaplata::Run);
    return relata::PGEXEC(
        nullptr,
        "insert into tarife (sifra, naziv, stopa, fp_tarifa) values (1, 'Opsta', 20, 2) "
        "on conflict do nothing;\r\n"
        "insert into artikli (sifra, orgsifra, naziv, tarifa, cena) select lpad(i::text, 6, "
        "'0'), lpad(i::text, 6, '0'), 'ARTIKAL ' || i, 1, i from generate_series(1, 60) i;");
}

// Counts the round trips of the program's connection while it lives.
class TripCount {
public:
    explicit TripCount(const CostDevice& device) {
        oPg->SetObserver([this, &device](const std::string& sql) {
            ++cost.trips;
            if (sql.find("vido_fiskal") == std::string::npos) return;
            ++cost.noteTrips;
            if (device.InRacun()) ++cost.racunTrips;
        });
    }
    ~TripCount() { oPg->SetObserver(nullptr); }
    TripCount(const TripCount&) = delete;
    TripCount& operator=(const TripCount&) = delete;

    EndCost cost;
};

// The window's sale rung up with n lines of articles 1..n, one of each, as the lines the
// cashier entered.
inline void RingUp(vido::TMain& w, int lines) {
    relata::PGEXEC(nullptr,
                   "insert into vido_stav (kid, dokid, sifra, kol, cena, iznos) select '001', '" +
                       w.DokId + "', lpad(i::text, 6, '0'), 1, i, i from generate_series(1, " +
                       std::to_string(lines) + ") i;");
    w.Ds->ReFresh();
}

// End on the window's sale, paid in 5000.00 cash; what it cost.
inline EndCost End(vido::TMain& w, const CostDevice& device) {
    ModalScript script;
    script.Do([](QWidget* d) {
        if (auto* pay = qobject_cast<vido::TNaplata*>(d)) PayCash(pay, "5000");
    });
    const std::string before = w.DokId;
    TripCount count(device);
    const auto start = std::chrono::steady_clock::now();
    w.Racun("G");
    count.cost.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    count.cost.stored = w.DokId != before;
    return count.cost;
}

}  // namespace vt
