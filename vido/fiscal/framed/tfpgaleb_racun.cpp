// The fiscal receipt: the device's articles brought up to the receipt, the header, the
// lines, the amount the device reports, the payment checked and corrected against it, and
// the payment and closing, told apart from a receipt the device never completed.
#include <QPointer>

#include <set>

#include "platform/gui/app.h"
#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/fpracunsql.h"
#include "vido/fiscal/framed/tfpgaleb.h"
#include "vido/fiscal/tfpprodaja.h"
#include "vido/sale/tnaplata.h"
#include "vido/shell/povracaj.h"

namespace vido {

namespace {

using rt::Money;

TProgBar* BarOf(const FpProgress& progress, TProgBar* TFpProdaja::*bar) {
    return progress.get() ? progress.get()->*bar : nullptr;
}

Money Part(const TType& pay, const char* name) { return Money::FromValue(pay.Get(name)); }

void SetPart(TType& pay, const char* name, Money amount) { pay.SetNoIVar(name, amount.ToNumber()); }

// Upl and Pov of the parts as they stand.
void Totals(TType& pay) {
    Money upl = Part(pay, "Got") + Part(pay, "Cek") + Part(pay, "Rac") + Part(pay, "Kre");
    SetPart(pay, "Upl", upl);
    SetPart(pay, "Pov", upl - Part(pay, "Izn"));
}

}  // namespace

std::pair<bool, rt::Money> TFpGaleb::RacunInfo() { return TrsInfo(); }

bool TFpGaleb::RacunPlati(rt::Money amount) { return TrsEnd(amount); }

rt::Value TFpGaleb::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = platform::SetAppFocus();
    QPointer<QWidget> guard = owner;
    bool opened = false;
    {
        FpProgress progress(owner);
        relata::PGEXEC(nullptr, rt::Value(FpRacunQuery(FpRacunSql::NoviArtikli, dokId)));
        ProgramArticles(dokId, BarOf(progress, &TFpProdaja::PBarArt));
        Reprice(dokId, BarOf(progress, &TFpProdaja::PBarCene));
        SetAdv({CashierLine(), framed::DocNumberLine(dokId)});
        // An opening whose answer was lost may still have opened the receipt.
        opened = TrsHdr() || ReadTrs().open;
        // Lines for a receipt the device never opened would each wait for nothing.
        if (opened) SellLines(dokId, BarOf(progress, &TFpProdaja::PBarProd));
    }
    bool completed = false;
    if (opened) {
        TrsState state = ReadTrs();
        // Without the device's answer the program's amount stands.
        if (state.answered) SetPart(pay, "Izn", state.due);
        if (!POVRACAJ(pay)) CorrectPayment(guard, pay);
        completed = Settle(pay);
    }
    if (focus) platform::SetAppFocus(focus);
    return FpRacunResult(pay, completed);
}

std::string TFpGaleb::CashierLine() {
    auto part = [this](const char* name) {
        rt::Value v = SysUsr ? SysUsr->Get(name) : rt::Value();
        return FormatTxt(rt::AllTrim(v.IsText() ? v.Text() : std::string()), framed::kCp852,
                         CpCyr ? framed::kCpFprCyr : framed::kCpFprLat, "F");
    };
    return part("Ime") + " " + part("Prezime");
}

void TFpGaleb::ProgramArticles(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(FpRacunSql::BezPlu, dokId, "fp_artikli");
    // A row comes once per price of its article on the receipt: it is numbered once.
    std::set<long long> numbered;
    FpEachRow(*t, bar, [&] {
        const long long oid = t->Get("oid").Int();
        // A row without a mirror row (its insert failed) has nothing to number.
        if (oid <= 0 || !numbered.insert(oid).second) return;
        long long plu = FpNextPlu();
        if (plu == framed::kTestPlu) ++plu;
        const rt::Value price = t->Get("ncena");
        if (PluAdd(plu, t->Get("naziv").Text(), t->Get("jm").Text(), int(t->Get("tarifa").Int()),
                   Money::FromValue(price)))
            t->Update(rt::Value::List({"plu", "cena", "stt"}), rt::Value::List({plu, price, true}));
        else numbered.erase(oid);
    });
    t->Destroy();
}

void TFpGaleb::Reprice(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(FpRacunSql::Cene, dokId, "fp_artikli");
    FpEachRow(*t, bar, [&] {
        const rt::Value price = t->Get("ncena");
        if (PluPrc(t->Get("plu").Int(), Money::FromValue(price)))
            t->Update(rt::Value::List({"cena"}), rt::Value::List({price}));
    });
    t->Destroy();
}

void TFpGaleb::SellLines(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(FpRacunSql::Stavke, dokId, "");
    FpEachRow(*t, bar, [&] {
        // A line whose article has no device number is not sold as PLU 0.
        const long long plu = t->Get("plu").Int();
        if (plu > 0) TrsLine(plu, t->Get("kol").Double());
    });
    t->Destroy();
}

void TFpGaleb::CorrectPayment(const QPointer<QWidget>& owner, TType& pay) {
    if (!Part(pay, "Rac").IsZero()) {
        const Money due = Part(pay, "Izn");
        SetPart(pay, "Got", Money());
        SetPart(pay, "Cek", Money());
        SetPart(pay, "Kre", Money());
        SetPart(pay, "Rac", due);
        SetPart(pay, "Upl", due);
        rt::MsgBox("Korektura placanja sa automatskim zatvaranjem.", "Paznja");
        return;
    }
    for (;;) {
        // The dialog leaves an empty record when it was left before any confirmation.
        TType work;
        work.SetData(pay.GetData());
        const int result = TNaplata::Run(owner.data(), "Korektura placanja", work, 'G');
        if (work.Size() > 0) pay.SetData(work.GetData());
        if (result == 1) return;
    }
}

bool TFpGaleb::Settle(TType& pay) {
    const Money cheque = Part(pay, "Cek") + Part(pay, "Rac");
    TrsPaid paid = PayAndClose(Part(pay, "Got"), cheque, Part(pay, "Kre"));
    bool completed = paid.closed;
    Money rest;
    // A close whose answer was lost, or a payment refused: the device tells what is open.
    TrsState state = ReadTrs();
    if (state.answered && !state.open) {
        completed = true;
    } else if (state.open) {
        TrsPaid cash = PayAndClose(state.due, Money(), Money());
        rest = cash.cash;
        completed = cash.closed;
        if (!completed) {
            TrsState after = ReadTrs();
            completed = after.answered && !after.open;
        }
    }
    if (!paid.all) {
        // The record says what the device took: the parts it accepted and the rest in cash.
        SetPart(pay, "Kre", paid.card);
        if (paid.cheque.IsZero()) {
            SetPart(pay, "Cek", Money());
            SetPart(pay, "Rac", Money());
        }
        SetPart(pay, "Got", paid.cash + rest);
        Totals(pay);
    }
    return completed;
}

}  // namespace vido
