#pragma once
// The register's documents of two days for the review screens: the program's connection
// with the working year's schema on its search path, a fixed "today", two cashiers, a
// buyer, articles, and a report engine that records what it is asked to print.

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "relata/dataset.h"
#include "runtime/date.h"
#include "runtime/text.h"
#include "tests/vido/documents/partners_fixture.h"
#include "vido/controls/tarlistbox.h"
#include "vido/reports/reportengine.h"
#include "vido/shell/appsys.h"

namespace vt {

// One report the engine was asked for: its title and the parameters in order, "NAME=value".
struct PrintedReport {
    std::string title;
    std::vector<std::string> params;
    std::vector<std::pair<std::string, rt::Value>> values;
};

class SpyEngine : public vido::TReportEngine {
public:
    explicit SpyEngine(std::vector<PrintedReport>& log) : log_(log) { log_.push_back({}); }
    void SetVisible(bool) override {}
    void SetPreView(bool) override {}
    void SetAsyncExecution(bool) override {}
    void SetShowProgress(bool) override {}
    void SetFileName(const std::string&) override {}
    void SetTitle(const std::string& t) override { log_.back().title = t; }
    void SetDatabaseConnection(const std::string&,
                               const std::shared_ptr<relata::TRelata>&) override {}
    void SetParamValue(const std::string& name, const rt::Value& value) override {
        log_.back().params.push_back(name + "=" + value.ToText());
        log_.back().values.emplace_back(name, value);
    }
    void ShowParams() override {}
    void Execute() override {}
    void Destroy() override {}

private:
    std::vector<PrintedReport>& log_;
};

class ReviewDbTest : public PartnersDbTest {
protected:
    void SetUp() override {
        PartnersDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vido::SetClock([this] { return today; });
        SysApp->SetNoIVar("Godina", std::to_string(today.Year()));
        ASSERT_TRUE(relata::PGEXEC(nullptr,
                                   "set search_path to public, root, funkcije, " + Schema() + ";"));
        ASSERT_TRUE(relata::PGSCHEMAADD(nullptr, Schema()));
        SysPos->SetNoIVar("Kli_Sifra", "001");
        SysPos->SetNoIVar("Pos_Sifra", "001");
        SysUsr->SetNoIVar("Sifra", "01    ");
        Exec(
            "insert into korisnik (sifra, username, ime, prezime) values "
            "('01', 'ANA', 'Ana', 'Anić'), ('02', 'BOJAN', 'Bojan', 'Đurić'), "
            "('000000', 'ADMIN', 'Admin', '')");
        Exec(
            "insert into artikli (sifra, orgsifra, naziv, jm) values "
            "('000001', '100', 'Hleb beli 500g', 'KOM'), ('000002', '101', 'Mleko 2,8% 1l', "
            "'KOM')");
        Partner("00011", "Kupac Đurđević d.o.o.", "109876543", "", "Čačak");
        // The engine is told a report's title: let it name the report and its variant.
        Exec("update izvestaji set naziv = trim(sifra) || '/' || trim(tip)");
        vido::SetReportEngineFactory([this] { return std::make_unique<SpyEngine>(printed); });
    }
    void TearDown() override {
        // The engine is told a report's title: let it name the report and its variant.
        Exec("update izvestaji set naziv = trim(sifra) || '/' || trim(tip)");
        vido::SetReportEngineFactory(nullptr);
        vido::SetClock(nullptr);
        PartnersDbTest::TearDown();
    }

    std::string Schema() const { return "posl" + std::to_string(today.Year()); }
    // "YYYY-MM-DD" of today less `back` days.
    std::string Day(int back = 0) const { return (today - back).ToIso(); }

    struct Doc {
        int broj;
        std::string tip;
        std::string kasir;
        std::string datum;  // "YYYY-MM-DD HH:MM:SS"
        std::string fp;     // "true", "false" or "null"
        std::string iznos, got = "0", cek = "0", kre = "0", ost = "0";
        std::string kid = "001", objekat = "001", vd = "255", partner = "";
    };
    // The document and, for a positive amount, two lines adding up to it.
    std::string Insert(const Doc& d) {
        char broj[8];
        std::snprintf(broj, sizeof broj, "%06d", d.broj);
        Exec("insert into " + Schema() +
             ".vido_dok (kid, objekat, vd, broj, datum, tip, kasir, iznos, pl_got, pl_cek, "
             "pl_kre, pl_ost, stt_fp, partner) values ('" +
             d.kid + "', '" + d.objekat + "', '" + d.vd + "', '" + broj + "', '" + d.datum +
             "', '" + d.tip + "', '" + d.kasir + "', " + d.iznos + ", " + d.got + ", " + d.cek +
             ", " + d.kre + ", " + d.ost + ", " + d.fp + ", '" + d.partner + "')");
        const std::string dokid = d.objekat + d.vd + broj;
        Exec("insert into " + Schema() +
             ".vido_stav (kid, dokid, sifra, tarifa, stopa, kol, cena, iznos) values ('" + d.kid +
             "', '" + dokid + "', '000001', 1, 20, 1, 10, 10), ('" + d.kid + "', '" + dokid +
             "', '000002', 1, 20, 1, " + d.iznos + " - 10, " + d.iznos + " - 10)");
        return dokid;
    }

    // Chooses a list's entry by its key with the arrow keys, as the cashier does.
    static void Choose(vido::TArListBox* list, const std::string& key) {
        int index = -1;
        for (std::size_t i = 0; i < list->Data.Arr()->size(); ++i)
            if (rt::AllTrim((*list->Data.Arr())[i][2].ToText()) == key) index = int(i);
        ASSERT_GE(index, 0) << key;
        list->setFocus(Qt::TabFocusReason);
        while (list->currentIndex() > index) QTest::keyClick(list, Qt::Key_Up);
        while (list->currentIndex() < index) QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentIndex(), index);
    }
    // Types a date or a time into a picker and leaves it with Enter.
    static void TypeInto(QWidget* picker, const QString& text) {
        picker->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClicks(picker, text);
        QTest::keyClick(picker, Qt::Key_Return);
    }
    // The ids of a data set's rows, by their number only, in the list's order.
    static std::string Numbers(relata::DataSet& ds) {
        std::string s;
        const long c = ds.ColPos("dokid");
        for (long r = 1; r <= ds.RowCount(); ++r)
            s += (s.empty() ? "" : " ") +
                 std::to_string(std::stoi(rt::Right(ds.Cell(r, c).Text(), 6)));
        return s;
    }

    rt::Date today = rt::Date::FromYmd(rt::Date::Today().Year(), 6, 15);
    std::vector<PrintedReport> printed;
};

}  // namespace vt
