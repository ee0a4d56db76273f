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
#include "vido/data/tquery.h"
#include "vido/sale/linecopy.h"
#include "vido/sale/takeoverdialog.h"
#include "vido/sale/tmain.h"
#include "vido/sale/tvidobrowse.h"
#include "vido/shell/appsys.h"
#include "vido/shell/remoteconnect.h"

namespace vido {

namespace {

constexpr const char* kCopyFailed = "Preuzimanje dokumenta nije uspelo !";

// Inserts every line into the receipt with one statement, so either all of them are
// stored or none is, then reads the receipt's lines again.
bool CopyLines(relata::TPgTable& receipt, const std::string& dokId, relata::DataSet& lines) {
    if (dokId.empty()) return false;
    if (lines.RowCount() == 0) return true;
    TQuery literal;
    std::string sql =
        "insert into " + receipt.Table +
        " (kid,dokid,magacin,datum,sifra,tarifa,stopa,kol,cena,iznos,stt_rob)\r\nvalues";
    for (long r = 1; r <= lines.RowCount(); ++r) {
        const rt::Value values = CopyValues(dokId, LineAt(lines, r), true);
        std::string row;
        for (std::size_t i = 1; i <= values.Size(); ++i)
            row += (i > 1 ? "," : "") + literal.ConvertData(values[i]);
        sql += std::string(r > 1 ? ",\r\n" : "\r\n") + "(" + row + ")";
    }
    if (!relata::PGEXEC(nullptr, sql + ";\r\n")) return false;
    receipt.ReFresh();
    return true;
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
            // After the copies, and the total set once: an intermediate total of zero
            // would drop the link.
            Partner = partner;
            LnkDokId = dokId;
            const rt::Money total = LinesTotal();
            if (lines.RowCount() > 0 || !total.IsZero()) SetIznos(total);
            brw->GoBottom();
            platform::PostKey(brw, platform::K_CTRL_PGDN);
        });
    REMOTEDISCONNECT(conn);
}

}  // namespace vido
