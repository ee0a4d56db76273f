/*
 * Sums the documents with vd '255' of one client and object over a filtered period, one row per
 * type and fiscal flag, into a grid with footer totals. The constructor puts the statement and its
 * starting filter on Qry and wraps Qry in Ds. Create lays out the filter row and the grid, then
 * OnFormLoad loads the filter and fills the footer. Primeni and the filter keys change Qry's
 * variables, refresh Ds and then call Suma, which must follow every refresh so the footer matches
 * the rows.
 */
#include "vido/documents/tblagajna.h"

#include <QCheckBox>

#include <cmath>

#include "relata/tpgtable.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/data/tquery.h"
#include "vido/documents/buyerparts.h"

namespace vido {

namespace {

// gotovina is what is left of iznos after cheques, cards and other payments: iznos 100 with pl_cek
// 20, pl_kre 30 and pl_ost 0 counts 50 as cash. $KASIR '**' takes every cashier; $FP -1 takes both
// flags, 0 only non-fiscal and 1 only fiscal documents.
const char* const kSummary =
    "select t.sifra as s, t.naziv, d.stt_fp as fp, d.brracuna as brn, d.iznos, d.gotovina, "
    "d.cekovi, d.kartice, d.ostalo\r\n"
    "from (select tip, stt_fp, count(*) as brracuna, sum(iznos) as iznos, "
    "sum(iznos-pl_cek-pl_kre-pl_ost) as gotovina, sum(pl_cek) as cekovi, sum(pl_kre) as kartice, "
    "sum(pl_ost) as ostalo\r\n"
    "from vido_dok\r\n"
    "where kid=$KLIJENT\r\n"
    "and objekat=$OBJEKAT\r\n"
    "and vd='255'\r\n"
    "and case when $KASIR<>'**' then kasir=$KASIR else true end\r\n"
    "and (datum>=$STAMPOD and datum<=$STAMPDO)\r\n"
    "and case $FP when -1 then true when 0 then stt_fp=false when 1 then stt_fp=true end\r\n"
    "group by tip, stt_fp) d\r\n"
    "left outer join tipovi t on t.sifra=d.tip\r\n"
    "order by t.sifra;\r\n";

}  // namespace

TBlagajna::TBlagajna(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), Qry(TQuery::New()) {
    SetDialogLook(this, "Stanje blagajne", size, std::move(pp));
    Qry->Query = kSummary;
    InitParams(*Qry);
    Ds = relata::TPgTable::New(nullptr, rt::Value(Qry));
    new DialogKeys(this, [this](int key) { return Key(key); });
}

TBlagajna* TBlagajna::Create() {
    // low + 14 centres the 24-high controls on the 52-high pickers: 14 + 24/2 = 26 = 52/2.
    const int low = height() - 54;  // the filter row: 52 high, two pickers one above the other
    NewMoji(this, "Samo moja specifikacija", {4, low + 14}, {170, 24});
    NewKasiri(this, {178, low + 14}, {200, 24});
    NewDanasnji(this, {382, low + 14}, {140, 24});
    NewPeriodStart(this, {526, low}, {110, 52}, false);
    NewPeriodEnd(this, {640, low}, {110, 52}, false);
    IcoSearch = StripIcon(this, 143, {756, low + 10}, [this] { Primeni(); });

    Brw = new TDsBrowse(this, this, {2, 2}, {width() - 4, low - 6});
    Brw->DataSet = Ds;
    Brw->ColorSchema = "RED";
    Brw->FntSize = 10;
    Brw->SizeCols = false;
    Brw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Brw->ColNames = rt::Value::List(
        {"s", "naziv", "fp", "brn", "iznos", "gotovina", "cekovi", "kartice", "ostalo"});
    Brw->ColPictures = rt::Value::List({1, 20, rt::Value(), "9999", "9,999,999.99", "9,999,999.99",
                                        "9,999,999.99", "9,999,999.99", "9,999,999.99"});
    Brw->setFocusPolicy(Qt::StrongFocus);
    Brw->setTabKeyNavigation(false);
    Brw->Create();
    OnFormLoad();
    return this;
}

void TBlagajna::OnFormLoad() {
    LoadFilter();
    Suma();
}

void TBlagajna::Primeni() {
    // None chosen gives no value, which the statement takes for every cashier.
    Qry->SetNoIVar("Kasir", ChkMoji->isChecked() ? rt::Value(OwnCashier()) : LstKasiri->GetData());
    ApplyPeriod(*Qry);
    Ds->ReFresh();
    Suma();
}

void TBlagajna::Suma() {
    long count = 0;
    const long brn = Ds->ColPos("brn");
    // Rows are numbered from 1. brn comes back as a double, so each count is rounded before it is
    // added: rows of 3 and 5 documents give 8.
    for (long r = 1; r <= Ds->RowCount(); ++r) count += std::lround(Ds->Cell(r, brn).Double());
    Brw->SetCaption("F", "brn", rt::Value(count));
    FooterTotals(*Ds, *Brw, {"iznos", "gotovina", "cekovi", "kartice", "ostalo"});
}

bool TBlagajna::Key(int key) {
    return FilterKey(key, *this, *Qry, [this] {
        Ds->ReFresh();
        Suma();
    });
}

}  // namespace vido
