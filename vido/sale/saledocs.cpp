/*
 * Builds document identifiers and the statements that read a document kind's highest number and a
 * document's lines. NextDokId asks the database for the highest number of the kind and hands the
 * next one to MakeDokId, which checks the range and formats it.
 */
#include "vido/sale/saledocs.h"

#include "platform/gui/picture.h"
#include "relata/globals.h"
#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/tquery.h"
#include "vido/shell/texthelpers.h"

namespace vido {

std::optional<std::string> MakeDokId(const std::string& objekat, const std::string& vd, long number) {
    // A number outside 1 .. kMaxDocNumber gives no identifier; otherwise it is left-padded with
    // '0' to six digits, so 42 gives objekat + vd + "000042".
    if (number < 1 || number > kMaxDocNumber) return std::nullopt;
    return objekat + vd + rt::PadL(std::to_string(number), 6, U'0');
}

std::string MaxBrojSql(const std::string& kid, const std::string& objekat, const std::string& vd) {
    return "select max(broj) from vido_dok where kid=" + QUOTELITERAL(kid) +
           " and objekat=" + QUOTELITERAL(objekat) + " and vd=" + QUOTELITERAL(vd) + ";";
}

std::optional<std::string> NextDokId(const std::string& kid, const std::string& objekat,
                                     const std::string& vd, std::string* error) {
    const rt::Value top = relata::PGGET(nullptr, MaxBrojSql(kid, objekat, vd));
    // The maximum may come back as a number or as text; a NIL result (no documents of the kind
    // yet) counts as 0, so numbering starts at 1.
    const long last = top.IsNumber() ? long(top.Int()) : long(STRTONUM(top.ToText()).value());
    auto id = MakeDokId(objekat, vd, (top.IsNil() ? 0 : last) + 1);
    if (!id && error)
        *error = "Iskorisceni su svi brojevi dokumenata (" + std::to_string(kMaxDocNumber) +
                 ") za vrstu " + vd + " !";
    return id;
}

std::string DokIdPicture(const std::string& dokId) {
    // The picture splits the identifier 3-3-6: "ABC123000042" is shown as "ABC-123-000042".
    return platform::Transform(rt::Value(dokId), "@R XXX-XXX-XXXXXX");
}

std::shared_ptr<TQuery> LinesQuery(const std::string& kid, const std::string& dokId) {
    auto q = TQuery::New();
    // The inner select names oid once: the table's own column is the row identity.
    q->Query =
        "select s.dokstav as rbroj, a.orgsifra as sifra, a.naziv, a.jm, s.kol, s.cena, s.iznos, s.oid\r\n"
        "from (select * from vido_stav where kid=$KLIJENT and dokid=$DOKID #OID) s\r\n"
        "left outer join artikli a on a.sifra=s.sifra\r\n"
        "order by dokstav;\r\n";
    q->SetNoIVar("Klijent", rt::Value(kid));
    q->SetNoIVar("DokId", rt::Value(dokId));
    return q;
}

}  // namespace vido
