// Entry point of the cash-register program.
#include <QApplication>

#include <cstdio>

#include "platform/gui/msgbox.h"
#include "runtime/date.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "runtime/ui.h"
#include "vido/shell/appsys.h"
#include "vido/shell/settings.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallQtUiHost();
    vido::APPSYS();
    vido::DBESYS();

    // The register's own server; the client library's environment (PGHOST, PGPORT, PGUSER,
    // PGDATABASE, PGPASSWORD) and password file override the settings.
    if (!oPg->Connect(vido::Settings().ConnInfo())) {
        rt::MsgBox("Inicijalizacija baze nije moguca !", "Paznja");
        vido::APPEXIT();
        return 1;
    }
    relata::PGEXEC(nullptr, "set search_path to public, root, funkcije;");
    relata::PGEXEC(nullptr, "set datestyle to sql, dmy;");
    relata::PGTYPES(nullptr);

    std::printf("vido 2.0 (%s): baza %s je spremna\n", rt::Date::Today().ToString().c_str(),
                oPg->Db().c_str());
    vido::APPEXIT();
    return 0;
}
