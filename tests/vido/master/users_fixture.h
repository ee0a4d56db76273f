#pragma once
// The user list and editor on a test database reached through the program's default
// connection, with the statements it sends recorded and helpers for user rows.

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/tresult.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/data/ttype.h"

class UsersTest : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The tables the data sets may write, as the program adds them at start-up.
        for (const char* schema : {"public", "root"})
            ASSERT_TRUE(relata::PGSCHEMAADD(nullptr, schema));
        oPg->SetObserver([this](const std::string& sql) { sent.push_back(sql); });
    }

    // A user row; password given as an SQL expression ("null", "'x'", "E'...'").
    void User(const std::string& sifra, const std::string& name,
              const std::string& password = "'X'", const std::string& ime = "",
              const std::string& uid = "null") {
        Exec("insert into korisnik (sifra, username, password, ime, uid) values ('" + sifra +
             "', '" + name + "', " + password + ", '" + ime + "', " + uid + ")");
    }

    // The row as the list hands it to the editor.
    rt::Value ListRow(const std::string& sifra) {
        auto res = relata::PGUSE(
            nullptr,
            "select sifra::char(2) as id, ime, prezime, username, uid, jmbg, lkbr, status, oid "
            "from korisnik where sifra = '" +
                sifra + "';");
        rt::Value row = res && res->Exist() ? (res->GoTop(), res->GetData()) : rt::Value();
        relata::PGCLOSE(res);
        return row;
    }

    // Statements sent so far that contain `part`.
    int SentWith(const std::string& part) const {
        int n = 0;
        for (const auto& s : sent) n += s.find(part) != std::string::npos;
        return n;
    }

    std::vector<std::string> sent;
};
