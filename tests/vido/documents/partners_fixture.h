#pragma once
// A test database reached through the program's default connection, prepared as the
// program prepares it, with helpers for partners and for driving the partner screens.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <string>

#include "relata/dataset.h"
#include "relata/pgschema.h"
#include "runtime/text.h"
#include "tests/vido/setup/setup_fixture.h"

class PartnersDbTest : public vt::SetupTest {
protected:
    void SetUp() override {
        vt::SetupTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Writes through a data set need the table in the connection's table list.
        for (const char* schema : {"public", "root"})
            ASSERT_TRUE(relata::PGSCHEMAADD(nullptr, schema));
    }

    // One partner; texts are SQL-quoted here.
    void Partner(const std::string& sifra, const std::string& naziv, const std::string& pib = "",
                 const std::string& mb = "", const std::string& mesto = "") {
        auto q = [](const std::string& s) { return "'" + rt::StrTran(s, "'", "''") + "'"; };
        Exec("insert into partneri (sifra, naziv, pib, mb, mesto, vlasnik, adresa, tel) values (" +
             q(sifra) + ", " + q(naziv) + ", " + q(pib) + ", " + q(mb) + ", " + q(mesto) + ", 'V " +
             sifra + "', 'A " + sifra + "', 'T " + sifra + "')");
    }
    // A data set's rows as "code name" joined by ";", names trimmed, in the list's order.
    static std::string Listed(relata::DataSet& ds, const char* code = "sifra",
                              const char* name = "naziv") {
        std::string s;
        const long c = ds.ColPos(code), n = ds.ColPos(name);
        for (long r = 1; r <= ds.RowCount(); ++r)
            s += (s.empty() ? "" : ";") + rt::AllTrim(ds.Cell(r, c).Text()) + " " +
                 rt::AllTrim(ds.Cell(r, n).Text());
        return s;
    }
    // Replaces a field's text by typing, as the cashier does.
    static void TypeInto(QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else vt::TypeText(field, text);
    }
    static void Show(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w);
    }
};
