#include "vido/fiscal/fpracunsql.h"

#include <algorithm>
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

// The receipt's lines by their article's name, with the line price and entry order: a
// mirror row takes its price through the name it is kept by, not the code it was made for.
const Lines kLinesByName = {
    "(select a.naziv, v.cena, v.dokstav",
    "from vido_stav v join artikli a on a.sifra=v.sifra",
    "where v.kid=$KLIJENT and v.dokid=$DOKID and v.cena is not null) s",
};

// One mirror row per name, the one the line query sells (a numbered one first), with the
// price of its first line: each row is numbered and programmed at most once per receipt. A
// line without a price gives no row: its article waits for a receipt that has one.
const Lines kNumbering = {
    "select f.naziv, f.sifra, f.plu, f.tarifa, f.jm, f.cena, s.cena as ncena, f.stt, f.oid",
    "from (select distinct on (naziv) * from fp_artikli where naziv is not null",
    "order by naziv, plu nulls last, oid) f",
    "join (select distinct on (naziv) * from",
};

// One mirror row per name (a numbered one first), so every line is sold exactly once even
// where the mirror holds a name twice.
const Lines kStavke = {
    "select f.plu, f.naziv, f.tarifa, f.jm, s.kol, f.cena, coalesce(a.orgsifra, s.sifra) as "
    "orgsifra,",
    "a.naziv as anaziv",
    "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID) s",
    "left outer join artikli a    on a.sifra=s.sifra",
    "left outer join (select distinct on (naziv) * from fp_artikli",
    "order by naziv, plu nulls last, oid) f on f.naziv=a.naziv",
    "order by s.dokstav;",
};

// The device keeps one price per mirror row, and a row is kept by name: lines of one name
// at two prices would all be sold at one of them. A return is a line like any other.
const Lines kDveCene = {
    "select coalesce(nullif(a.orgsifra,''), a.sifra) as sifra, a.naziv",
    "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID) s",
    "join artikli a on a.sifra=s.sifra",
    "where a.naziv in (select b.naziv",
    "from vido_stav v join artikli b on b.sifra=v.sifra",
    "where v.kid=$KLIJENT and v.dokid=$DOKID",
    "group by b.naziv having count(distinct v.cena)>1)",
    "order by s.dokstav limit 1;",
};

std::string Text(Lines lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// The numbering rows: the unnumbered ones, or all of them, by name.
std::string Numbering(const char* where) {
    return Text(kNumbering) + Text(kLinesByName) +
           Text({"order by naziv, dokstav) s on s.naziv=f.naziv", where, "order by f.naziv;"});
}

std::string TextOf(FpRacunSql which) {
    switch (which) {
        case FpRacunSql::NoviArtikli: return Text(kNoviArtikli);
        case FpRacunSql::BezPlu: return Numbering("where f.plu is null #OID");
        case FpRacunSql::Sve: return Numbering("where true #OID");
        case FpRacunSql::Nesigurni:
            return Numbering("where f.plu is not null and f.plu_nesiguran #OID");
        case FpRacunSql::Cene:
            return Text({"select f.*, s.cena as ncena", "from"}) + Text(kLinesByName) +
                   Text({"join fp_artikli f on f.naziv=s.naziv",
                         "where f.plu is not null and f.cena is distinct from s.cena #OID",
                         "order by s.dokstav;"});
        case FpRacunSql::DveCene: return Text(kDveCene);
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
        return t.ColPos(name) > 0 ? t.Get(name).ToText() : std::string();
    };
    return FpArticleStopped(text("sifra"), text("naziv"));
}

std::string FpArticleStopped(const std::string& sifra, const std::string& naziv) {
    return "Artikal " + rt::AllTrim(sifra) + " " + rt::AllTrim(naziv) +
           " nije upisan u fiskalni uredjaj.\r\nProdaja ostaje na ekranu: uklonite tu stavku, ili "
           "upisite artikal u fiskalni uredjaj, pa pritisnite End.";
}

long long FpNextPlu(const std::vector<long long>& reserved) {
    long long plu =
        relata::PGGET(nullptr, "select max(plu) from fp_artikli where plu is not null;").Int() + 1;
    while (std::find(reserved.begin(), reserved.end(), plu) != reserved.end()) ++plu;
    return plu;
}

}  // namespace vido
