/*
 * Reads the stock check's two quantities. ReadStockFigures picks the statements from the settings
 * Master_Present and Master_Verzija. Single runs each statement with the register, the object and
 * the article bound, and yields one number. Local statements run on the default connection; the
 * master's stock is read on the connection passed in.
 */
#include "vido/master/stockfigures.h"

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

// Lines of the register's documents whose replikacija row says the master lacks them.
constexpr const char* kUnsent =
    "select sum(kol) as kol\r\n"
    "from vido_stav\r\n"
    "where kid=$KLIJENT\r\n"
    "and dokid in (select dokid from replikacija where kid=$KLIJENT and repl_stt=false) \r\n"
    "and sifra=$SIFRA;\r\n";
// Without a master, the local turnover is outgoing minus incoming.
constexpr const char* kLocalTurnover =
    "select sum(izlaz-ulaz) as kol\r\n"
    "from rpromet\r\n"
    "where kid=$KLIJENT and sifra=$SIFRA;\r\n";
constexpr const char* kStock1500 =
    "select ulaz-izlaz as stanje\r\n"
    "from lager\r\n"
    "where kid=$KLIJENT and magacin=$MAGACIN and sifra=$SIFRA;\r\n";
constexpr const char* kStock2000 =
    "select stanje\r\n"
    "from lager\r\n"
    "where kid=$KLIJENT and magacin=$MAGACIN and sifra=$SIFRA;\r\n";

// The register and the object come from the SysPos settings row; the article id is the caller's.
std::shared_ptr<TQuery> Query(const char* text, const std::string& id) {
    auto q = TQuery::New();
    q->Query = text;
    q->SetNoIVar("Klijent", SysPos->Get("Kli_Sifra"));
    q->SetNoIVar("Magacin", SysPos->Get("Obj_Sifra"));
    q->SetNoIVar("Sifra", rt::Value(id));
    return q;
}

// The one number a statement gives; 0 for no row.
std::optional<double> Single(const std::shared_ptr<relata::TRelata>& conn, const char* text,
                             const std::string& id) {
    auto res = relata::PGUSE(conn, rt::Value(Query(text, id)));
    // A null connection means the default connection oPg, and that connection's last failure
    // decides success.
    const std::shared_ptr<relata::TRelata>& used = conn ? conn : oPg;
    std::optional<double> out;
    // More than one row for the key gives no figure, and no row gives 0.
    if (res && used && used->LastFailure().kind == relata::PgFailure::Kind::None && res->rows <= 1)
        out = res->rows == 0 ? 0.0 : res->FieldGet(1L).Num().value();
    relata::PGCLOSE(res);
    return out;
}

}  // namespace

StockFigures ReadStockFigures(const std::shared_ptr<relata::TRelata>& master,
                              const std::string& id) {
    StockFigures f;
    // Without a master, the server figure is 0 rather than none.
    if (!SysPos->Get("Master_Present").Bool()) {
        f.unsent = Single(nullptr, kLocalTurnover, id);
        f.server = 0.0;
        return f;
    }
    f.unsent = Single(nullptr, kUnsent, id);
    // Blanks are removed, so a version written " 1.500" still matches.
    const std::string version = rt::StrTran(SysPos->Get("Master_Verzija").Text(), " ", "");
    // The unsent figure is already read; without a connected master the server figure stays none,
    // and so does it for any version other than the two below.
    if (!master || !master->Connected()) return f;
    if (version == "1.500") f.server = Single(master, kStock1500, id);
    else if (version == "2.000") f.server = Single(master, kStock2000, id);
    return f;
}

}  // namespace vido
