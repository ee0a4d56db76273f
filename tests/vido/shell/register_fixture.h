#pragma once
// The program's connection to a test database, with the register's records as a till has
// them (client 001, till 002, this year's schema on the search path), and a document's lines
// written straight into it.

#include <string>
#include <utility>
#include <vector>

#include "relata/pgquery.h"
#include "runtime/date.h"
#include "tests/support/relatatest.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/appsys.h"

namespace vt {

class RegisterTest : public RelataTest {
protected:
    void SetUp() override {
        RelataTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        const std::string year = std::to_string(rt::Date::Today().Year());
        relata::PGEXEC(conn, "set search_path to public, root, funkcije, posl" + year + ";");
        SysPos->SetNoIVar("Kli_Sifra", "001");
        SysPos->SetNoIVar("Pos_Sifra", "002");
        SysApp->SetNoIVar("Godina", year);
    }

    static std::string Year() { return "posl" + std::to_string(rt::Date::Today().Year()); }

    // The document's lines: quantity and price each, articles 000001, 000002, ... in order.
    void DocLines(const std::string& dokid,
                  const std::vector<std::pair<const char*, const char*>>& lines) {
        int n = 0;
        for (const auto& [kol, cena] : lines)
            Exec("insert into " + Year() +
                 ".vido_stav (kid, dokid, sifra, kol, cena) values ('001', '" + dokid +
                 "', '00000" + std::to_string(++n) + "', " + kol + ", " + cena + ")");
    }
};

}  // namespace vt
