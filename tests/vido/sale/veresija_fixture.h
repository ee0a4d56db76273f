#pragma once
// Credit sales waiting for collection on the sale window's test database: buyers in
// partneri, credit documents ("E") with their lines in a year schema, and the collection
// dialog driven by the keyboard as the cashier drives it.

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "relata/tpgtable.h"
#include "runtime/money.h"
#include "runtime/text.h"
#include "tests/vido/sale/collecting.h"
#include "tests/vido/sale/sale_fixture.h"
#include "tests/vido/setup/setup_fixture.h"
#include "vido/controls/dsbrowsemodel.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/documents/tnaplataveresije.h"

namespace vt {

class VeresijaTest : public SaleTest, protected CollectionKeys {
protected:
    void SetUp() override {
        SaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SysApp->SetNoIVar("MaxKusur", 5000);
        SysApp->SetNoIVar("MaxKusurCek", 500);
        const int y = std::stoi(year);
        last = std::to_string(y - 1);
        Exec("create schema if not exists posl" + last + "; select public.vido_sale_tables('posl" +
             last + "')");
        Exec(
            "insert into partneri (sifra, naziv, pib, mb, mesto, adresa) values "
            "('00041', 'Market Plus', '100000041', '07000041', 'Beograd', 'Knez Mihailova 5'),"
            "('00042', 'SUPERMARKET d.o.o.', '100000042', '07000042', 'Niš', 'Obrenovićeva 2'),"
            "('00043', 'Ostali kupac', '100000043', '07000043', 'Valjevo', 'Karađorđeva 9')");
    }
    void TearDown() override {
        delete dlg;
        SaleTest::TearDown();
    }

    // One credit document of register `objekat` and firm `kid` in year `y`; returns the oids
    // of its lines in line order.
    std::vector<std::string> Credit(const std::string& y, const std::string& broj,
                                    const std::string& partner, std::vector<CreditLine> lines,
                                    const std::string& kid = "001",
                                    const std::string& objekat = "003") {
        return InsertCredit([this](const std::string& sql) { return Scalar(sql); }, y, broj,
                            partner, lines, kid, objekat);
    }

    vido::TNaplataVeresije* OpenDialog() {
        dlg = new vido::TNaplataVeresije();
        dlg->Create();
        dlg->show();
        QApplication::setActiveWindow(dlg);
        (void)QTest::qWaitForWindowActive(dlg);
        dlg->EdtTrazi->setFocus();
        return dlg;
    }

    // The listed lines as "amount mark" joined by ";", in the list's present order: "*" a
    // marked line, "!" a line another receipt holds.
    static std::string Marks(const vido::TNaplataVeresije* d) {
        std::string s;
        relata::TPgTable& ds = *d->DsLista;
        if (ds.Empty()) return s;
        for (long r = 1; r <= ds.RowCount(); ++r)
            s += (s.empty() ? "" : ";") +
                 rt::Money::FromValue(ds.Cell(r, ds.ColPos("iznos"))).Text() +
                 (ds.Cell(r, ds.ColPos("stt")).Bool() ? "*" : "") + (d->Held(r) ? "!" : "");
        return s;
    }
    // Who holds listed line r, as the grid shows it ("" a free line).
    static std::string Holder(const vido::TNaplataVeresije* d, long r) {
        const auto& cols = d->BrwLista->Columns();
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (cols[c].name == "drzi")
                return d->BrwLista->Model()->CellText(r, int(c)).toStdString();
        return "(no column)";
    }
    static std::string Totals(const vido::TNaplataVeresije* d) {
        return d->InfUku->text().toStdString() + " " + d->InfIzd->text().toStdString() + " " +
               d->InfOst->text().toStdString();
    }

    std::string last;  // last year
    vido::TNaplataVeresije* dlg = nullptr;
};

}  // namespace vt
