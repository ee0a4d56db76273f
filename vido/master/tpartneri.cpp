/*
 * Runs the partner register dialog. A search field and icon set the query variables Sifra and
 * Naziv and refresh the table data set shown in the grid. Three icons and a grid selection add,
 * correct or delete partners. Add and correct share one seven-field form built from kFields, which
 * keeps the form's controls, the value arrays and the written columns in one order. A new partner
 * takes the code from NextPartnerCode, after which the list narrows to that code. OpenPartneri
 * constructs, creates, centers, runs modal, deletes, and returns the modal result.
 */
#include "vido/master/tpartneri.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <optional>

#include "platform/gui/app.h"
#include "platform/gui/geometry.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/tdlgedt.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/controls/ticon.h"
#include "vido/data/tquery.h"
#include "vido/documents/buyerparts.h"
#include "vido/master/partnercode.h"

namespace vido {

namespace {

// A row passes when $SIFRA equals its code or PIB, or when $NAZIV matches its name
// case-insensitively. An empty parameter turns its side true, so an empty Sifra lists every
// partner. "*" is not empty, so with both set to "*" a row passes only where those columns equal
// or match "*" itself.
const char* const kList =
    "select sifra, pib, naziv, vlasnik, adresa, mesto, mb, tel, oid\r\n"
    "from partneri\r\n"
    "where (case when $SIFRA<>'' then sifra=$SIFRA or pib=$SIFRA else true end or case when "
    "$NAZIV<>'' then naziv ilike $NAZIV else true end) #OID\r\n"
    "order by naziv;\r\n";
// Only well-formed codes count: a code from elsewhere cannot make the next one repeat.
const char* const kHighestCode =
    "select coalesce(max(sifra), '') from partneri where sifra ~ '^[0-9]{5}$';";

// The edit form's fields: label, column, width, picture.
struct FieldDef {
    const char* label;
    const char* column;
    long width;
    const char* picture;
};
// Position in this table pairs each form label with its column, width and picture. Append and
// Update pair each value with its column by that same position.
constexpr FieldDef kFields[7] = {{"Pib", "pib", 13, "@N"},       {"Naziv", "naziv", 60, ""},
                                 {"Vlasnik", "vlasnik", 30, ""}, {"Adresa", "adresa", 40, ""},
                                 {"Mesto", "mesto", 40, ""},     {"Mb", "mb", 10, "@N"},
                                 {"Telefon", "tel", 20, ""}};

// With withCode the code comes first, matching the row ParAdd builds: the code, then the seven
// values.
rt::Value Columns(bool withCode) {
    rt::Value names = rt::Value::NewArray();
    if (withCode) names.Push("sifra");
    for (const FieldDef& f : kFields) names.Push(f.column);
    return names;
}

}  // namespace

TPartneri::TPartneri(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), Qry(TQuery::New()) {
    SetDialogLook(this, "Sifarnik partnera", size, std::move(pp));
    Qry->Query = kList;
    Qry->SetNoIVar("Sifra", rt::Value("*"));
    Qry->SetNoIVar("Naziv", rt::Value("*"));
    Ds = relata::TPgTable::New(nullptr, rt::Value(Qry), "partneri");
}

TPartneri* TPartneri::Create() {
    // The search row sits 30 pixels above the dialog's foot. The grid, 8 from the top and top-26
    // high, ends at top-18, just above the raised line at top-10.
    const int top = height() - 30;
    LblPretraga = new QLabel("Pretraga", this);
    LblPretraga->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::SetPosAndSize(LblPretraga, {8, top}, {56, 22});
    EdtPretraga = new TEditString(this, {64, top}, {220, 22});
    EdtPretraga->Length = 30;
    EdtPretraga->Create();
    platform::SetToolTipText(EdtPretraga, "Kriterijum pretrage partnera [sifra][naziv][pib]");
    // Every focus loss searches: after an add, leaving the field brings the list back.
    EdtPretraga->Valid = [this](const rt::Value&, QWidget*) { return Search(); };
    IcoSearch = ToolIcon(this, 143, {288, top - 1}, "Pretraga");
    IcoSearch->Activate = [this](QPoint, TIcon*) { Search(); };
    IcoAdd = ToolIcon(this, 140, {340, top - 1}, "Dodaj partnera");
    IcoAdd->Activate = [this](QPoint, TIcon*) { ParAdd(); };
    IcoUpd = ToolIcon(this, 141, {368, top - 1}, "Ispravi partnera");
    IcoUpd->Activate = [this](QPoint, TIcon*) { ParUpd(); };
    IcoDel = ToolIcon(this, 142, {396, top - 1}, "Brisanje partnera");
    IcoDel->Activate = [this](QPoint, TIcon*) { ParDel(); };
    StatLine = new TBoxRaised(this, {8, top - 10}, {616, 4});

    Brw = new TDsBrowse(this, this, {8, 8}, {616, top - 26});
    Brw->DataSet = Ds;
    Brw->FntSize = 12;
    Brw->SizeCols = false;
    Brw->Footter = false;
    Brw->ColNames = rt::Value::List({"sifra", "pib", "naziv", "mesto", "tel"});
    Brw->ColPictures = rt::Value::List({5, 13, 60, 40, 20});
    Brw->setFocusPolicy(Qt::StrongFocus);
    // Choosing a row in the grid opens its correction form, the same as the correct icon.
    Brw->ItemSelected = [this](long) { ParUpd(); };
    Brw->Create();
    OnFormLoad();
    return this;
}

bool TPartneri::Search() {
    // Example: " Mar " trims to "Mar", so Sifra becomes "Mar" and Naziv "%Mar%". A blank field
    // sets Sifra to empty, which lists every partner, and Naziv back to "*".
    const std::string text = rt::AllTrim(EdtPretraga->GetData());
    Qry->SetNoIVar("Sifra", rt::Value(text));
    Qry->SetNoIVar("Naziv", rt::Value(text.empty() ? std::string("*") : "%" + text + "%"));
    Ds->ReFresh();
    // This always returns true, so a focus loss is never refused.
    return true;
}

TDlgEdt* TPartneri::Form(const char* title, const std::string (&values)[7]) {
    auto* form = new TDlgEdt(this);
    form->Title = title;
    for (int i = 0; i < 7; ++i)
        form->AddCtrl(kFields[i].label, rt::Value(values[i]), {}, "", "", kFields[i].picture);
    form->Create();
    platform::CenterControl(form);
    return form;
}

bool TPartneri::RunForm(TDlgEdt* form, std::string (&values)[7]) {
    QPointer<TDlgEdt> guard(form);
    const bool ok = form->ShowModal(1);
    // If the form was destroyed while modal, there is nothing to read or delete, and values stays
    // as it was.
    if (!guard) return false;
    if (ok)
        for (int i = 0; i < 7; ++i) values[i] = form->Result->Get(kFields[i].label).Text();
    delete form;
    return ok;
}

void TPartneri::ParAdd() {
    std::string values[7];
    // New fields start as spaces of the field's width, for example 13 for Pib.
    for (int i = 0; i < 7; ++i) values[i] = rt::Space(kFields[i].width);
    QPointer<TPartneri> self(this);
    // self is checked after the form closes because the list may have been destroyed while the
    // form was up.
    if (!RunForm(Form("Partneri:[UNOS]", values), values) || !self) return;

    // The highest five-digit code is read only after the form is confirmed, and an empty string
    // stands for no such code. A nullopt from NextPartnerCode ends the add with a message.
    const std::optional<std::string> code =
        NextPartnerCode(relata::PGGET(nullptr, kHighestCode).Text());
    if (!code) {
        rt::MsgBox("Nema slobodne sifre partnera.", "Paznja");
        return;
    }
    rt::Value row = rt::Value::List({*code});
    for (const std::string& v : values) row.Push(v);
    // If the append fails, the search variables and the list are left as they were.
    if (!Ds->Append(Columns(true), row)) return;
    // The list now narrows to the new code, so the row just added is the one shown.
    Qry->SetNoIVar("Sifra", rt::Value(*code));
    Qry->SetNoIVar("Naziv", rt::Value("*"));
    Ds->ReFresh();
}

void TPartneri::ParUpd() {
    if (Ds->Empty()) return;
    std::string values[7];
    for (int i = 0; i < 7; ++i) {
        // A value read as NULL still gets its column's room.
        const std::string v = Ds->Get(kFields[i].column).Text();
        // Example: an 8-character Pib is padded to 13. A 70-character Naziv keeps all 70, because
        // the larger of width and length wins.
        values[i] = rt::PadR(v, std::max<long>(kFields[i].width, long(rt::Len(v))));
    }
    QPointer<TPartneri> self(this);
    if (!RunForm(Form("Partneri:[ISPR]", values), values) || !self) return;
    rt::Value row = rt::Value::NewArray();
    for (const std::string& v : values) row.Push(v);
    // Update writes the seven columns without the code, which a correction here never changes.
    Ds->Update(Columns(false), row);
}

void TPartneri::ParDel() {
    if (Ds->Empty()) return;
    QPointer<TPartneri> self(this);
    // An answer of 2 is "Da", and self guards against the dialog having gone while the alert was
    // open.
    if (ALERTBOX(this, "Paznja", "Obrisati partnera ?", {"Ne", "Da"}, 12) != 2 || !self) return;
    Ds->Delete();
}

int OpenPartneri(QWidget* owner) {
    QPointer<TPartneri> dlg = new TPartneri(owner);
    dlg->Create();
    platform::CenterControl(dlg);
    // The modal result is read before the dialog is deleted. The QPointer makes the delete
    // harmless if the dialog is already gone.
    const int result = dlg->ShowModal(dlg->Brw);
    delete dlg.data();
    return result;
}

}  // namespace vido
