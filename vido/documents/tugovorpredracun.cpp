/*
 * Looks up one master document by its number and shows it read-only. Create lays out the controls
 * and fills the kind list. Preuzmi builds the id, reads the header, then re-runs the shared lines
 * statement through LoadLines. Ok, Partner and DokId change only there and in Forget. Potvrdi ends
 * the dialog only while Ok holds. RunUgovorPredracun sets Conn before Create, because Create binds
 * Ds to it, and calls back before Destroy, because Destroy empties Ds. A QPointer is checked after
 * each call during which the dialog may be deleted.
 */
#include "vido/documents/tugovorpredracun.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cmath>
#include <cstdint>

#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/controls/tboxraised.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditstring.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/documents/buyerparts.h"
#include "vido/documents/takeoverarticles.h"

namespace vido {

namespace {

// $KLIJENT and $DOKID come from SetNoIVar. The outer joins keep a line whose warehouse or article
// is missing; its article columns are then null. iznos is rounded per row, while the footer total
// is computed separately by LinesFooterTotal.
constexpr const char* kLines =
    "select r.dokstav as rbroj, a.sifra as id, a.orgsifra as sifra, a.naziv::char(30) as naziv, "
    "r.tarifa, r.stopa, r.izlaz as kol, round(r.osnovica+r.porez,2) as cena, "
    "round(r.izlaz*(r.osnovica+r.porez),2) as iznos\r\n"
    "from (select * from vpromet where kid=$KLIJENT and dokid=$DOKID) r\r\n"
    "left outer join magacini m on m.klijent=r.kid and m.sifra=r.magacin\r\n"
    "left outer join artikli  a on a.maska=m.maska and a.sifra=r.sifra\r\n"
    "order by rbroj;\r\n";

// The outer join keeps a header whose partner is absent; p.sifra is then null, which Preuzmi turns
// into an empty Partner.
constexpr const char* kHeader =
    "select d.rac_broj, d.rac_datum, d.rac_valuta, p.sifra, p.naziv\r\n"
    "from (select * from dokument where kid=$KLIJENT and dokid=$DOKID) d\r\n"
    "left outer join partneri p on p.sifra=d.sifra;\r\n";

constexpr const char* kIznosPicture = "999,999.99";

// A date column as "dd.mm.yyyy"; blank for none.
QString DateText(const rt::Value& v) {
    // A non-date value, such as a null column, also gives blank.
    if (!v.IsDate() || v.AsDate().IsEmpty()) return {};
    return QString::fromStdString(v.AsDate().ToString());
}

QLabel* Caption(QWidget* parent, const char* text, QPoint pos, QSize size) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::SetPosAndSize(l, pos, size);
    return l;
}

QLineEdit* ReadOnly(QWidget* parent, QPoint pos, QSize size) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    // StrongFocus keeps the read-only field in the tab order.
    e->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(e, pos, size);
    return e;
}

}  // namespace

std::string TakeOverDokId(const std::string& shop, const std::string& kind,
                          const std::string& number) {
    // Example: shop "01", kind "230 - Predracun", number " 42 " gives "01" + "230" + "000042" =
    // "01230000042".
    return shop + rt::Left(kind, 3) + rt::PadL(rt::AllTrim(number), 6, U'0');
}

rt::Money LinesFooterTotal(relata::DataSet& ds) {
    // Quantities carry three decimals and prices two: the sum is exact in 1/100000.
    const long kol = ds.ColPos("kol"), cena = ds.ColPos("cena");
    std::int64_t sum = 0;
    // A missing column (ColPos not above 0) skips the loop, so the total is 0. Rows are counted
    // from 1.
    for (long r = 1; kol > 0 && cena > 0 && r <= ds.RowCount(); ++r)
        sum += std::llround(ds.Cell(r, kol).Double() * 1000) *
               rt::Money::FromValue(ds.Cell(r, cena)).Para();
    // Integer division truncates toward zero, so half is added away from zero. Example: kol 1.5
    // and cena 3.33 give 1500 × 333 = 499500; adding 500 and dividing by 1000 gives 500 para,
    // 5.00. The negative of that gives -500.
    const std::int64_t half = sum < 0 ? -500 : 500;
    return rt::Money::FromPara((sum + half) / 1000);
}

TUgovorPredracun::TUgovorPredracun(QWidget* owner, QSize size, PresParams pp)
    : platform::Dialog(owner, kDialogFlags), Qry(TQuery::New()) {
    SetDialogLook(this, "Preuzimanje dokumenta", size, std::move(pp));
    Qry->Query = kLines;
    Qry->SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    Qry->SetNoIVar("DokId", rt::Value("*"));
    Ds = relata::TPgTable::New(nullptr, rt::Value(Qry));
}

TUgovorPredracun* TUgovorPredracun::Create() {
    const int w = width(), h = height();
    // at takes the gap from the window's bottom edge to the control's bottom edge. So at(8, 8, 22)
    // gives y = h - 30, and the Ok row, at(…, h - 32, 24), lands at y = 8.
    auto at = [h](int x, int top, int height) { return QPoint(x, h - top - height); };
    Lst = new QComboBox(this);
    Lst->setEditable(false);
    Lst->setFocusPolicy(Qt::StrongFocus);
    platform::SetPosAndSize(Lst, at(8, 8, 22), {120, 22});
    LblBroj = Caption(this, "Broj ", at(140, 8, 22), {36, 22});
    platform::SetCompoundFont(LblBroj, "8.MS Sans Serif Bold");
    EdtBroj = new TEditString(this, at(176, 8, 22), {64, 22});
    EdtBroj->Length = 6;
    EdtBroj->Picture = "@N";
    EdtBroj->Create();
    BtnPozovi = PushButton(this, "Preuzmi", "8.MS Sans Serif Bold", at(w - 92, 7, 24));
    connect(BtnPozovi, &QPushButton::clicked, this, [this] { Preuzmi(); });
    StatLine1 = new TBoxRaised(this, at(4, 38, 4), {w - 8, 4});

    LblKupac = Caption(this, "Kupac", at(8, 48, 20), {44, 20});
    LblRacun = Caption(this, "Racun", at(8, 72, 20), {44, 20});
    LblDatum = Caption(this, "Datum", at(w - 136, 48, 20), {44, 20});
    LblValuta = Caption(this, "Valuta", at(w - 136, 72, 20), {44, 20});
    InfKupac = ReadOnly(this, at(52, 48, 20), {144, 20});
    InfRacun = ReadOnly(this, at(52, 72, 20), {144, 20});
    InfDatum = ReadOnly(this, at(w - 88, 48, 20), {80, 20});
    InfValuta = ReadOnly(this, at(w - 88, 72, 20), {80, 20});
    StatLine2 = new TBoxRaised(this, at(4, 100, 4), {w - 8, 4});

    // Without a connection no statement goes anywhere (a null one would mean oPg).
    if (Conn) Ds->Create(Conn);
    Brw = new TDsBrowse(this, this, at(8, 110, h - 158), {w - 16, h - 158});
    Brw->DataSet = Ds;
    Brw->FntSize = 8;
    Brw->ColNames = rt::Value::List({"rbroj", "sifra", "naziv", "kol", "cena", "iznos"});
    Brw->ColPictures = rt::Value::List({"999", 6, 30, "999.999", kIznosPicture, kIznosPicture});
    Brw->setFocusPolicy(Qt::StrongFocus);
    Brw->Create();
    StatLine3 = new TBoxRaised(this, at(4, h - 42, 4), {w - 8, 4});
    BtnOk = PushButton(this, "Ok", "8.MS Sans Serif Bold", at(w - 180, h - 32, 24));
    BtnCancel = PushButton(this, "Odustani", "8.MS Sans Serif", at(w - 92, h - 32, 24));
    connect(BtnOk, &QPushButton::clicked, this, [this] { Potvrdi(); });
    connect(BtnCancel, &QPushButton::clicked, this,
            [this] { SetModalResult(platform::MRESULT_CANCEL); });
    OnFormLoad();
    return this;
}

void TUgovorPredracun::Destroy() {
    // Ds is a member, so it is copied out before delete this and emptied through the copy.
    std::shared_ptr<relata::TPgTable> ds = Ds;
    delete this;
    if (ds) ds->Destroy();
}

void TUgovorPredracun::OnFormLoad() {
    Lst->addItem("230 - Predracun");
    Lst->addItem("235 - Ugovor");
    Lst->setCurrentIndex(0);
}

void TUgovorPredracun::Preuzmi() {
    const std::string id = TakeOverDokId(SysPos->Get("Obj_Sifra").Text(),
                                         Lst->currentText().toStdString(), EdtBroj->GetData());
    TQuery q;
    q.Query = kHeader;
    q.SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    q.SetNoIVar("DokId", rt::Value(id));
    QPointer<TUgovorPredracun> self(this);
    // PGUSE runs only with a connection; without one, res stays null and the lookup counts as not
    // found.
    std::shared_ptr<relata::TResult> res = Conn ? relata::PGUSE(Conn, q.Result()) : nullptr;
    if (!self) return;
    // No result at all (a lost link) counts as not found, as does a lines statement that
    // fails: a document is reported found only with its lines loaded.
    const bool found = res && res->Exist() && LoadLines(id);
    if (found && self) {
        res->GoTop();
        ShowHeader(res->Get("naziv"), res->Get("rac_broj"), res->Get("rac_datum"),
                   res->Get("rac_valuta"));
        Ok = true;
        Partner = rt::AllTrim(res->Get("sifra").Text());
        DokId = id;
    }
    relata::PGCLOSE(res);
    if (found || !self) return;
    // Forget clears Ok, so an earlier document that was found can no longer be confirmed after a
    // failed lookup.
    rt::MsgBox("Nevalidan broj trazenog dokumenta !", "Paznja");
    if (self) Forget();
}

bool TUgovorPredracun::LoadLines(const std::string& dokId) {
    // Qry is the statement Ds was built over, so changing DokId and calling ReFresh re-runs the
    // lines for the new document.
    Qry->SetNoIVar("DokId", rt::Value(dokId));
    Ds->ReFresh();
    if (Conn->LastFailure().kind != relata::PgFailure::Kind::None) return false;
    Ds->GoTop();
    Brw->RefreshAll();
    // The "F" footer caption of the iznos column gets the exact total, not a sum of the rounded
    // iznos cells.
    Brw->SetCaption("F", "iznos", LinesFooterTotal(*Ds).ToNumber());
    return true;
}

void TUgovorPredracun::ShowHeader(const rt::Value& naziv, const rt::Value& racun,
                                  const rt::Value& datum, const rt::Value& valuta) {
    InfKupac->setText(QString::fromStdString(rt::RTrim(naziv.Text())));
    InfRacun->setText(QString::fromStdString(rt::RTrim(racun.Text())));
    InfDatum->setText(DateText(datum));
    InfValuta->setText(DateText(valuta));
}

void TUgovorPredracun::Forget() {
    Ok = false;
    Partner.clear();
    DokId.clear();
}

void TUgovorPredracun::Potvrdi() {
    if (!Ok) return;
    // A line without an article the register sells could not be fiscalised.
    QPointer<TUgovorPredracun> self(this);
    // TakeOverArticlesKnown checks the loaded lines. self is checked again because the dialog may
    // be gone when it returns.
    if (!TakeOverArticlesKnown(*Ds) || !self) return;
    SetModalResult(platform::MRESULT_OK);
}

int RunUgovorPredracun(QWidget* owner, const std::shared_ptr<relata::TRelata>& conn,
                       const std::function<void(const std::string&, const std::string&,
                                                relata::DataSet&)>& confirmed) {
    QPointer<TUgovorPredracun> dlg = new TUgovorPredracun(owner);
    dlg->Conn = conn;
    dlg->Create();
    platform::CenterControl(dlg);
    const int result = dlg->ShowModal(dlg->EdtBroj);
    // A deleted dialog is reported as cancelled, and `confirmed` is not called.
    if (!dlg) return platform::MRESULT_CANCEL;
    if (result == platform::MRESULT_OK && confirmed) confirmed(dlg->Partner, dlg->DokId, *dlg->Ds);
    if (dlg) dlg->Destroy();
    return result;
}

}  // namespace vido
