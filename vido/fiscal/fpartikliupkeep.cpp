#include "vido/fiscal/fpartikliupkeep.h"

#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "vido/data/tquery.h"
#include "vido/fiscal/fpracunsql.h"

namespace vido {

namespace {

std::string TextOf(const rt::Value& v) { return v.IsText() ? rt::AllTrim(v.Text()) : ""; }

FpMirrorRow RowOf(const relata::TPgTable& t) {
    FpMirrorRow row;
    row.oid = t.Get("oid").Int();
    row.naziv = TextOf(t.Get("naziv"));
    row.sifra = TextOf(t.Get("sifra"));
    row.jm = TextOf(t.Get("jm"));
    row.tarifa = int(t.Get("tarifa").Int());
    row.plu = t.Get("plu").Int();
    row.cena = rt::Money::FromValue(t.Get("ncena"));
    return row;
}

// A refusal of the device or of the database, reported for the cashier.
std::string Stopped(const FpMirrorRow& row) { return FpArticleStopped(row.sifra, row.naziv); }

}  // namespace

long long FpCodePlu(const std::string& code) {
    std::size_t i = code.find_first_not_of(' ');
    long long plu = 0;
    // Eighteen digits at most: no article code is longer, and none overflows.
    for (int n = 0; i < code.size() && n < 18 && code[i] >= '0' && code[i] <= '9'; ++i, ++n)
        plu = plu * 10 + (code[i] - '0');
    return plu;
}

std::string FpArtikliUpkeep::Run(const std::string& dokId, TProgBar* numbering, TProgBar* prices) {
    AddMissing(dokId);
    std::string stopped = Number(dokId, numbering);
    if (!stopped.empty() && options_.stopAtRefusal) return stopped;
    const std::string repriced = Reprice(dokId, prices);
    return stopped.empty() ? repriced : stopped;
}

void FpArtikliUpkeep::AddMissing(const std::string& dokId) {
    relata::PGEXEC(nullptr, rt::Value(FpRacunQuery(FpRacunSql::NoviArtikli, dokId)));
}

long long FpArtikliUpkeep::NumberFor(const FpMirrorRow& row) const {
    return options_.numbering == Numbering::Code ? FpCodePlu(row.sifra)
                                                 : FpNextPlu(options_.reserved);
}

std::string FpArtikliUpkeep::Number(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(options_.rows == Rows::All ? FpRacunSql::Sve : FpRacunSql::BezPlu, dokId,
                          "fp_artikli");
    std::string stopped;
    FpEachRow(*t, bar, [&] {
        if (!stopped.empty() && options_.stopAtRefusal) return;
        FpMirrorRow row = RowOf(*t);
        row.plu = NumberFor(row);
        const rt::Value price = t->Get("ncena");
        bool taken = !options_.program || options_.program(row);
        if (taken) {
            taken = options_.writeStt ? t->Update(rt::Value::List({"plu", "cena", "stt"}),
                                                  rt::Value::List({row.plu, price, true}))
                                      : t->Update(rt::Value::List({"plu", "cena"}),
                                                  rt::Value::List({row.plu, price}));
        }
        if (!taken && stopped.empty()) stopped = Stopped(row);
    });
    t->Destroy();
    return stopped;
}

std::string FpArtikliUpkeep::Reprice(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(FpRacunSql::Cene, dokId, "fp_artikli");
    std::string stopped;
    FpEachRow(*t, bar, [&] {
        if (!stopped.empty() && options_.stopAtRefusal) return;
        const FpMirrorRow row = RowOf(*t);
        // Refused, its lines would sell at the old price.
        const bool taken = (!options_.reprice || options_.reprice(row)) &&
                           t->Update(rt::Value::List({"cena"}), rt::Value::List({t->Get("ncena")}));
        if (!taken && stopped.empty()) stopped = Stopped(row);
    });
    t->Destroy();
    return stopped;
}

}  // namespace vido
