// Entry point of the cash-register program.
#include <cstdio>

#include "relata/date.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/ui.h"

int main(int, char**) {
    // The default connection, before anything queries.
    oPg = relata::TRelata::New();

    // The register's own server: host, port, user and database come from the client
    // library's defaults and its environment (PGHOST, PGPORT, PGUSER, PGDATABASE...).
    if (!oPg->Connect("client_encoding=UTF8")) {
        rt::MsgBox("Inicijalizacija baze nije moguca !", "Paznja");
        return 1;
    }
    relata::PGEXEC(nullptr, "set search_path to public, root, funkcije;");
    relata::PGEXEC(nullptr, "set datestyle to sql, dmy;");
    relata::PGTYPES(nullptr);

    std::printf("vido 2.0 (%s): baza %s je spremna\n", rt::Date::Today().ToString().c_str(),
                oPg->Db().c_str());

    if (oPg->Connected()) oPg->DisConnect();
    return 0;
}
