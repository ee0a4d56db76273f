#include "vido/sale/saledocs.h"

#include "runtime/text.h"
#include "vido/data/tquery.h"

namespace vido {

std::shared_ptr<TQuery> LinesQuery(const std::string& kid, const std::string& dokId) {
    auto q = TQuery::New();
    // The inner select names oid once: the table's own column is the row identity.
    q->Query =
        "select s.dokstav as rbroj, a.orgsifra as sifra, a.naziv, a.jm, s.kol, s.cena, s.iznos, "
        "s.oid\r\n"
        "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID #OID) s\r\n"
        "left outer join artikli a on a.sifra=s.sifra\r\n"
        "order by dokstav;\r\n";
    q->SetNoIVar("Klijent", rt::Value(kid));
    q->SetNoIVar("DokId", rt::Value(dokId));
    return q;
}

}  // namespace vido
