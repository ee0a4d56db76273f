// The fiscal receipt: the device's articles brought up to the receipt, the header, the
// lines, the amount the device reports, the payment checked and corrected against it, and
// the payment and closing, told apart from a receipt the device never completed.
#include <QPointer>

#include <algorithm>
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
#include "vido/fiscal/framed/framedcommands.h"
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

constexpr const char* kStaysOpen = ".\r\nRacun je ostao otvoren.";
constexpr const char* kNoAnswer =
    "Fiskalni uredjaj se ne odaziva: nije poznato da li je racun zavrsen.\r\nRacun je ostao "
    "otvoren.";
constexpr const char* kOtherOpen =
    "Na fiskalnom uredjaju je otvoren racun koji ne pripada ovoj prodaji.\r\nRacun je ostao "
    "otvoren.";
constexpr const char* kNotOpened =
    "Fiskalni uredjaj nije otvorio racun.\r\nRacun je ostao otvoren.";
constexpr const char* kLineRefused =
    "Fiskalni uredjaj nije prihvatio stavku racuna.\r\nRacun je ostao otvoren.";
constexpr const char* kNotClosed =
    "Fiskalni uredjaj nije zatvorio racun.\r\nRacun je ostao otvoren.";

// Upl and Pov of the parts as they stand.
void Totals(TType& pay) {
    Money upl = Part(pay, "Got") + Part(pay, "Cek") + Part(pay, "Rac") + Part(pay, "Kre");
    SetPart(pay, "Upl", upl);
    SetPart(pay, "Pov", upl - Part(pay, "Izn"));
}

}  // namespace

std::pair<bool, rt::Money> TFpGaleb::RacunInfo() { return TrsInfo(); }

// A rest already overpaid is not paid back: only the close is sent.
bool TFpGaleb::RacunPlati(rt::Money amount) { return TrsEnd(amount > Money() ? amount : Money()); }

long long TFpGaleb::ReceiptMark() {
    if (!Message("110")) return -1;
    rt::Array f = Extract("NNNNN");
    if (f.size() < 5) return -1;
    return (framed::FromHundredths(f[0]) + framed::FromHundredths(f[2]) +
            framed::FromHundredths(f[3]))
        .Para();
}

FpPrinted TFpGaleb::Printed(long long mark, rt::Money amount) {
    TrsState state = ReadTrs();
    if (!state.answered) return FpPrinted::Unknown;
    if (state.open) return FpPrinted::No;  // still open: not printed yet
    const long long now = mark < 0 ? -1 : ReceiptMark();
    if (now < 0) return FpPrinted::Unknown;
    if (now == mark) return FpPrinted::No;
    // Takings grown by another amount (a day report, another receipt): the device cannot tell.
    return now - mark == amount.Para() ? FpPrinted::Yes : FpPrinted::Unknown;
}

rt::Value TFpGaleb::Racun(QWidget* owner, const std::string& dokId, TType& pay) {
    QPointer<QWidget> focus = platform::SetAppFocus();
    QPointer<QWidget> guard = owner;
    bool completed = false;
    std::string stopped;
    const TrsState start = ReadTrs();
    if (!start.answered) {
        // A device that answers with an error (no paper) says which.
        stopped = nError == 51 ? "Fiskalni uredjaj javlja gresku: " + ErrMsg() + kStaysOpen
                               : std::string(kNoAnswer);
    } else if (start.open && openDokId_ != dokId) {
        stopped = kOtherOpen;
    } else {
        {
            FpProgress progress(owner);
            stopped = Begin(dokId, start, progress);
            if (stopped.empty())
                stopped = SellLines(dokId, start.open ? start.lines : 0,
                                    BarOf(progress, &TFpProdaja::PBarProd));
        }
        if (stopped.empty()) stopped = PayReceipt(guard, pay, &completed);
    }
    if (completed) {
        openDokId_.clear();
        sold_.clear();
    }
    if (focus) platform::SetAppFocus(focus);
    return FpRacunResult(pay, completed, stopped);
}

std::string TFpGaleb::Begin(const std::string& dokId, const TrsState& start,
                            const FpProgress& progress) {
    if (start.open) return "";  // this driver's own receipt for the document: it goes on
    relata::PGEXEC(nullptr, rt::Value(FpRacunQuery(FpRacunSql::NoviArtikli, dokId)));
    std::string stopped = ProgramArticles(dokId, BarOf(progress, &TFpProdaja::PBarArt));
    if (stopped.empty()) stopped = Reprice(dokId, BarOf(progress, &TFpProdaja::PBarCene));
    if (!stopped.empty()) return stopped;
    SetAdv({CashierLine(), framed::DocNumberLine(dokId)});
    // An opening whose answer was lost may still have opened the receipt.
    if (!TrsHdr() && !ReadTrs().open) return kNotOpened;
    openDokId_ = dokId;
    sold_.clear();
    return "";
}

std::string TFpGaleb::CashierLine() {
    auto part = [this](const char* name) {
        rt::Value v = SysUsr ? SysUsr->Get(name) : rt::Value();
        return FormatTxt(rt::AllTrim(v.IsText() ? v.Text() : std::string()), framed::kCp852,
                         CpCyr ? framed::kCpFprCyr : framed::kCpFprLat, "F");
    };
    return part("Ime") + " " + part("Prezime");
}

std::string TFpGaleb::ProgramArticles(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(FpRacunSql::BezPlu, dokId, "fp_artikli");
    // A row comes once per price of its article on the receipt: it is numbered once.
    std::set<long long> numbered;
    std::string refused;
    FpEachRow(*t, bar, [&] {
        const long long oid = t->Get("oid").Int();
        // A row without a mirror row (its insert failed) has nothing to number.
        if (!refused.empty() || oid <= 0 || !numbered.insert(oid).second) return;
        long long plu = FpNextPlu();
        if (plu == framed::kTestPlu) ++plu;
        const rt::Value price = t->Get("ncena");
        if (PluAdd(plu, t->Get("naziv").Text(), t->Get("jm").Text(), int(t->Get("tarifa").Int()),
                   Money::FromValue(price)))
            t->Update(rt::Value::List({"plu", "cena", "stt"}), rt::Value::List({plu, price, true}));
        else refused = FpArticleStopped(*t);
    });
    t->Destroy();
    return refused;
}

std::string TFpGaleb::Reprice(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(FpRacunSql::Cene, dokId, "fp_artikli");
    std::string refused;
    FpEachRow(*t, bar, [&] {
        if (!refused.empty()) return;
        const rt::Value price = t->Get("ncena");
        if (PluPrc(t->Get("plu").Int(), Money::FromValue(price)))
            t->Update(rt::Value::List({"cena"}), rt::Value::List({price}));
        else refused = FpArticleStopped(*t);  // its lines would sell at the old price
    });
    t->Destroy();
    return refused;
}

std::string TFpGaleb::SellLines(const std::string& dokId, int held, TProgBar* bar) {
    auto t = FpRacunTable(FpRacunSql::Stavke, dokId, "");
    std::vector<std::string> commands;
    std::string stopped;
    for (t->GoTop(); !t->Eof() && stopped.empty(); t->Skip()) {
        // A line whose article has no device number cannot be sold: not as PLU 0 either.
        const long long plu = t->Get("plu").Int();
        if (plu <= 0) stopped = FpArticleStopped(*t);
        for (std::string& data : framed::SaleLineData(plu, t->Get("kol").Double()))
            commands.push_back(std::move(data));
    }
    t->Destroy();
    if (!stopped.empty()) return stopped;
    // What the device holds must be what this driver sold for the document.
    if (held > int(sold_.size()) || held > int(commands.size()) ||
        !std::equal(sold_.begin(), sold_.begin() + held, commands.begin()))
        return kOtherOpen;
    sold_.resize(std::size_t(held));
    TFpProdaja::Stage(bar, long(commands.size()));
    for (std::size_t i = std::size_t(held); i < commands.size(); ++i) {
        TFpProdaja::Advance(bar, long(i + 1));
        bool lost = false;
        const int before = int(sold_.size());
        auto taken = [before](const TrsState& s) { return s.lines == before + 1; };
        if (!Carried("52", commands[i], taken, &lost)) return lost ? kNoAnswer : kLineRefused;
        sold_.push_back(commands[i]);
    }
    return "";
}

std::string TFpGaleb::PayReceipt(const QPointer<QWidget>& owner, TType& pay, bool* completed) {
    TrsState state = ReadTrs();
    if (!state.answered) return kNoAnswer;
    if (!state.open) return kNotOpened;
    // The device's amount of the whole receipt is the amount due.
    SetPart(pay, "Izn", state.total);
    if (!POVRACAJ(pay)) CorrectPayment(owner, pay);
    bool lost = false;
    *completed = Settle(pay, state, &lost);
    if (*completed) return "";
    return lost ? kNoAnswer : kNotClosed;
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

bool TFpGaleb::Carried(const std::string& command, const std::string& data,
                       const std::function<bool(const TrsState&)>& done, bool* lost) {
    // A refusal was carried out as nothing; any other failure is asked about, and a request
    // the device did not take is sent once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Message(command, data)) return true;
        if (nError == 51) return false;
        TrsState state = ReadTrs();
        if (!state.answered || !state.open) {
            *lost = !state.answered;
            return false;
        }
        if (done(state)) return true;
    }
    return false;
}

TFpGaleb::TrsPaid TFpGaleb::PayParts(Money cash, Money cheque, Money card, Money onDevice,
                                     bool* lost) {
    TrsPaid paid;
    // A receipt resumed after a payment: the rest is paid in cash after this.
    if (!onDevice.IsZero()) return paid;
    for (const framed::PaymentCommand& p : framed::PaymentData(cash, cheque, card)) {
        const Money want = paid.cash + paid.cheque + paid.card + p.amount;
        if (!Carried(
                "53", p.data, [want](const TrsState& s) { return s.paid == want; }, lost))
            return paid;
        (p.kind == 'D' ? paid.card : p.kind == 'C' ? paid.cheque : paid.cash) = p.amount;
    }
    paid.all = true;
    return paid;
}

bool TFpGaleb::Settle(TType& pay, const TrsState& before, bool* lost) {
    const Money cheque = Part(pay, "Cek") + Part(pay, "Rac");
    TrsPaid paid = PayParts(Part(pay, "Got"), cheque, Part(pay, "Kre"), before.paid, lost);
    if (*lost) return false;
    // What is still open is paid in cash; an overpaid rest is the change, not a payment.
    TrsState state = ReadTrs();
    if (!state.answered) {
        *lost = true;
        return false;
    }
    Money rest;
    if (state.open && state.due > Money()) {
        const Money want = state.paid + state.due;
        const std::string data = framed::PaymentData(state.due, Money(), Money()).front().data;
        if (!Carried(
                "53", data, [want](const TrsState& s) { return s.paid == want; }, lost))
            return false;
        rest = state.due;
    }
    bool completed = !state.open;
    // A close whose answer was lost is settled by asking the device, never by printing again.
    if (state.open && !Message("56")) {
        TrsState after = ReadTrs();
        *lost = !after.answered;
        completed = after.answered && !after.open;
    } else if (state.open) {
        completed = true;
    }
    if (!paid.all || !rest.IsZero() || !before.paid.IsZero()) {
        // The record says what the device took: the parts it accepted and the rest in cash.
        SetPart(pay, "Kre", paid.card);
        if (paid.cheque.IsZero()) {
            SetPart(pay, "Cek", Money());
            SetPart(pay, "Rac", Money());
        }
        SetPart(pay, "Got", paid.cash + rest + before.paid);
        Totals(pay);
    }
    return completed;
}

}  // namespace vido
