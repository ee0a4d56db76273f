/*
 * Shows the articles programmed into the fiscal device in a grid backed by hs_. The driver Fp
 * fills that grid through the FpArticleScreen calls and reports what it could not list into gaps_.
 * Deletes go to the device first; the mirror table fp_artikli loses a row only after the device
 * accepts its delete. Copying rebuilds fp_artikli and artikli from the grid inside one
 * transaction. Each action that shows a box or calls the driver checks a QPointer afterwards,
 * because the dialog may be gone by then.
 */
#include "vido/fiscal/tfpartikli.h"

#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <cstdio>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "relata/pgquery.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/dialoglook.h"
#include "vido/controls/talert.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/thash.h"
#include "vido/data/tquery.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

// Matches on either the PLU or the name, so a mirror row with the same name goes too, even under
// another PLU.
const char* const kDeleteOne = "delete from fp_artikli\r\nwhere plu=$PLU or naziv=$NAZIV;\r\n";
// Run after a delete-all, whatever the outcome.
const char* const kDeleteUnnumbered = "delete from fp_artikli where plu is null;";
const char* const kDeleteMirror = "delete from fp_artikli;";
const char* const kInsertMirror =
    "insert into fp_artikli (naziv,sifra,plu,tarifa,jm,cena,stt)\r\n"
    "values ($NAZIV,$SIFRA,$PLU,$TARIFA,'Kom',$CENA,true);\r\n";
const char* const kMaxSifra = "select max(sifra) as sifra from fp_artikli;";
// orgsifra is the PLU padded with zeros to six digits (PLU 42 gives "000042"). tarifa is the
// lowest tarife code whose fp_tarifa equals the mirror row's tariff.
const char* const kMirrorToArticles =
    "insert into artikli (sifra,orgsifra,naziv,jm,tarifa,cena,status)\r\n"
    "select sifra, lpad(plu::text,6,'0') as orgsifra, naziv, jm, (select sifra from tarife "
    "where fp_tarifa=fp_artikli.tarifa order by sifra limit 1) as tarifa, cena, true as status\r\n"
    "from fp_artikli\r\n"
    "order by sifra;\r\n";

// Any row whose name contains this text is skipped by the delete-all.
const char* const kTestArticle = "TEST ARTIKAL";
// What a driver without a single-article delete says of it.
const char* const kNotSupported = "Nije podrzano od strane Fp-a.";

// Each column is given as name, type letter, width, decimals and a value of its type.
rt::Value ListStructure() {
    using rt::Value;
    return Value::List(
        {Value::List({"SIFRA", "N", 5, 0, 0}), Value::List({"NAZIV", "C", 30, 0, ""}),
         Value::List({"TARIFA", "N", 1, 0, 0}), Value::List({"CENA", "N", 10, 2, Value::Num(0, 2)}),
         Value::List({"STT", "L", 1, 0, false})});
}

// Parameters are filled in afterwards with SetNoIVar.
std::shared_ptr<TQuery> Template(const char* text) {
    auto q = TQuery::New();
    q->Query = text;
    return q;
}

// The next code of the mirror: its highest code as a number, plus 1, as six digits.
std::string NextSifra() {
    // The maximum is asked for on every call, so each row that CopyRows inserts raises it for the
    // next one. A maximum of "000041" gives "000042". A value that WholeWithin rejects, or one
    // outside 0..999998, counts as 0 and gives "000001"; the cap keeps n+1 within six digits.
    const rt::Value max = relata::PGGET(nullptr, kMaxSifra);
    // Six digits at most: anything else in the column is not a code to count on from.
    const long long n =
        WholeWithin(std::trunc(max.IsNumber() ? max.Double() : rt::ParseNumber(max.Text()).value()),
                    0, 999'998)
            .value_or(0);
    char code[24];
    std::snprintf(code, sizeof code, "%06lld", n + 1);
    return code;
}

}  // namespace

TFpArtikli::TFpArtikli(QWidget* owner, QPoint pos, QSize size, PresParams pp, bool visible)
    : platform::Dialog(owner, kDialogFlags), hs_(THash::New(ListStructure())) {
    SetDialogLook(this, "FP Artikli", pos, size, std::move(pp));
    hs_->Create();
    if (visible) show();
}

QPushButton* TFpArtikli::Button(const char* caption, int x, void (TFpArtikli::*action)()) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    platform::SetCompoundFont(b, "8.MS Sans Serif");
    b->setAutoDefault(false);  // Enter in the grid must not press a button
    b->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(b, {x, 412}, {100, 24});
    // The member pointer is called through the lambda, so one helper serves all five buttons.
    connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return b;
}

// Must run after the constructor: it builds the buttons, the grid bound to hs_ and the hidden
// progress bar. ShowFpArtikli relies on Brw existing.
TFpArtikli* TFpArtikli::Create() {
    BtnUcitaj = Button("Učitaj", 8, &TFpArtikli::Ucitaj);
    BtnBrisi = Button("Obriši", 140, &TFpArtikli::Brisi);
    BtnBrisiSve = Button("Obriši sve", 272, &TFpArtikli::BrisiSve);
    BtnTest = Button("Dodaj test artikal", 400, &TFpArtikli::Test);
    BtnIzvezi = Button("Kopiraj u bazu", 528, &TFpArtikli::Kopiraj);
    StatLine = new TBoxRaised(this, {8, 400}, {616, 4});

    Brw = new TDsBrowse(this, this, {8, 28}, {616, 364});
    Brw->DataSet = hs_;
    Brw->FntSize = 12;
    Brw->Footter = false;
    Brw->SizeCols = false;
    Brw->ColNames = rt::Value::List({"sifra", "naziv", "tarifa", "cena", "stt"});
    Brw->ColPictures = rt::Value::List({"99999", 30, "9", "999,999.99", rt::Value()});
    Brw->setFocusPolicy(Qt::StrongFocus);
    Brw->Create();
    Brw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    progBar_ = new TProgBar(this, {8, 4}, {616, 20});
    progBar_->setFocusPolicy(Qt::StrongFocus);
    progBar_->hide();
    return this;
}

bool TFpArtikli::Ask(const std::string& question) {
    return ALERTBOX(this, "Paznja", question, {"Ne", "Da"}, 12) == 2;
}

void TFpArtikli::Ucitaj() {
    if (!Fp) return;
    // Cleared before each reading, so the gap report covers only this one.
    gaps_.Clear();
    QPointer<TFpArtikli> self(this);
    // The driver fills hs_ through Hs, ProgBar, Unlisted and Unfinished.
    Fp->ArtikleCitaj(*this);
    if (self && !gaps_.Whole()) rt::MsgBox(gaps_.ReadingText(), "Paznja");
}

void TFpArtikli::Test() {
    if (!Fp) return;
    if (Fp->ArtikalTest()) rt::MsgBox("Test artikal uspesno unesen.", "Paznja");
    else rt::MsgBox("Neuspesan unos test artikla.", "Paznja");
}

bool TFpArtikli::DeleteArticle(long long plu, const rt::Value& naziv) {
    // Device first: if it refuses, the mirror is left as it was and false goes back to the caller.
    if (!Fp->ArtikalBrisi(plu, naziv.Text())) return false;
    auto q = Template(kDeleteOne);
    q->SetNoIVar("Plu", rt::Value(plu));
    q->SetNoIVar("Naziv", naziv);
    relata::PGEXEC(nullptr, rt::Value(q));
    return true;
}

void TFpArtikli::Brisi() {
    if (!Fp || hs_->Empty()) return;
    // Taken before the question, because the question names the article.
    const rt::Value naziv = hs_->Get("NAZIV");
    const long long plu = hs_->Get("SIFRA").Int();
    QPointer<TFpArtikli> self(this);
    if (!Ask("Obrisati artikal " + rt::AllTrim(naziv.Text()) + " ?") || !self) return;
    // The row leaves the grid only if the device accepted the delete and the dialog still exists.
    if (DeleteArticle(plu, naziv) && self) hs_->Delete();
}

void TFpArtikli::BrisiSve() {
    if (!Fp || hs_->Empty()) return;
    // One box for the whole list, not one per article and a failure after them.
    if (!Fp->DeletesOneArticle()) {
        rt::MsgBox(kNotSupported, "Paznja");
        return;
    }
    QPointer<TFpArtikli> self(this);
    if (!Ask("Obrisati sve artikle ?") || !self) return;

    // The bar runs from 0 to the row count; 40 rows gives 0..40, advanced by record number.
    TFpProdaja::Stage(progBar_, hs_->RowCount());
    TFpProdaja::Advance(progBar_, 0);
    progBar_->show();
    std::vector<DeviceRecord> refused;
    // The loop also stops if the dialog is destroyed during a driver call.
    for (hs_->GoTop(); !hs_->Eof() && self; hs_->Skip()) {
        TFpProdaja::Advance(progBar_, hs_->RecNo());
        const rt::Value naziv = hs_->Get("NAZIV");
        // The test article stays on the device.
        if (naziv.Text().find(kTestArticle) != std::string::npos) continue;
        const long long plu = hs_->Get("SIFRA").Int();
        // A refused article is kept as its PLU text and name for the warning below.
        if (!DeleteArticle(plu, naziv)) refused.push_back({std::to_string(plu), naziv.Text()});
    }
    if (!self) return;
    progBar_->hide();
    relata::PGEXEC(nullptr, kDeleteUnnumbered);
    // The articles the reading could not list are still on the device.
    if (refused.empty() && gaps_.Whole()) {
        relata::PGEXEC(nullptr, kDeleteMirror);
        rt::MsgBox("Svi artikli iz FP-a su obrisani.", "Obavestenje");
    } else {
        rt::MsgBox(
            "Operacija brisanja artikala nije uspela.\r\n"
            "Postoji mogucnost kolizije artikala izmedju racunara i printera.\r\n"
            "Pokusajte sa izradom Dnevnog izvesta i ponavljanjem ove operacije.\r\n" +
                gaps_.NotDeletedText(refused),
            "Upozorenje");
    }
    // Reloads, so the grid shows what the device holds now.
    if (self) Ucitaj();
}

bool TFpArtikli::CopyRows() {
    // The order is artikli, artikli_barkod, then the mirror; the first failure returns false and
    // Kopiraj rolls back.
    for (const char* sql : {"delete from artikli;", "delete from artikli_barkod;", kDeleteMirror})
        if (!relata::PGEXEC(nullptr, sql)) return false;
    auto q = Template(kInsertMirror);
    for (hs_->GoTop(); !hs_->Eof(); hs_->Skip()) {
        TFpProdaja::Advance(progBar_, hs_->RecNo());
        q->SetNoIVar("Naziv", hs_->Get("NAZIV"));
        q->SetNoIVar("Sifra", rt::Value(NextSifra()));
        // The grid's SIFRA is the device PLU; the mirror's sifra is the new code from NextSifra.
        q->SetNoIVar("Plu", hs_->Get("SIFRA"));
        q->SetNoIVar("Tarifa", hs_->Get("TARIFA"));
        q->SetNoIVar("Cena", hs_->Get("CENA"));
        if (!relata::PGEXEC(nullptr, rt::Value(q))) return false;
    }
    // Leaves the grid on its first row again before the last statement.
    hs_->GoTop();
    return relata::PGEXEC(nullptr, kMirrorToArticles);
}

void TFpArtikli::Kopiraj() {
    // Needs no driver: it copies only what the last reading put in the grid.
    if (hs_->Empty()) return;
    QPointer<TFpArtikli> self(this);
    if (!Ask("Kopirati sve procitane artikle iz FP-a u lokalnu bazu artikala ?") || !self) return;

    TFpProdaja::Advance(progBar_, 0);
    progBar_->show();
    // All or nothing: the three tables are emptied first.
    bool ok = relata::PGEXEC(nullptr, "begin;") && CopyRows();
    ok = ok && relata::PGEXEC(nullptr, "commit;");
    // Any failed step, including begin or commit, ends in a rollback.
    if (!ok) relata::PGEXEC(nullptr, "rollback;", false);
    if (!self) return;
    progBar_->hide();
    if (ok) rt::MsgBox("Operacija uspesno izvedena.", "Paznja");
    else
        rt::MsgBox("Kopiranje artikala nije uspelo, lokalna baza artikala je ostala nepromenjena.",
                   "Upozorenje");
}

int ShowFpArtikli(QWidget* owner, TFpDriver* fp) {
    // Create runs before Fp is set, and the grid gets the first focus in ShowModal. The QPointer
    // turns the delete into a no-op if the dialog is already gone.
    QPointer<TFpArtikli> dlg = new TFpArtikli(owner);
    dlg->Create();
    dlg->Fp = fp;
    CenterOnScreen(dlg);
    const int result = dlg->ShowModal(dlg->Brw);
    delete dlg.data();
    return result;
}

}  // namespace vido
