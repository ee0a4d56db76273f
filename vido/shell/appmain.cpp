#include "vido/shell/appmain.h"
#include "relata/lossreset.h"

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appconfig.h"
#include "vido/shell/appinit.h"
#include "vido/shell/kasadisp.h"
#include "vido/shell/kasainit.h"
#include "vido/shell/login.h"
#include "vido/shell/masterlink.h"
#include "vido/shell/serverwait.h"
#include "vido/shell/session.h"
#include "vido/shell/settings.h"

namespace vido {

namespace {

// The working year's row in godina, added on the first start of a year.
void EnsureYearRow() {
    const std::string year = rt::QUOTELITERAL(SysApp->Get("Godina").Text());
    rt::Value found = relata::PGGET(nullptr, "select sifra from godina where sifra=" + year + ";");
    if (found.IsNil() || (found.IsText() && found.Text().empty()))
        relata::PGEXEC(nullptr, "insert into godina (sifra) values (" + year + ");");
}

// One login turn: the master link when the settings keep one, the device, the sale window.
void LoginTurn() {
    const bool linked = MasterPersist() && MasterLinkOpen();
    KASAINIT([](TFpDriver& fp) { KASADISP(fp); });
    if (linked && MasterPersist()) MasterLinkClose();
}

}  // namespace

void MAIN() {
    APPINIT();
    // The register's own server; the connection text holds the password.
    if (!oPg->Connect(Settings().ConnInfo())) {
        rt::MsgBox("Inicijalizacija baze nije moguca !", "Paznja");
        return;
    }
    // A server restarted under the program: the next statement finds the connection again.
    relata::SetResetOnLoss(*oPg, true);
    oPg->SetAnswerWait(kStatementWaitMs);
    SessionStatement(oPg, "set search_path to public, root, funkcije;");
    SessionStatement(oPg, "set datestyle to sql, dmy;");
    relata::PGTYPES(oPg);
    EnsureYearRow();
    SessionStatement(oPg, YearSearchPath());
    AddSchemas(oPg);

    if (APPCONFIG()) {
        while (nResult == 0 && LOGIN()) LoginTurn();
    }
    RemoveSchemas(oPg);
}

}  // namespace vido
