/*
 * Lists the register's documents for a chosen period, cashier, transaction type and fiscal state,
 * with the lines of the document under the cursor and the totals of both in the grids' footers.
 * The constructor only prepares the two statements and their data sets; Create places the filter
 * strip and the grids, and OnFormLoad loads the filter and runs the first Search. Search puts the
 * filter controls into QryDok, and Reload refreshes DsDok and then has Detalji rerun QryStv for
 * the current document, so the lines follow every move of the cursor. Marks set with the keyboard
 * live only in DsDok's stt column and decide which ids a "P" reprint takes.
 */
#include "vido/documents/tracuni.h"

#include <QCheckBox>
#include <QPointer>

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "relata/globals.h"
#include "relata/tpgtable.h"
#include "runtime/money.h"
#include "runtime/text.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tdslistbox.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/documents/buyerparts.h"
#include "vido/documents/tgotovinski.h"
#include "vido/shell/viewreport.h"

namespace vido {

namespace {

// Each row starts unmarked (stt false) so KeyBrw can mark it in memory. $TIP '*' lets every type
// through and $KASIR '**' every cashier; $FP -1 takes every fiscal state, 0 only non-fiscal and 1
// only fiscal documents. The newest id comes first.
const char* const kDocuments =
    "select false as stt, d.stt_fp as fp, d.dokid, d.broj, k.username as kasir, d.datum, "
    "(d.tip||' '||t.naziv)::char(22) as tip, p.sifra as psifra, p.naziv as partner, d.iznos, "
    "d.pl_got as got, d.pl_cek as cek, d.pl_kre as kre, d.pl_ost as ost\r\n"
    "from (select *\r\n"
    "from vido_dok\r\n"
    "where kid=$KLIJENT\r\n"
    "and objekat=$OBJEKAT\r\n"
    "and vd='255'\r\n"
    "and case $TIP when '*' then true else tip=$TIP end\r\n"
    "and case when $KASIR<>'**' then kasir=$KASIR else true end\r\n"
    "and (datum>=$STAMPOD::timestamp and datum<=$STAMPDO::timestamp)\r\n"
    "and case $FP when -1 then true when 0 then stt_fp=false when 1 then stt_fp=true end ) d\r\n"
    "left outer join partneri p on p.sifra=d.partner\r\n"
    "left outer join korisnik k on k.sifra=d.kasir\r\n"
    "left outer join tipovi   t on t.sifra=d.tip\r\n"
    "order by d.dokid desc;\r\n";

// The lines of one document in their stored order; through the outer join a line whose article is
// gone still lists, with empty article columns.
const char* const kLines =
    "select s.dokstav as rbroj, a.sifra as id, a.orgsifra as sifra, a.naziv, a.jm, s.tarifa, "
    "s.stopa, s.kol, s.cena, s.iznos\r\n"
    "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID) s\r\n"
    "left outer join artikli a on a.sifra=s.sifra\r\n"
    "order by dokstav;\r\n";

// The first entry carries '*', the code the documents statement takes as every type; the others
// show the code and name cut to 22 characters.
const char* const kTypes =
    "select '* Sve transakcije'::char(22) as naziv, '*'::char(1) as sifra\r\n"
    "union\r\n"
    "select (sifra||' '||naziv)::char(22) as naziv, sifra::char(1) as sifra\r\n"
    "from tipovi\r\n"
    "order by sifra;\r\n";

// Builds report parameters as an array of [name, value] pairs, in the order given.
rt::Value Pairs(std::initializer_list<std::pair<const char*, rt::Value>> pairs) {
    rt::Value list = rt::Value::NewArray();
    for (const auto& [name, value] : pairs) list.Push(rt::Value::List({name, value}));
    return list;
}

}  // namespace

TRacuni::TRacuni(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), QryDok(TQuery::New()), QryStv(TQuery::New()) {
    SetDialogLook(this, "Pregled racuna", size, std::move(pp));
    QryDok->Query = kDocuments;
    InitParams(*QryDok);
    // Only type "S" documents are listed at first; OnFormLoad puts the same "S" into the type
    // list.
    QryDok->SetNoIVar("Tip", rt::Value("S"));
    DsDok = relata::TPgTable::New(nullptr, rt::Value(QryDok));
    QryStv->Query = kLines;
    QryStv->SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    // Detalji replaces this id with the current document's before each refresh of the lines.
    QryStv->SetNoIVar("DokId", rt::Value("*"));
    DsStv = relata::TPgTable::New(nullptr, rt::Value(QryStv));
    new DialogKeys(this, [this](int key) { return Key(key); });
}

TRacuni* TRacuni::Create() {
    // Positions count up from the bottom edge, so with the default height of 500 the strip's rows
    // sit at 470 and 442, above the documents grid that ends at 406.
    const int top = height() - 30;  // the upper row of the strip
    const int low = top - 28;
    NewMoji(this, "Samo moji racuni", {4, top}, {140, 24});
    // The lists give the day's check box the room its bold caption takes in our font.
    NewDanasnji(this, {332, low}, {156, 52});
    NewKasiri(this, {148, top}, {180, 24});
    NewPeriodStart(this, {492, low}, {96, 52}, true);
    NewPeriodEnd(this, {592, low}, {96, 52}, true);
    ChkTip = new QCheckBox("Tip transakcije", this);
    platform::SetCompoundFont(ChkTip, "8.Ms Sans Serif Bold");
    platform::SetBackground(ChkTip, platform::CLR_PALEGRAY);
    ChkTip->setAutoFillBackground(true);
    ChkTip->setChecked(true);
    ChkTip->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(ChkTip, {4, low}, {140, 24});
    LstTip = new TDsListBox(this, {148, low}, {180, 24});
    LstTip->SetNoIVar("Query", rt::Value(kTypes));
    platform::SetCompoundFont(LstTip, "8.Courier New CE");
    LstTip->setFocusPolicy(Qt::StrongFocus);
    LstTip->Create();
    // The icons end as far from the right edge as the strip begins from the left one.
    const int icons = width() - 4 - 3 * 32 - 2 * 2;
    // With the default width of 800 the icons start at 696, 730 and 764, two pixels apart, and the
    // last one ends at 796.
    IcoSearch = StripIcon(this, 143, {icons, low + 10}, [this] { Search(); });
    IcoRekap = StripIcon(this, 132, {icons + 34, low + 10}, [this] { Rekap(); });
    IcoPrint = StripIcon(this, 145, {icons + 68, low + 10}, [this] { Print(); });
    // The grids come after the strip so they follow it in tab order, and before OnFormLoad, which
    // freezes the documents grid's columns.
    BuildGrids();
    OnFormLoad();
    return this;
}

void TRacuni::BuildGrids() {
    const int w = width() - 4;
    // The documents grid sits above the lines grid (y 206 against 2); both are 200 high and the
    // dialog's width less 4.
    BrwDok = new TDsBrowse(this, this, {2, 206}, {w, 200});
    BrwDok->DataSet = DsDok;
    BrwDok->ColorSchema = "RED";
    BrwDok->FntSize = 10;
    BrwDok->SizeCols = false;
    BrwDok->ColNames = rt::Value::List({"stt", "fp", "broj", "datum", "kasir", "iznos", "got",
                                        "cek", "kre", "ost", "tip", "partner"});
    // The mark and fiscal columns have no picture; the masks format the five amounts.
    BrwDok->ColPictures =
        rt::Value::List({rt::Value(), rt::Value(), 6, 19, 10, "999,999.99", "999,999.99",
                         "999,999.99", "999,999.99", "999,999.99", 22, 60});
    BrwDok->setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the grid as it leaves every control; Ctrl+I alone inverts the marks.
    BrwDok->setTabKeyNavigation(false);
    // Each move to another document reloads its lines.
    BrwDok->ItemMarked = [this](long) { Detalji(); };
    BrwDok->KeyBoard = [this](int key) { KeyBrw(key); };
    BrwDok->Create();

    BrwStv = new TDsBrowse(this, this, {2, 2}, {w, 200});
    BrwStv->DataSet = DsStv;
    BrwStv->ColorSchema = "BLUE";
    BrwStv->FntSize = 10;
    BrwStv->SizeCols = false;
    BrwStv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BrwStv->ColNames = rt::Value::List({"rbroj", "sifra", "naziv", "kol", "cena", "iznos"});
    BrwStv->ColPictures =
        rt::Value::List({"999", 6, 30, "99,999.999", "9,999,999.99", "999,999,999.99"});
    BrwStv->setFocusPolicy(Qt::StrongFocus);
    BrwStv->setTabKeyNavigation(false);
    BrwStv->Create();
}

void TRacuni::OnFormLoad() {
    // Freezes the first five listed columns: mark, fiscal, number, date and cashier.
    BrwDok->SetLeftFrozen({1, 2, 3, 4, 5});
    LoadFilter();
    // The type check box stays on and locked, so the type filter cannot be switched off.
    ChkTip->setEnabled(false);
    LstTip->SetData(rt::Value("S"));
    Search();
}

void TRacuni::Search() {
    // A cashier from the list is the code at the head of the shown entry ("**" for all).
    QryDok->SetNoIVar(
        "Kasir",
        rt::Value(ChkMoji->isChecked() ? OwnCashier()
                                       : rt::Left(LstKasiri->currentText().toStdString(), 2)));
    ApplyPeriod(*QryDok);
    QryDok->SetNoIVar("Tip", LstTip->GetData());
    Reload();
}

void TRacuni::Reload() {
    // Totals, column widths and the lines all read the refreshed rows, so they must come after
    // ReFresh.
    DsDok->ReFresh();
    Suma();
    // Narrower than their pictures allow, so the payment columns up to "Ost" show whole.
    BrwDok->FitColumns({"kasir", "iznos", "got", "cek", "kre", "ost"});
    Detalji();
}

void TRacuni::Suma() { FooterTotals(*DsDok, *BrwDok, {"iznos", "got", "cek", "kre", "ost"}); }

void TRacuni::Detalji() {
    // The current document's id as text, so the lines statement lists that document alone.
    QryStv->SetNoIVar("DokId", rt::Value(DsDok->Get("dokid").Text()));
    DsStv->ReFresh();
    FooterTotals(*DsStv, *BrwStv, {"iznos"});
}

std::string TRacuni::IdList(bool markedOnly) {
    std::string list;
    const long id = DsDok->ColPos("dokid"), stt = DsDok->ColPos("stt");
    // Rows count from 1. With ids 12 and 15 listed and only 15 marked, IdList(true) gives 15 alone
    // and IdList(false) both, each quoted by QUOTELITERAL and joined by a comma.
    for (long r = 1; r <= DsDok->RowCount(); ++r) {
        if (markedOnly && !DsDok->Cell(r, stt).Bool()) continue;
        list += (list.empty() ? "" : ",") + rt::QUOTELITERAL(DsDok->Cell(r, id).Text());
    }
    return list;
}

void TRacuni::Rekap() {
    const std::string list = IdList(false);
    // No listed documents, no report.
    if (list.empty()) return;
    VIEWREPORT("PAZAR", "1",
               Pairs({{"DOKLISTA", rt::Value(list)},
                      {"STAMPOD", QryDok->GetNoIVar("StampOd")},
                      {"STAMPDO", QryDok->GetNoIVar("StampDo")}}));
}

void TRacuni::Print() {
    if (DsDok->Empty()) return;
    // The tip column holds the code, a space and the name, so its first character is the
    // transaction letter.
    const std::string letter = rt::Left(DsDok->Get("tip").Text(), 1);
    const std::string dokid = DsDok->Get("dokid").Text();
    const rt::Money ost = rt::Money::FromValue(DsDok->Get("ost"));
    // An "S" document, or an "N" one with nothing left to pay, is reprinted as an invoice for a
    // buyer asked for; an "N" one with a positive remainder goes to report variant "V". A negative
    // remainder falls through to the last branch, which prints variant "N".
    if (letter == "S" || (letter == "N" && ost.IsZero())) {
        PrintInvoice();
    } else if (letter == "N" && ost > rt::Money()) {
        VIEWREPORT("RACUN", "V", Pairs({{"DOKID", rt::Value(dokid)}}));
    } else if (letter == "P") {
        // The marked documents print together; with none marked, only the current one does.
        std::string list = IdList(true);
        if (list.empty()) list = rt::QUOTELITERAL(dokid);
        VIEWREPORT("RACUN", "P", Pairs({{"DOKLISTA", rt::Value(list)}}));
    } else {
        // Any other letter names its own report variant.
        VIEWREPORT("RACUN", letter, Pairs({{"DOKID", rt::Value(dokid)}}));
    }
}

void TRacuni::PrintInvoice() {
    // Read before the modal dialog runs, so the report uses the document that was current when
    // Print was called.
    const std::string dokid = DsDok->Get("dokid").Text();
    // The modal loop can destroy either dialog; a QPointer becomes null when its object is
    // deleted, and the test after ShowModal depends on that.
    QPointer<TRacuni> self(this);
    QPointer<TGotovinski> buyer = new TGotovinski(this);
    buyer->Create();
    platform::CenterControl(buyer);
    const int result = buyer->ShowModal(buyer->ChkTip);
    // If either dialog is gone, the buyer dialog is deleted (deleting null does nothing) and
    // nothing prints.
    if (!buyer || !self) {
        delete buyer.data();
        return;
    }
    // The shared_ptr is taken before the buyer dialog is deleted, so its answers outlive it.
    const std::shared_ptr<TType> out = buyer->OutParam;
    delete buyer.data();
    // Only an OK answer prints; a cancel leaves the document unprinted.
    if (result != platform::MRESULT_OK) return;
    VIEWREPORT("RACUN", "S",
               Pairs({{"DOKID", rt::Value(dokid)},
                      {"PIB", out->Get("Pib")},
                      {"NAZIV", out->Get("Naziv")},
                      {"VLASNIK", out->Get("Vlasnik")},
                      {"ADRESA", out->Get("Adresa")},
                      {"MESTO", out->Get("Mesto")},
                      {"ISECAK", out->Get("Isecak")}}));
}

bool TRacuni::Key(int key) {
    // The shared filter keys, with Reload passed in to rerun the list when one of them changes the
    // statement.
    return FilterKey(key, *this, *QryDok, [this] { Reload(); });
}

void TRacuni::KeyBrw(int key) {
    // Saved because mark moves the cursor row by row.
    const long current = DsDok->RecNo();
    // An empty set counts as no rows, so none of the keys below touches a row.
    const long rows = DsDok->Empty() ? 0 : DsDok->RowCount();
    // Moves to row r and stores value(old mark) in that row's stt column.
    auto mark = [this](long r, auto value) {
        DsDok->GoTo(r);
        DsDok->SetNoIVar("stt", rt::Value(bool(value(DsDok->Get("stt").Bool()))));
    };
    switch (key) {
        case platform::K_SPACE:
            // Space flips only the current row.
            if (rows > 0) mark(current, [](bool on) { return !on; });
            break;
        case platform::K_CTRL_LETTER('A'):
            for (long r = 1; r <= rows; ++r) mark(r, [](bool) { return true; });
            break;
        case platform::K_CTRL_LETTER('D'):
            for (long r = 1; r <= rows; ++r) mark(r, [](bool) { return false; });
            break;
        case platform::K_CTRL_LETTER('I'):
            for (long r = 1; r <= rows; ++r) mark(r, [](bool on) { return !on; });
            break;
        default: break;
    }
    // Back to the row the key was pressed on, then the grid is redrawn to show the new marks.
    DsDok->GoTo(current);
    BrwDok->RefreshAll();
}

}  // namespace vido
