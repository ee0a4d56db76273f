#pragma once
// A test database reached through the program's default connection, prepared as the
// program prepares it, with helpers for partners and for driving the partner screens.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "relata/dataset.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pgschema.h"
#include "relata/trelata.h"
#include "runtime/text.h"
#include "tests/support/dbtest.h"
#include "tests/support/messagerecorder.h"
#include "vido/shell/appsys.h"

class PartnersDbTest : public vt::DbTest {
  protected:
    void SetUp() override {
        vt::DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::APPSYS();
        vido::DBESYS();
        ASSERT_TRUE(oPg->Connect(ConnInfo())) << oPg->ErrorMessage();
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set search_path to public, root, funkcije;"));
        ASSERT_TRUE(relata::PGEXEC(nullptr, "set datestyle to sql, dmy;"));
        ASSERT_TRUE(relata::PGTYPES(nullptr));
        for (const char* schema : {"public", "root"})
            ASSERT_TRUE(relata::PGSCHEMAADD(nullptr, schema));
        boxes.Clear();
    }
    void TearDown() override {
        if (oPg) oPg->DisConnect();
        oPg.reset();
        vt::DbTest::TearDown();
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
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            Type(field, text);
    }
    // Key events carrying each character, Serbian letters too.
    static void Type(QWidget* field, const QString& text) {
        for (QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClicks(field, QString(c));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &release);
        }
    }
    static void Show(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w);
    }

    vt::MessageRecorder boxes;
};
