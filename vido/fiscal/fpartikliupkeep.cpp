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

// How many numbers one article tries when the device does not take it under one it holds
// no article under (its reply lost, the number found free).
constexpr int kNumberTries = 3;
// How many numbers held by other articles one article passes over, each mirrored on the
// way: more than any device's article table holds (after the mirror was emptied, the device
// still holds every article it was given), yet a bound for a device that claims every one.
constexpr int kMostHeldPassed = 100'000;
// A device name this long that begins a longer mirror name is that name, cut to the device.
constexpr std::size_t kShortestCutName = 16;

// An article the device holds under a number the mirror did not know: mirrored, so that the
// number is never given to another article. A mirror row of that name still waiting for a
// number takes it (the device holds that article already: programmed again, it would be
// there twice); otherwise a row is added.
constexpr const char* kMirrorHeldSql =
    "with named as (update fp_artikli set plu=$PLU, cena=$CENA\r\n"
    "where plu is null and upper(naziv)=upper($NAZIV) returning oid)\r\n"
    "insert into fp_artikli (naziv,plu,cena,stt)\r\n"
    "select $NAZIV,$PLU,$CENA,false where not exists (select 1 from named);\r\n";

// Whether the mirror row has a number by now: an earlier row of the receipt found the
// device holding its article.
constexpr const char* kNumberedSql =
    "select count(*) from fp_artikli where oid=$OID and plu is not null;";

bool MirrorHeld(long long plu, const FpHeldArticle& held) {
    TQuery q;
    q.Query = kMirrorHeldSql;
    q.SetNoIVar("NAZIV", held.naziv);
    q.SetNoIVar("PLU", plu);
    q.SetNoIVar("CENA", held.cena.ToNumber());
    return relata::PGEXEC(nullptr, q.Result());
}

bool NumberedMeanwhile(long long oid) {
    TQuery q;
    q.Query = kNumberedSql;
    q.SetNoIVar("OID", oid);
    return relata::PGGET(nullptr, q.Result()).Int() > 0;
}

}  // namespace

bool FpSameArticleName(const std::string& device, const std::string& mirror) {
    const std::string d = rt::Upper(rt::AllTrim(device));
    const std::string m = rt::Upper(rt::AllTrim(mirror));
    if (d.empty()) return false;
    return d == m || (rt::Len(d) >= kShortestCutName && rt::Left(m, long(rt::Len(d))) == d);
}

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
    // An article whose number is in doubt is sold by no number until it is settled.
    if (std::string doubt = Settle(dokId); !doubt.empty()) return doubt;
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

FpHeldArticle FpArtikliUpkeep::ReadBack(const FpMirrorRow& row) {
    return options_.readBack ? options_.readBack(row.plu) : FpHeldArticle{};
}

std::string FpArtikliUpkeep::Settle(const std::string& dokId) {
    auto t = FpRacunTable(FpRacunSql::Nesigurni, dokId, "fp_artikli");
    std::string stopped;
    FpEachRow(*t, nullptr, [&] {
        if (!stopped.empty()) return;
        const FpMirrorRow row = RowOf(*t);
        const FpHeldArticle held = ReadBack(row);
        bool written = false;
        if (held.state == FpHeldArticle::Present && FpSameArticleName(held.naziv, row.naziv)) {
            // The lost programming was carried out: the device's price is the mirror's.
            written = options_.writeStt
                          ? t->Update(rt::Value::List({"cena", "stt", "plu_nesiguran"}),
                                      rt::Value::List({held.cena.ToNumber(), true, false}))
                          : t->Update(rt::Value::List({"cena", "plu_nesiguran"}),
                                      rt::Value::List({held.cena.ToNumber(), false}));
        } else if (held.state != FpHeldArticle::Unknown) {
            // Not this article's: the row is numbered again, the number stays with what the
            // device holds under it.
            written = (held.state == FpHeldArticle::Absent || MirrorHeld(row.plu, held)) &&
                      t->Update(rt::Value::List({"plu", "plu_nesiguran"}),
                                rt::Value::List({rt::Value(), false}));
        }
        if (!written) stopped = Stopped(row);
    });
    t->Destroy();
    return stopped;
}

FpArtikliUpkeep::Numbered FpArtikliUpkeep::NumberRow(relata::TPgTable& t, FpMirrorRow row) {
    if (row.plu == 0 && NumberedMeanwhile(row.oid)) return Numbered::Yes;
    const rt::Value price = t.Get("ncena");
    auto write = [&](const rt::Value& cena, bool uncertain) {
        rt::Value names = rt::Value::List({"plu", "cena", "plu_nesiguran"});
        rt::Value values = rt::Value::List({row.plu, cena, uncertain});
        if (options_.writeStt && !uncertain) {
            names.Push("stt");
            values.Push(true);
        }
        return t.Update(names, values);
    };
    // A number another article holds is no failed try: it is mirrored, and the next one is
    // the highest mirrored + 1, so the numbers go up until a free one (after the mirror was
    // emptied, past every article the device still holds).
    for (int attempt = 0, passed = 0; attempt < kNumberTries && passed <= kMostHeldPassed;) {
        row.plu = NumberFor(row);
        const FpProgrammed reply = options_.program ? options_.program(row) : FpProgrammed(true);
        if (reply.kind == FpProgrammed::Taken)
            return write(price, false) ? Numbered::Yes : Numbered::No;
        if (reply.kind == FpProgrammed::Refused) return Numbered::No;
        // The reply was lost, or the device holds the number: what it holds decides.
        const FpHeldArticle held = ReadBack(row);
        if (held.state == FpHeldArticle::Present) {
            if (FpSameArticleName(held.naziv, row.naziv))
                return write(held.cena.ToNumber(), false) ? Numbered::Yes : Numbered::No;
            if (!MirrorHeld(row.plu, held)) return Numbered::No;
            // Another article's number: the next one. Numbered by its code, an article has
            // that number only, tried again as after a failed try.
            if (options_.numbering == Numbering::Code) ++attempt;
            else ++passed;
            continue;
        }
        if (held.state == FpHeldArticle::Absent) {
            // Not taken: it is tried again.
            if (reply.kind == FpProgrammed::Lost && ++attempt < kNumberTries) continue;
            return Numbered::No;
        }
        // Nothing tells whether the device took it: the number is the row's until settled.
        if (reply.kind == FpProgrammed::Lost) write(price, true);
        return Numbered::Stop;
    }
    return Numbered::No;
}

std::string FpArtikliUpkeep::Number(const std::string& dokId, TProgBar* bar) {
    auto t = FpRacunTable(options_.rows == Rows::All ? FpRacunSql::Sve : FpRacunSql::BezPlu, dokId,
                          "fp_artikli");
    std::string stopped;
    bool silent = false;
    FpEachRow(*t, bar, [&] {
        if (silent || (!stopped.empty() && options_.stopAtRefusal)) return;
        const FpMirrorRow row = RowOf(*t);
        const Numbered numbered = NumberRow(*t, row);
        if (numbered != Numbered::Yes && stopped.empty()) stopped = Stopped(row);
        // A device that does not answer is asked nothing more.
        silent = numbered == Numbered::Stop;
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
