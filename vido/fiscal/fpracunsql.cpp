#include "vido/fiscal/fpracunsql.h"

#include <initializer_list>

#include "relata/pgquery.h"
#include "relata/tpgtable.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/fiscal/tfpprodaja.h"

namespace vido {

namespace {

using Lines = std::initializer_list<const char*>;

// A mirror row whose name is NULL must not hide every other name from "not in"; two new
// articles sharing a name make one mirror row (the lower code), or their lines would be
// sold once per row.
const Lines kNoviArtikli = {
    "insert into fp_artikli (naziv,sifra,jm,tarifa)",
    "select distinct on (a.naziv) a.naziv, a.sifra, a.jm, t.fp_tarifa",
    "from (select *",
    "from artikli",
    "where sifra in (select sifra from vido_stav where kid=$KLIJENT and dokid=$DOKID)",
    "and naziv not in (select naziv from fp_artikli where naziv is not null) ) a",
    "left outer join tarife t on t.sifra=a.tarifa",
    "order by a.naziv, a.sifra;",
};

// The receipt's articles by name, with their mirror row and each line's price.
const Lines kJoin = {
    "from (select naziv",
    "from artikli",
    "where sifra in (select distinct sifra from vido_stav where kid=$KLIJENT and dokid=$DOKID) ) a",
    "left outer join (select * from fp_artikli) f on f.naziv=a.naziv",
    "left outer join (select sifra, cena",
    "from vido_stav",
    "where kid=$KLIJENT and dokid=$DOKID) s on s.sifra=f.sifra",
};

// One mirror row per name (a numbered one first), so every line is sold exactly once even
// where the mirror holds a name twice.
const Lines kStavke = {
    "select f.plu, f.naziv, f.tarifa, f.jm, s.kol, f.cena",
    "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID) s",
    "left outer join artikli a    on a.sifra=s.sifra",
    "left outer join (select distinct on (naziv) * from fp_artikli",
    "order by naziv, plu nulls last, oid) f on f.naziv=a.naziv",
    "order by s.dokstav;",
};

// Mirror rows once per price of their article on the receipt.
constexpr const char* kMirrorRows =
    "select distinct f.naziv, f.sifra, f.plu, f.tarifa, f.jm, f.cena, s.cena as ncena, f.stt, "
    "f.oid";

std::string Text(Lines lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// A selection over kJoin: its first line, the join, its condition.
std::string Joined(const char* select, const char* where) {
    return Text({select}) + Text(kJoin) + Text({where});
}

std::string TextOf(FpRacunSql which) {
    switch (which) {
        case FpRacunSql::NoviArtikli: return Text(kNoviArtikli);
        case FpRacunSql::BezPlu: return Joined(kMirrorRows, "where f.plu is null #OID;");
        case FpRacunSql::Sve: return Joined(kMirrorRows, "where true #OID;");
        case FpRacunSql::BezPluStavke:
            return Joined("select f.*, s.cena as ncena", "where f.plu is null #OID;");
        case FpRacunSql::Cene:
            return Joined("select f.*, s.cena as ncena",
                          "where f.plu is not null and f.cena<>s.cena #OID;");
        case FpRacunSql::Stavke: break;
    }
    return Text(kStavke);
}

}  // namespace

std::shared_ptr<TQuery> FpRacunQuery(FpRacunSql which, const std::string& dokId) {
    auto q = TQuery::New();
    q->Query = TextOf(which);
    q->SetNoIVar("Klijent", SysPos ? SysPos->Get("Kli_Sifra") : rt::Value(""));
    q->SetNoIVar("DokId", rt::Value(dokId));
    return q;
}

std::shared_ptr<relata::TPgTable> FpRacunTable(FpRacunSql which, const std::string& dokId,
                                               const std::string& table) {
    auto t = relata::TPgTable::New(nullptr, rt::Value(FpRacunQuery(which, dokId)), table);
    t->Create();
    return t;
}

void FpEachRow(relata::TPgTable& t, TProgBar* bar, const std::function<void()>& step) {
    if (t.Empty()) return;
    TFpProdaja::Stage(bar, t.RowCount());
    for (t.GoTop(); !t.Eof(); t.Skip()) {
        TFpProdaja::Advance(bar, t.RecNo());
        step();
    }
}

std::string FpArticleStopped(const relata::TPgTable& t) {
    auto text = [&t](const char* name) {
        return t.ColPos(name) > 0 ? rt::AllTrim(t.Get(name).ToText()) : std::string();
    };
    return "Artikal " + text("sifra") + " " + text("naziv") +
           " nije upisan u fiskalni uredjaj. Racun je ostao otvoren.";
}

long long FpNextPlu() {
    return relata::PGGET(nullptr, "select max(plu) from fp_artikli where plu is not null;").Int() +
           1;
}

}  // namespace vido
