/*
 * A discount dialog over the lines of receipt DokId. The constructor binds a lines query to Ds;
 * DokId must be set before Create, which rebinds it, builds the browse, totals and buttons, and
 * loads the lines. Each button reads the percentage through Percentage and, for a single line,
 * resolves that line's article through CurrentArticle. It then builds an update with Statement and
 * runs it through Apply, which refreshes Ds, recomputes the totals with Rekalk and restores the
 * row. While a line is discounted, pop_cena holds its undiscounted price and cena the charged one;
 * pop_cena is 0 when there is no discount.
 */
#include "vido/sale/tpopust.h"

#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/geometry.h"
#include "platform/gui/picture.h"
#include "relata/pgquery.h"
#include "runtime/ui.h"
#include "vido/controls/tdsbrowse.h"
#include "vido/controls/teditnumber.h"
#include "vido/controls/textfit.h"
#include "vido/data/sysrecords.h"

namespace vido {

namespace {

// Example: pop_cena 9.99, cena 8.99. The raw ratio is 10.010…, but d=0 already gives 10, and
// round(9.99*0.90,2)=8.99 matches, so 10 is shown. When no d from 0 to 3 reproduces the price,
// coalesce falls back to the raw ratio. The cena column is the undiscounted price; popcena is the
// charged one.
constexpr const char* kLinesSql =
    "select s.dokstav as rbroj, a.sifra as id, a.orgsifra as sifra, a.naziv, a.jm, s.tarifa, "
    "s.stopa, s.kol, case when s.pop_cena>0 then s.pop_cena else s.cena end as cena, case when "
    "s.pop_cena>0 then coalesce(g.popprc, (s.pop_cena-s.cena)*100/s.pop_cena) else 0 end as "
    "popprc, s.cena as popcena\r\n"
    "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID) s\r\n"
    // The percentage as typed: the one of fewest decimals (the field takes three) that gives
    // the line's price, not the ratio of the rounded prices (9.9999 for a typed 10); 100 %
    // first where the price is the 1.00 a full discount leaves.
    "left join lateral (select p.popprc from (select d, round((s.pop_cena-s.cena)*100/"
    "nullif(s.pop_cena,0), d) as popprc from generate_series(0,3) d\r\n"
    "union all select -1, 100 where s.cena=1.00 and s.pop_cena>1.00) p\r\n"
    "where s.pop_cena>0 and case when p.popprc=100 then 1.00 else "
    "round(s.pop_cena*(100-p.popprc)/100,2) end=s.cena order by p.d limit 1) g on true\r\n"
    "left outer join artikli a on a.sifra=s.sifra\r\n"
    "order by dokstav;\r\n";

// The article of line DOKSTAV. A discount set through it reaches every line of that article on the
// receipt, not only the selected one.
constexpr const char* kArticleSql =
    "select sifra, count(*) as bs\r\n"
    "from vido_stav\r\n"
    "where kid=$KLIJENT and dokid=$DOKID and sifra=(select sifra from vido_stav where "
    "kid=$KLIJENT and dokid=$DOKID and dokstav=$DOKSTAV)\r\n"
    "group by sifra;\r\n";

// The first statement saves the price only where none is saved yet, so a new percentage always
// works from the undiscounted price. Example: cena 200.00 with 10 % gives pop_cena 200.00 and cena
// 180.00; then 20 % gives 160.00, not 144.00. At 100 % the price becomes 1.00 and the amount
// becomes kol × 1.00.
constexpr const char* kApplyArticleSql =
    "update vido_stav\r\n"
    "set pop_cena=cena\r\n"
    "where kid=$KLIJENT and dokid=$DOKID and sifra=$SIFRA and pop_cena=0;\r\n"
    "\r\n"
    "update vido_stav\r\n"
    "set cena  = case when $POPUST=100 then round(1,2)   else round(pop_cena*(100-$POPUST)/100,2) "
    "end,\r\n"
    "iznos = case when $POPUST=100 then round(kol,2) else "
    "round(kol*round(pop_cena*(100-$POPUST)/100,2),2) end\r\n"
    "where kid=$KLIJENT and dokid=$DOKID and sifra=$SIFRA;\r\n";

// The same two steps as kApplyArticleSql, over every line of the receipt.
constexpr const char* kApplyAllSql =
    "update vido_stav\r\n"
    "set pop_cena=cena\r\n"
    "where kid=$KLIJENT and dokid=$DOKID and pop_cena=0;\r\n"
    "\r\n"
    "update vido_stav\r\n"
    "set cena  = case when $POPUST=100 then round(1,2)   else round(pop_cena*(100-$POPUST)/100,2) "
    "end,\r\n"
    "iznos = case when $POPUST=100 then round(kol,2) else "
    "round(kol*round(pop_cena*(100-$POPUST)/100,2),2) end\r\n"
    "where kid=$KLIJENT and dokid=$DOKID;\r\n";

// Restores the saved price and clears it. Lines without a discount keep their price, and their
// amount is recomputed from it.
constexpr const char* kWithdrawArticleSql =
    "update vido_stav\r\n"
    "set cena=case when pop_cena>0 then pop_cena else cena end,\r\n"
    "pop_cena=0,\r\n"
    "iznos=round(kol*case when pop_cena>0 then pop_cena else cena end,2)\r\n"
    "where kid=$KLIJENT and dokid=$DOKID and sifra=$SIFRA;\r\n";

constexpr const char* kWithdrawAllSql =
    "update vido_stav\r\n"
    "set cena=case when pop_cena>0 then pop_cena else cena end,\r\n"
    "pop_cena=0,\r\n"
    "iznos=round(kol*case when pop_cena>0 then pop_cena else cena end,2)\r\n"
    "where kid=$KLIJENT and dokid=$DOKID;\r\n";

constexpr const char* kTotalPicture = "9,999,999.99";
constexpr const char* kBoldFont = "8.MS Sans Serif Bold";
constexpr long kBlue = 1, kRed = 2, kPink = 3;

QLabel* Caption(QWidget* parent, const char* text, QPoint pos, QSize size, Qt::Alignment align) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    platform::SetPosAndSize(l, pos, size);
    platform::SetCompoundFont(l, kBoldFont);
    FitFont(l, l->text());
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// The font is fitted to the widest negative total, because the discount total is shown as charged
// minus undiscounted and so is negative whenever a discount is on.
QLabel* Total(QWidget* parent, QPoint pos, long colour) {
    auto* l = new QLabel("0.00", parent);
    platform::SetPosAndSize(l, pos, {148, 24});
    platform::SetCompoundFont(l, "16.Arial Black");
    FitFont(l, QStringLiteral("-") +
                   QString::fromStdString(kTotalPicture));  // the largest total, negative
    platform::SetForeground(l, colour);
    platform::SetBackground(l, 0);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// quantity (thousandths) × price (para) summed exactly, in hundred-thousandths of a dinar;
// the totals are not rounded per line.
struct ExactSum {
    // Quantity in thousandths times price in para. Example: kol 1.5 and cena 12.34 give 1,500 ×
    // 1,234 = 1,851,000 units, which is 1,851 para, or 18.51.
    __int128 units = 0;
    void Add(const rt::Value& kol, const rt::Value& cena) {
        // llround absorbs binary error: 0.335 × 1000 evaluates just under 335 but counts as 335.
        units += __int128(std::llround(kol.Double() * 1000.0)) * rt::Money::FromValue(cena).Para();
    }
    rt::Money Money() const {
        // Rounds the magnitude to the nearest para, halves away from zero, then restores the sign.
        // Example: 33,835 units give 34 para, and -33,835 give -34.
        __int128 mag = units < 0 ? -units : units;
        long long para = (long long)((mag + 500) / 1000);
        return rt::Money::FromPara(units < 0 ? -para : para);
    }
};

}  // namespace

// DokId is bound here and bound again in OnFormLoad. Without a SysPos, the client code bound is an
// empty value.
TPopust::TPopust(QWidget* owner) : platform::Dialog(owner) {
    setWindowTitle("Popust na racun");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(720, 420);
    platform::SetCompoundFont(this, "8.Arial");
    Qry->Query = kLinesSql;
    Qry->SetNoIVar("KLIJENT", SysPos ? SysPos->Get("Kli_Sifra") : rt::Value(""));
    Qry->SetNoIVar("DOKID", DokId);
    // Ds reruns Qry on every ReFresh, so binding DOKID on Qry is enough to switch the lines shown.
    Ds = relata::TPgTable::New(nullptr, rt::Value(std::static_pointer_cast<rt::Object>(Qry)));
}

TPopust* TPopust::Create() {
    Brw = new TDsBrowse(this, this, {4, 88}, {708, 292});
    Brw->ColorSchema = "RED";
    Brw->FntSize = 10;
    Brw->SizeCols = false;
    Brw->Footter = false;
    Brw->DataSet = Ds;
    Brw->ColNames =
        rt::Value::List({"rbroj", "sifra", "naziv", "kol", "cena", "popprc", "popcena"});
    Brw->ColPictures =
        rt::Value::List({"99999", 6, 30, "999,999.999", "999,999.99", "999.999", "999,999.99"});
    Brw->Create();
    LblUkupno = Caption(this, "Ukupno", {500, 60}, {60, 24}, Qt::AlignRight);
    InfUkupno = Total(this, {564, 60}, kBlue);
    LblPopust = Caption(this, "Popust", {500, 32}, {60, 24}, Qt::AlignRight);
    InfPopust = Total(this, {564, 32}, kPink);
    LblZaUplatu = Caption(this, "Za uplatu", {500, 4}, {60, 24}, Qt::AlignRight);
    InfZaUplatu = Total(this, {564, 4}, kRed);
    LblPop = Caption(this, "Popust", {4, 56}, {48, 20}, Qt::AlignLeft);
    EdtPop = new TEditNumber(this, {56, 56}, {44, 20});
    EdtPop->Picture = "999.999";
    EdtPop->Create();
    // Fitted to a space and the widest percentage, so that it shows whole in 44 pixels.
    FitFont(EdtPop, QStringLiteral(" 999.999"));  // a percentage shown whole in 44 pixels
    LblPopPrc = Caption(this, "%", {104, 56}, {12, 20}, Qt::AlignHCenter);
    // Each button calls its action through a member pointer. Its auto-default is turned off so
    // that it does not act as the dialog's default button.
    auto button = [this](const char* text, QPoint pos, void (TPopust::*action)()) {
        auto* b = new QPushButton(text, this);
        platform::SetPosAndSize(b, pos, {120, 24});
        platform::SetCompoundFont(b, kBoldFont);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    BtnNaStavku = button("Primeni na stavku", {120, 52}, &TPopust::NaStav);
    BtnNaSve = button("Primeni na sve", {248, 52}, &TPopust::NaSve);
    BtnUkiniNaStavku = button("Ukini na stavku", {120, 12}, &TPopust::UkiniStav);
    BtnUkiniNaSve = button("Ukini na sve", {248, 12}, &TPopust::UkiniSve);
    OnFormLoad();
    return this;
}

// Rebinds DOKID because DokId may have been set after construction.
void TPopust::OnFormLoad() {
    Qry->SetNoIVar("DOKID", DokId);
    Ds->ReFresh();
    Rekalk();
}

// Every action statement is scoped to the same client and receipt as the lines query.
TQuery TPopust::Statement(const char* text) const {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KLIJENT", SysPos ? SysPos->Get("Kli_Sifra") : rt::Value(""));
    q.SetNoIVar("DOKID", DokId);
    return q;
}

// Accepts 0 to 100, both inclusive. Any other value resets the field to 0, warns, and stops the
// action.
bool TPopust::Percentage(rt::Value& percent) {
    rt::Number p = EdtPop->GetData();
    if (p.value() >= 0 && p.value() <= 100) {
        percent = rt::Value(p);
        return true;
    }
    EdtPop->SetData(0);
    rt::MsgBox("Popust mora biti u opsegu (0 <= POPUST <= 100)", "Upozorenje");
    return false;
}

// An empty result means no line is selected or the query found no row, and both callers then do
// nothing.
std::string TPopust::CurrentArticle() {
    TQuery q = Statement(kArticleSql);
    q.SetNoIVar("DOKSTAV", Ds->Get("rbroj"));
    auto res = relata::PGUSE(nullptr, q.Result());
    std::string sifra;
    if (res && res->Exist()) sifra = res->FieldGet("sifra").ToText();
    relata::PGCLOSE(res);
    return sifra;
}

// Records the row before the refresh moves it. A failed statement leaves the lines and the totals
// as they were. UkiniSve passes keepRow false, so its browse position stays wherever the refresh
// left it.
void TPopust::Apply(const std::string& sql, bool keepRow) {
    long row = Ds->RecNo();
    if (!relata::PGEXEC(nullptr, sql)) return;
    Ds->ReFresh();
    Rekalk();
    if (!keepRow) return;
    Ds->GoTo(row);
    Brw->RefreshAll();
}

void TPopust::NaStav() {
    rt::Value percent;
    if (!Percentage(percent)) return;
    std::string sifra = CurrentArticle();
    if (sifra.empty()) return;  // no line, or the lookup got no answer: nothing to change
    TQuery q = Statement(kApplyArticleSql);
    q.SetNoIVar("SIFRA", sifra);
    q.SetNoIVar("POPUST", percent);
    Apply(q.Result(), true);
}

void TPopust::NaSve() {
    rt::Value percent;
    if (!Percentage(percent)) return;
    TQuery q = Statement(kApplyAllSql);
    q.SetNoIVar("POPUST", percent);
    Apply(q.Result(), true);
}

void TPopust::UkiniStav() {
    std::string sifra = CurrentArticle();
    if (sifra.empty()) return;
    TQuery q = Statement(kWithdrawArticleSql);
    q.SetNoIVar("SIFRA", sifra);
    Apply(q.Result(), true);
}

void TPopust::UkiniSve() { Apply(Statement(kWithdrawAllSql).Result(), false); }

// Example: one line, kol 2, pop_cena 200.00, cena 180.00. Ukupno shows 400.00, Za uplatu 360.00,
// Popust -40.00. The walk moves Ds, so the row is restored before returning.
void TPopust::Rekalk() {
    long row = Ds->RecNo();
    ExactSum izn, upl;
    for (Ds->GoTop(); !Ds->Eof(); Ds->Skip()) {
        izn.Add(Ds->Get("kol"), Ds->Get("cena"));
        upl.Add(Ds->Get("kol"), Ds->Get("popcena"));
    }
    Ds->GoTo(row);
    nIzn = izn.Money();
    nUpl = upl.Money();
    nPop = nUpl - nIzn;
    auto show = [](QLabel* l, rt::Money m) {
        l->setText(QString::fromStdString(platform::TransformNumber(m.ToDouble(), kTotalPicture))
                       .trimmed());
    };
    show(InfUkupno, nIzn);
    show(InfPopust, nPop);
    show(InfZaUplatu, nUpl);
}

}  // namespace vido
