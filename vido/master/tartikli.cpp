/*
 * Lists, searches, adds, corrects and deletes the articles of the artikli table, and opens the
 * barcodes of one article. One query, Qry, feeds the data set Ds shown in the grid Brw; Search and
 * Insert change only Qry's three search variables and then refresh Ds. Adding and correcting both
 * go through EditUntilSaved: it shows the generic edit form, Refusal checks the form on Ok, and
 * then Insert or Correct writes it. A refused save shows the form again with what was typed. Every
 * later action works on Ds's current row, so Create must run before any of them.
 */
#include "vido/master/tartikli.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "platform/gui/app.h"
#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/dialoglook.h"
#include "vido/controls/talert.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/master/artbarkod.h"
#include "vido/master/artcode.h"
#include "vido/master/tartbcd.h"
#include "vido/shell/texthelpers.h"

namespace vido {

namespace {

using rt::Value;

// Each case is true when its variable is empty, and the three are joined by or, so an empty code
// lets every article through that the #OID part allows. Example: Search with blank text sets Sifra
// to '', and the first case is true for each row. With "*" in all three variables, a row matches
// only if its code, name or barcode is the text "*", because a like pattern without % or _ matches
// only itself. The left outer join adds the active barcode, and an article without one still shows
// with an empty barkod.
const char* const kList =
    "select a.stt, a.sifra as id, a.orgsifra as sifra, a.naziv, b.barkod, a.jm, a.t, a.cena, "
    "a.oid\r\n"
    "from (select status as stt, sifra, orgsifra, naziv, jm, tarifa as t, cena, oid\r\n"
    "from artikli\r\n"
    "where (case when $SIFRA<>'' then orgsifra=$SIFRA else true end or case when $NAZIV<>'' "
    "then to_ascii(naziv) ilike to_ascii($NAZIV) else true end or case when $BARKOD<>'' then "
    "sifra in (select sifra from artikli_barkod where barkod=$BARKOD ) else true end) #OID) a\r\n"
    "left outer join artikli_barkod b on b.status=true and b.sifra=a.sifra\r\n"
    "order by a.naziv;\r\n";
// Removes every barcode of one article by its internal id (sifra); DeleteCurrent runs it inside
// its transaction.
const char* const kDeleteBarcodes = "delete from artikli_barkod\r\nwhere sifra=$SIFRA;\r\n";
const char* const kTaxGroup = "select count(*) from tarife where sifra=$TARIFA;\r\n";

// Form rows the checks below send the focus back to.
constexpr int kRowTarifa = 5;
constexpr int kRowCena = 6;

std::shared_ptr<TQuery> Statement(const char* text) {
    auto q = TQuery::New();
    q->Query = text;
    return q;
}

// The MaxLength system setting sets the width of the name field in the form and the cut applied to
// a name when it is written.
long MaxLength() { return long(SysApp->Get("MaxLength").Int()); }

// A text read as empty (a NULL) still gets its column's width in the form.
Value Width(const Value& v, long width) {
    // Example: a NULL jm with width 3 becomes three spaces, so the form field is still three
    // characters wide.
    const std::string t = v.Text();
    return Value(t.empty() ? rt::Space(width) : t);
}

// The message of a refused code or id; a failed read has been reported already.
bool Refused(const ArtCodeResult& r) {
    // Returns true, so the caller stops, whenever ok is false; the box appears only when there is
    // a text to show.
    if (!r.ok && !r.error.empty()) rt::MsgBox(r.error, "Paznja");
    return !r.ok;
}

bool AskDelete(QWidget* owner, const std::string& text) {
    // ALERTBOX returns the position of the chosen button. 2 is "Da", so any other result keeps the
    // article.
    return ALERTBOX(owner, "Paznja", text, {"Ne", "Da"}, 12) == 2;
}

// An article sells at the rate of its tax group: a group the register does not know would
// sell at 0 %.
bool TaxGroupKnown(const Value& tarifa) {
    // The tax group is compared as a number; it is known when tarife has at least one row with
    // that code.
    auto q = Statement(kTaxGroup);
    q->SetNoIVar("Tarifa", Value(tarifa.Num()));
    return relata::PGGET(nullptr, Value(q)).Num().value() > 0;
}

}  // namespace

// Qry is made before the data set, because Ds is built over it. The three search variables start
// as "*", so the first read matches only rows that hold "*".
TArtikli::TArtikli(QWidget* owner, QPoint pos, QSize size, PresParams pp, bool visible)
    : platform::Dialog(owner, kDialogFlags), Qry(Statement(kList)) {
    SetDialogLook(this, "Sifarnik artikala", pos, size, std::move(pp));
    for (const char* name : {"Sifra", "Naziv", "Barkod"}) Qry->SetNoIVar(name, Value("*"));
    Ds = relata::TPgTable::New(nullptr, Value(Qry), "artikli");
    if (visible) show();
}

// All icons sit in one row at y 416, 24 by 24. The click's point and icon are ignored and only
// action runs.
TIcon* TArtikli::Icon(int x, int picture, const char* tip, std::function<void()> action) {
    auto* i = new TIcon(this, {x, 416}, {24, 24});
    i->Caption = picture;
    platform::SetToolTipText(i, tip);
    i->Activate = [action](QPoint, TIcon*) { action(); };
    i->Create();
    return i;
}

TArtikli* TArtikli::Create() {
    LblPretraga = new QLabel(QStringLiteral("Pretraga"), this);
    LblPretraga->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::SetBackground(LblPretraga, platform::CLR_WHITE);
    platform::SetForeground(LblPretraga, platform::CLR_DARKRED);
    platform::SetPosAndSize(LblPretraga, {8, 418}, {52, 20});

    EdtPretraga = new TEditString(this, {64, 418}, {204, 20});
    EdtPretraga->Length = 30;
    platform::SetBackground(EdtPretraga, platform::SYSCLR_ENTRYFIELD);
    platform::SetToolTipText(EdtPretraga, "Kriterijum pretrage artikala [sifra][naziv][barkod]");
    // Every focus loss searches: after an add, leaving the field brings the list back.
    EdtPretraga->Valid = [this](const Value&, QWidget*) { return Search(); };
    EdtPretraga->setFocusPolicy(Qt::StrongFocus);
    EdtPretraga->Create();

    IcoSearch = Icon(276, 143, "Pretraga", [this] { Search(); });
    IcoAdd = Icon(356, 140, "Dodaj artikal", [this] { ArtAdd(); });
    IcoUpd = Icon(396, 141, "Ispravi artikal", [this] { ArtUpd(); });
    IcoBcd = Icon(436, 144, "Barkodovi artikla", [this] { ArtBcd(); });
    IcoDel = Icon(476, 142, "Brisanje artikla", [this] { ArtDel(); });
    StatLine = new TBoxRaised(this, {8, 404}, {736, 4});

    Brw = new TDsBrowse(this, this, {8, 8}, {736, 392});
    Brw->DataSet = Ds;
    Brw->FntSize = 12;
    Brw->SizeCols = false;
    Brw->Footter = false;
    Brw->ColNames = Value::List({"stt", "sifra", "barkod", "naziv", "jm", "t", "cena"});
    // The pictures pair with ColNames by position: sifra 6 wide, barkod 13, naziv 30, cena
    // 999,999.99. No picture is given for stt.
    Brw->ColPictures = Value::List({Value(), 6, 13, 30, 3, "9", "999,999.99"});
    // Choosing a row opens the correction form for it.
    Brw->ItemSelected = [this](long) { ArtUpd(); };
    Brw->setFocusPolicy(Qt::StrongFocus);
    Brw->Create();
    Brw->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OnFormLoad();
    return this;
}

// The search text goes into code and barcode as it is, and into the name between % signs so it
// matches anywhere in the name. Example: "mle" becomes "%mle%", which ilike matches in "MLEKO".
// Blank text empties the code variable, which lets every article through (see kList).
bool TArtikli::Search() {
    const std::string text = rt::AllTrim(EdtPretraga->GetData());
    if (!text.empty()) {
        Qry->SetNoIVar("Sifra", Value(text));
        Qry->SetNoIVar("Barkod", Value(text));
        Qry->SetNoIVar("Naziv", Value("%" + text + "%"));
    } else {
        Qry->SetNoIVar("Sifra", Value(""));
        Qry->SetNoIVar("Barkod", Value("*"));
        Qry->SetNoIVar("Naziv", Value("*"));
    }
    Ds->ReFresh();
    return true;
}

TDlgEdt* TArtikli::Form(const char* title, const Value& sifra, const Value& naziv,
                        const Value& barkod, const Value& jm, const Value& tarifa,
                        const Value& cena, const Value& status) {
    auto* f = new TDlgEdt(this);
    f->Title = title;
    f->AddCtrl("Sifra", sifra, {}, "", "", "@N");
    f->AddCtrl("Naziv", naziv);
    f->AddCtrl("Barkod", barkod, {}, "", "", "@N");
    f->AddCtrl("Jm", jm);
    f->AddCtrl("Tarifa", tarifa, {}, "", "", "9");
    f->AddCtrl("Cena", cena);
    f->AddCtrl("Status", status);
    // Check runs on Ok before the form closes; a nonzero result names the row the focus goes back
    // to.
    f->Check = [this](const TType& values) { return Refusal(values); };
    f->Create();
    CenterOnScreen(f);
    return f;
}

int TArtikli::Refusal(const TType& form) {
    // A code that is not digits is refused, with its message, before anything is sent.
    if (!CodeTextOk(form.Get("Sifra").Text())) return 0;
    const Value tarifa = form.Get("Tarifa");
    if (!TaxGroupKnown(tarifa)) {
        rt::MsgBox("Poreska grupa " + rt::NTRIM(tarifa.Num()) + " ne postoji !", "Paznja");
        return kRowTarifa;
    }
    // A negative price is real (a bottle deposit taken back), but never by a slip.
    const rt::Number cena = form.Get("Cena").Num();
    // Any answer other than "Da", or this list being destroyed during the question, sends the
    // focus back to the price row.
    if (cena.value() < 0) {
        QPointer<TArtikli> self(this);
        const std::string text =
            "Negativna cena: " +
            rt::AllTrim(platform::TransformNumber(cena.value(), "999,999,999.99")) +
            " !;Upisati artikal ?";
        // Over the form, which is the modal window on top.
        QWidget* owner =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
        if (ALERTBOX(owner, "Paznja", text, {"Ne", "Da"}, 12) != 2 || !self) return kRowCena;
    }
    return 0;
}

void TArtikli::ArtAdd() {
    // The new article's tax group depends on the Kli_Obveznik setting in SysPos. The other
    // defaults are blank fields as wide as the form's columns, unit KOM, a price of 0 with two
    // decimals, and an active status.
    const bool obveznik = SysPos->Get("Kli_Obveznik").Bool();
    EditUntilSaved("Artikal:[UNOS]",
                   {Value(rt::Space(6)), Value(rt::Space(MaxLength())), Value(rt::Space(13)),
                    Value("KOM"), Value(obveznik ? 1 : 4), Value::Num(0, 2), Value(true)},
                   &TArtikli::Insert);
}

void TArtikli::EditUntilSaved(const char* title, std::array<Value, 7> values,
                              bool (TArtikli::*save)(const TType&)) {
    // These names follow the order of Form's parameters, so values[i], read back by kFields[i],
    // lands in the same field of the next form.
    static constexpr const char* kFields[] = {"Sifra",  "Naziv", "Barkod", "Jm",
                                              "Tarifa", "Cena",  "Status"};
    for (;;) {
        QPointer<TDlgEdt> f = Form(title, values[0], values[1], values[2], values[3], values[4],
                                   values[5], values[6]);
        const bool ok = f->ShowModal(1);
        // The form may be destroyed while it is modal; then nothing of it is read.
        if (!f) return;
        // The typed values are taken before the form is deleted, because they are needed again
        // below if the save is refused.
        const std::shared_ptr<TType> typed = f->Result;
        delete f.data();
        // A cancel ends the loop just as a successful save does; only a save that returns false
        // goes round again.
        if (!ok || (this->*save)(*typed)) return;
        // Refused: a new form holding what the cashier typed.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = typed->Get(kFields[i]);
    }
}

bool TArtikli::Insert(const TType& form) {
    const std::string typed = form.Get("Sifra").Text();
    if (!CodeTextOk(typed)) {
        rt::MsgBox(kCodeNotDigits, "Paznja");
        return false;
    }
    // One PgArtHighest is handed to both lookups: first the internal id (sifra), then the shown
    // code (orgsifra) made from what was typed.
    PgArtHighest highest;
    const ArtCodeResult id = ArtNewId(highest);
    if (Refused(id)) return false;
    const ArtCodeResult code = ArtCode(typed, highest);
    if (Refused(code)) return false;

    const Value names =
        Value::List({"sifra", "orgsifra", "naziv", "jm", "tarifa", "cena", "status"});
    const Value values =
        Value::List({Value(id.code), Value(code.code),
                     Value(SPACEREMOVE(form.Get("Naziv").Text(), MaxLength())), form.Get("Jm"),
                     form.Get("Tarifa"), form.Get("Cena"), form.Get("Status")});
    // A failed append writes nothing, so the barcode is never added to an article that does not
    // exist.
    if (!Ds->Append(names, values)) return false;

    const Value barkod = form.Get("Barkod");
    // A blank barcode field adds no barcode. Otherwise the barcode is written as active for the
    // new internal id, and a failure there does not undo the article.
    if (!rt::AllTrim(barkod.Text()).empty()) {
        auto q = Statement(kBcdAddActive);
        q->SetNoIVar("Barkod", barkod);
        q->SetNoIVar("Sifra", Value(id.code));
        relata::PGEXEC(nullptr, Value(q));
    }
    // The list is narrowed to the new code, so the cashier sees the article just written.
    Qry->SetNoIVar("Sifra", Value(code.code));
    Qry->SetNoIVar("Naziv", Value("*"));
    Qry->SetNoIVar("Barkod", Value("*"));
    Ds->ReFresh();
    return true;
}

void TArtikli::ArtUpd() {
    // An empty list has no row to correct.
    if (Ds->Empty()) return;
    const Value t = Ds->Get("t");
    // Each field is padded to its form width: naziv to MaxLength, barkod to 13. A tax group that
    // is not a number shows as 0.
    EditUntilSaved(
        "Artikal:[ISPR]",
        {Width(Ds->Get("sifra"), 6), Value(rt::PadR(Ds->Get("naziv").Text(), MaxLength())),
         Value(rt::PadR(Ds->Get("barkod").Text(), 13)), Width(Ds->Get("jm"), 3),
         t.IsNumber() ? t : Value(0), Ds->Get("cena"), Value(Ds->Get("stt").Bool())},
        &TArtikli::Correct);
}

bool TArtikli::Correct(const TType& form) {
    // The internal id and the old barcode are read from the current row before the update.
    const Value id = Ds->Get("id");
    const Value oldBarkod = Ds->Get("barkod");
    // A six-character code left as it was stays, digits or not (codes that came from the
    // master server may hold letters).
    const std::string typed = rt::AllTrim(form.Get("Sifra").Text());
    // Example: the row's code "A1B2C3", left unchanged, is kept without calling ArtCode. A typed
    // "12", or a changed six-character code, goes through ArtCode.
    const bool kept = rt::Len(typed) == 6 && typed == rt::AllTrim(Ds->Get("sifra").Text());
    PgArtHighest highest;
    const ArtCodeResult code = kept ? ArtCodeResult{typed, "", true} : ArtCode(typed, highest);
    if (Refused(code)) return false;

    const Value names = Value::List({"orgsifra", "naziv", "jm", "tarifa", "cena", "status"});
    const Value values =
        Value::List({Value(code.code), Value(SPACEREMOVE(form.Get("Naziv").Text(), MaxLength())),
                     form.Get("Jm"), form.Get("Tarifa"), form.Get("Cena"), form.Get("Status")});
    if (!Ds->Update(names, values)) return false;

    const Value newBarkod = form.Get("Barkod");
    // BarcodeStep picks the statement for the change from the old barcode to the new one; null
    // means no barcode statement is needed.
    const char* step = BarcodeStep(oldBarkod.Text(), newBarkod.Text());
    if (!step) return true;
    auto q = Statement(step);
    q->SetNoIVar("NewBarkod", newBarkod);
    q->SetNoIVar("OldBarkod", oldBarkod);
    q->SetNoIVar("Sifra", id);
    // The row is read again only when the statement ran, so the grid shows the new active barcode.
    if (relata::PGEXEC(nullptr, Value(q))) Ds->RefreshCurrent();
    return true;  // the article is saved; a failed barcode step has told the cashier
}

void TArtikli::ArtBcd() {
    if (Ds->Empty()) return;
    QPointer<TArtikli> self(this);
    // The barcode dialog gets the whole current row. The list is refreshed afterwards only if it
    // still exists, since the active barcode may have changed.
    QPointer<TArtBcd> d = new TArtBcd(this);
    d->InpParam->SetData(Ds->GetData());
    d->Create();
    CenterOnScreen(d);
    d->ShowModal(d->Edt);
    delete d.data();
    if (self) Ds->RefreshCurrent();
}

void TArtikli::ArtDel() {
    if (Ds->Empty()) return;
    QPointer<TArtikli> self(this);
    // The list may be destroyed while the question is open; then nothing is deleted.
    if (!AskDelete(this, "Obrisati artikal ?") || !self) return;
    DeleteCurrent();
}

bool TArtikli::DeleteCurrent() {
    // The article and its barcodes go together or not at all.
    if (!relata::PGEXEC(nullptr, "begin;")) return false;
    auto q = Statement(kDeleteBarcodes);
    q->SetNoIVar("Sifra", Ds->Get("id"));
    // The barcodes go first, by the article's internal id. If either step fails, the whole
    // transaction is rolled back.
    if (!relata::PGEXEC(nullptr, Value(q)) || !Ds->Delete()) {
        relata::PGEXEC(nullptr, "rollback;", false);
        return false;
    }
    if (relata::PGEXEC(nullptr, "commit;")) return true;
    Ds->ReFresh();  // the commit undid the delete: show the article again
    return false;
}

void OpenArtikli(QWidget* owner) {
    // The dialog is deleted after its modal loop only while it still exists; otherwise the
    // QPointer is null.
    QPointer<TArtikli> dlg = new TArtikli(owner);
    dlg->Create();
    CenterOnScreen(dlg);
    dlg->ShowModal(dlg->Brw);
    delete dlg.data();
}

}  // namespace vido
