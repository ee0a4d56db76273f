// Closing an empty receipt by taking over a pro-forma invoice or contract from the master
// server: its lines become the open receipt's lines, linked to the master document and its
// buyer; nothing is stored as a document until the receipt is closed.
#include <QPointer>

#include <cmath>

#include "platform/gui/keys.h"
#include "relata/dataset.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/number.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/sale/takeoverdialog.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/appsys.h"
#include "vido/shell/remoteconnect.h"

namespace vido {

namespace {

constexpr const char* kCopyFailed = "Preuzimanje dokumenta nije uspelo !";

// The eleven columns of a copied line, for one row of the master document's lines.
rt::Value CopiedLine(const std::string& dokId, relata::DataSet& lines, long row) {
    auto cell = [&](const char* name) { return lines.Cell(row, lines.ColPos(name)); };
    return rt::Value::List({SysPos->Get("Kli_Sifra"), rt::Value(dokId), SysPos->Get("Obj_Sifra"),
                            rt::Value(Today()), cell("id"), cell("tarifa"), cell("stopa"),
                            rt::Value(rt::Number(rt::Round(cell("kol").Double(), 3), 3)),
                            rt::Value(rt::Money::FromValue(cell("cena")).ToNumber()),
                            rt::Value(rt::Money::FromValue(cell("iznos")).ToNumber()),
                            rt::Value(true)});
}

// Appends every line to the receipt in one transaction: all of them or none.
bool CopyLines(relata::TPgTable& receipt, const std::string& dokId, relata::DataSet& lines) {
    if (dokId.empty() || !relata::PGEXEC(nullptr, "begin;")) return false;
    const rt::Value names = rt::Value::List({"kid", "dokid", "magacin", "datum", "sifra", "tarifa",
                                             "stopa", "kol", "cena", "iznos", "stt_rob"});
    bool ok = true;
    for (long r = 1; ok && r <= lines.RowCount(); ++r)
        ok = receipt.Append(names, CopiedLine(dokId, lines, r));
    if (ok && relata::PGEXEC(nullptr, "commit;")) return true;
    relata::PGEXEC(nullptr, "rollback;", false);
    receipt.ReFresh();  // the rows appended before the failure are gone again
    return false;
}

}  // namespace

void TMain::RacunPreuzmi() {
    std::shared_ptr<relata::TRelata> conn = REMOTECONNECT();
    if (!conn) {
        rt::MsgBox("Maticni server nije dostupan !", "Paznja");
        return;
    }
    QPointer<TMain> self(this);
    RunTakeOverDialog(
        this, conn,
        [this, self](const std::string& partner, const std::string& dokId, relata::DataSet& lines) {
            if (!self) return;
            if (!CopyLines(*Ds, DokId, lines)) {
                SetIznos(LinesTotal());
                rt::MsgBox(kCopyFailed, "Paznja");
                return;
            }
            // After the copies, and the total set once: an intermediate total of
            // zero would drop the link.
            Partner = partner;
            LnkDokId = dokId;
            const rt::Money total = LinesTotal();
            if (lines.RowCount() > 0 || !total.IsZero()) SetIznos(total);
            platform::PostKey(brw, platform::K_CTRL_PGDN);
        });
    REMOTEDISCONNECT(conn);
}

}  // namespace vido
