// The device operations of the local XML service driver: reports, the device articles,
// the open receipt's state and its closing in cash, and what this device does not do.
#include <QPointer>

#include <cmath>
#include <limits>

#include "relata/pgquery.h"
#include "runtime/number.h"
#include "runtime/ui.h"
#include "vido/controls/talert.h"
#include "vido/controls/tprogbar.h"
#include "vido/data/sysrecords.h"
#include "vido/data/thash.h"
#include "vido/data/ttype.h"
#include "vido/fiscal/devicenumbers.h"
#include "vido/fiscal/hcpbest/hcpbestdocument.h"
#include "vido/fiscal/hcpbest/tfphcpbest.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

// ReadBill searches the raw reply text for this marker; wherever it appears, the state counts as
// answered but with no receipt open.
constexpr const char* kNotStarted = "ERROR_FISCAL_BILL_NOT_STARTED";

// False when SysPos is null. ArtikalTest passes tax group 3 for a VAT payer and 0 otherwise.
bool VatPayer() { return SysPos && SysPos->Get("Kli_Obveznik").Bool(); }

// A number the service wrote as text.
// NaN for anything but a plain number: no range takes it.
double NumberOf(const std::string& text) {
    return PlainNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

}  // namespace

// The operations this device lacks send no message and report success, so callers go on as usual.
bool TFpHcpBest::Papir(int) { return true; }

bool TFpHcpBest::Poruka(const std::string&, const std::string&) { return true; }

rt::Value TFpHcpBest::Depozit(rt::Money) { return true; }

bool TFpHcpBest::Letnje() { return true; }

bool TFpHcpBest::Zimsko() { return true; }

bool TFpHcpBest::Fioka() { return true; }

bool TFpHcpBest::Status(const rt::Value&) { return true; }

void TFpHcpBest::Tekst(const std::vector<std::string>& lines) {
    // An empty list returns quietly. Any lines give one notice and nothing is printed.
    if (lines.empty()) return;
    rt::MsgBox("Nije podrzano od strane Fp-a.", "Paznja");
}

bool TFpHcpBest::Izvestaj(QWidget* owner, const std::string& tip, const rt::Date& od,
                          const rt::Date& to) {
    // The pointer turns null if the owner is destroyed during the report's exchange, so the alert
    // never gets a dangling parent.
    QPointer<QWidget> guard = owner;
    // Message shows its own error box on failure; this adds a second box naming the command that
    // failed.
    auto run = [this](const std::string& document, const char* failed) {
        const bool ok = Message(document);
        if (!ok) rt::MsgBox(std::string("Komanda ") + failed + " neuspesno izvedena.", "Paznja");
        return ok;
    };
    if (tip == "D") {
        // A failed daily report skips the deletion question. Every branch returns true, whatever
        // the outcome.
        if (!run(hcpbest::CommandDocument("DNEVNI_IZVESTAJ"), "dnevnog izvestaja")) return true;
        // Only the second button ("Da") goes on to delete.
        if (ALERTBOX(guard, "Paznja", "Obrisati artikle iz FP-a ?", {"Ne", "Da"}, 12) != 2)
            return true;
        // The local article table is emptied only after the device confirmed deleting all its
        // articles.
        if (run(hcpbest::CommandDocument("OBRISI_SVE_ARTIKLE"), "brisanja"))
            relata::PGEXEC(nullptr, "delete from fp_artikli;");
    } else if (tip == "P") {
        run(hcpbest::CommandDocument("PRESEK_STANJA"), "preseka");
    } else if (tip == "R") {
        run(hcpbest::PeriodicDocument(od, to), "periodicnog");
    } else if (tip == "A") {
        run(hcpbest::CommandDocument("PRODATI_ARTIKLI"), "prodatih artikala");
    }
    return true;
}

bool TFpHcpBest::ArtikalTest() { return Message(hcpbest::TestArticleDocument(VatPayer() ? 3 : 0)); }

void TFpHcpBest::ArtikleCitaj(FpArticleScreen& screen) {
    THash& hs = screen.Hs();
    hs.Zap();
    // The list is already emptied when the read fails, and the screen is marked unfinished.
    if (!Message(hcpbest::CommandDocument("ARTIKLI"))) {
        screen.Unfinished();
        return;
    }
    // The articles sit one level below the root's children. Each row holds four values in the
    // names' order, so r[0] to r[3] always exist.
    const auto rows = ReadTagAttr2("ARTICAL", {"PLU", "DESC", "VAT", "PRC"});
    TProgBar* bar = screen.ProgBar();
    if (bar) {
        bar->SetMin(0);
        // The bar counts every row, listed or not.
        bar->SetMax(long(rows.size()));
        bar->SetData(0);
        bar->show();
    }
    long done = 0;
    for (const hcpbest::XmlRow& r : rows) {
        if (bar) bar->SetData(++done);
        // A row with a number no article has is bad data: it is not listed.
        const auto plu = ListedPlu(r[0]);
        const auto vat = ListedTaxGroup(r[2]);
        // NaN stays NaN through std::round, so WholeWithin gives nothing. "1250.4" rounds to 1250
        // para, which is then range-checked.
        const auto para = WholeWithin(std::round(NumberOf(r[3])), 0, kMaxDevicePricePara);
        if (!plu || !vat || !para || !ReadableName(r[1])) {
            screen.Unlisted(r[0], r[1]);
            continue;
        }
        hs.Append(
            rt::Value::List({"SIFRA", "NAZIV", "TARIFA", "CENA"}),
            rt::Value::List({rt::Value::Num(double(*plu), 0), r[1], rt::Value::Num(double(*vat), 0),
                             rt::Money::FromPara(*para).ToNumber()}));
    }
    if (bar) bar->hide();
}

bool TFpHcpBest::ArtikalBrisi(long long plu, const std::string&) {
    // A number out of range is refused without sending anything.
    if (!PluWithin(plu, kMaxDevicePlu)) return false;
    return Message(hcpbest::DeleteArticleDocument(plu));
}

rt::Value TFpHcpBest::ArtikleBrisi() {
    // The result is ignored and true is returned either way; Message has already shown a box on
    // failure.
    Message(hcpbest::CommandDocument("OBRISI_SVE_ARTIKLE"));
    return true;
}

TFpHcpBest::Awaited TFpHcpBest::Settling() {
    // With silenceTold, a lost reply shows no box. The state query's connection also has to fit
    // within waitMs.
    return {.waitMs = hcpbest::SettleWait(), .silenceTold = true, .settles = true};
}

TFpHcpBest::BillState TFpHcpBest::ReadBill(Awaited awaited) {
    BillState state;
    // A wait of zero or less falls back to QueryWait. The window always names the state, whatever
    // the caller's text.
    if (awaited.waitMs <= 0) awaited.waitMs = hcpbest::QueryWait();
    awaited.what = hcpbest::kStateAwaited;
    if (!Message(hcpbest::CommandDocument("STANJE_RACUNA"), 0, awaited)) {
        // Only a reply that refuses sets refused. A lost reply or a failed connection leaves both
        // flags false.
        state.refused = last_ == Sent::Refused;
        return state;
    }
    state.answered = true;
    if (cBuffer.find(kNotStarted) != std::string::npos) return state;
    state.open = true;
    const auto rows = ReadTagAttr("STANJE_RACUNA", {"MEDJUZBIR"});
    // The subtotal is taken only from exactly one non-empty value in range. Otherwise the receipt
    // still counts as open, with no subtotal.
    if (rows.size() == 1 && !rows.front().front().empty())
        if (const auto para =
                WholeWithin(std::round(NumberOf(rows.front().front())), 0, kMaxDeviceAmountPara))
            state.subtotal = rt::Money::FromPara(*para);
    return state;
}

std::pair<bool, rt::Money> TFpHcpBest::RacunInfo() {
    const BillState state = ReadBill();
    // A refusal also counts as unanswered here. An open receipt without a subtotal reports 0.
    if (!state.answered) {
        rt::MsgBox("Informacija o stanju racuna nije dostupna.", "Paznja");
        return {false, rt::Money()};
    }
    return {state.open, state.subtotal.value_or(rt::Money())};
}

// Message treats code 38 as success, so the notStarted_ flag set by Receive is what tells a real
// close apart.
bool TFpHcpBest::RacunPlati(rt::Money amount) {
    // "No receipt started" paid nothing.
    return Message(hcpbest::CashClosingDocument(amount)) && !notStarted_;
}

}  // namespace vido
