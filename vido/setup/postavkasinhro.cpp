/*
 * Copies the firm's and the shop's thirteen columns from a master server into the local postavka
 * row. RunSinhro checks the input, opens its own master connection and picks the statement for the
 * master's version. It reads the first row by the thirteen column names and writes them with the
 * local update, and a Disconnect guard closes the connection on every return. The password helpers
 * decide whether a stored master password may be reused for the typed host, database and user.
 */
#include "vido/setup/postavkasinhro.h"

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "vido/data/tquery.h"
#include "vido/shell/masterlink.h"
#include "vido/shell/settings.h"

namespace vido {

namespace {

// A main register running this program: its own settings row.
constexpr const char* kMaster0000 =
    "select kli_sifra, kli_pib, kli_naziv, kli_adresa, kli_mesto, kli_mb, kli_sd, "
    "kli_obveznik,\r\n"
    "obj_sifra, obj_naziv, obj_adresa, obj_mesto, obj_maska\r\n"
    "from postavka;\r\n";

// The register is the master's shop row 00<client>/<first two of the register code>; the
// firm is its partner.
constexpr const char* kMaster1500 =
    "select substr(k.sifra,3,3)::char(3) as kli_sifra, k.pib as kli_pib, k.naziv as kli_naziv, "
    "k.adresa as kli_adresa, k.mesto as kli_mesto, k.mb as kli_mb, k.sd as kli_sd, case when "
    "k.pdv_obv='D' then true else false end as kli_obveznik,\r\n"
    "p.sifra as obj_sifra, p.naziv as obj_naziv, p.adresa as obj_adresa, p.mesto as obj_mesto, "
    "case p.tip_a when 'G' then 'XXXXX' when 'F' then substr(p.partner,3,3)||'XX' when 'L' then "
    "substr(p.partner,3,3)||p.sifra end::char(6) as obj_maska\r\n"
    "from (select * from magacini where partner='00'||$KLIJENT and sifra=substr($POS,1,2)) p\r\n"
    "left outer join partneri k on k.sifra=p.partner;\r\n";

// The register is the client's active shop row with its code; the shop is the row it
// belongs to.
constexpr const char* kMaster2000 =
    "select k.sifra as kli_sifra, k.pib as kli_pib, k.naziv as kli_naziv, k.adresa as "
    "kli_adresa, k.mesto as kli_mesto, k.mb as kli_mb, k.sd as kli_sd, case when k.pdv_obv='D' "
    "then true else false end as kli_obveznik,\r\n"
    "m.sifra as obj_sifra, m.naziv as obj_naziv, m.adresa as obj_adresa, m.mesto as obj_mesto, "
    "m.maska as obj_maska\r\n"
    "from (select * from magacini where klijent=$KLIJENT and sifra=$POS and status=true) p\r\n"
    "left outer join klijenti k on k.sifra=p.klijent\r\n"
    "left outer join magacini m on m.klijent=p.klijent and m.sifra=p.pripada;\r\n";

// Each parameter is a column of SinhroColumns in capitals, which WriteLocal relies on.
constexpr const char* kUpdate =
    "update postavka\r\n"
    "set kli_sifra=$KLI_SIFRA, kli_pib=$KLI_PIB, kli_naziv=$KLI_NAZIV, kli_adresa=$KLI_ADRESA, "
    "kli_mesto=$KLI_MESTO, kli_mb=$KLI_MB, kli_sd=$KLI_SD, kli_obveznik=$KLI_OBVEZNIK,\r\n"
    "obj_sifra=$OBJ_SIFRA, obj_naziv=$OBJ_NAZIV, obj_adresa=$OBJ_ADRESA, obj_mesto=$OBJ_MESTO, "
    "obj_maska=$OBJ_MASKA,\r\n"
    "stamp=now();\r\n";

bool Blank(const std::string& text) { return rt::AllTrim(text).empty(); }

// The master's first row, or null when it gave none (also after a refused statement,
// which the library has shown).
std::shared_ptr<TType> MasterRow(const std::shared_ptr<relata::TRelata>& conn,
                                 const SinhroInput& in) {
    auto q = TQuery::New();
    // Version, client and register code are trimmed before use, so blanks typed around them do not
    // reach the master.
    q->Query = MasterStatement(rt::AllTrim(in.version.Text()));
    q->SetNoIVar("KLIJENT", rt::Value(rt::AllTrim(in.klijent)));
    q->SetNoIVar("POS", rt::Value(rt::AllTrim(in.pos)));
    auto res = relata::PGUSE(conn, rt::Value(q));
    std::shared_ptr<TType> row;
    if (res && res->Exist()) {
        res->GoTop();
        row = TType::New();
        // Columns are copied by name, so every master statement must alias its output to these
        // thirteen names.
        for (const std::string& column : SinhroColumns())
            row->SetNoIVar(column, res->FieldGet(column));
    }
    relata::PGCLOSE(res);
    return row;
}

bool WriteLocal(const TType& row) {
    auto q = TQuery::New();
    q->Query = kUpdate;
    for (const std::string& column : SinhroColumns())
        q->SetNoIVar(rt::Upper(column), row.Get(column));
    return relata::PGEXEC(nullptr, rt::Value(q));
}

// Disconnects the master whatever way the transfer leaves.
struct Disconnect {
    std::shared_ptr<relata::TRelata> conn;
    ~Disconnect() {
        if (conn->Connected()) conn->DisConnect();
    }
};

}  // namespace

const std::vector<std::string>& SinhroColumns() {
    static const std::vector<std::string> columns{
        "kli_sifra",    "kli_pib",   "kli_naziv", "kli_adresa", "kli_mesto", "kli_mb",   "kli_sd",
        "kli_obveznik", "obj_sifra", "obj_naziv", "obj_adresa", "obj_mesto", "obj_maska"};
    return columns;
}

bool SinhroComplete(const SinhroInput& in) {
    for (const std::string* text : {&in.klijent, &in.pos, &in.host, &in.db, &in.user, &in.pass})
        if (Blank(*text)) return false;
    // A NIL version counts as not chosen before its text is looked at.
    return !in.version.IsNil() && !Blank(in.version.Text());
}

std::string SinhroPassword(const std::string& typed, const SinhroInput& in,
                           const SinhroInput& stored) {
    // A typed password is returned untrimmed.
    if (!Blank(typed)) return typed;
    const bool same = rt::AllTrim(in.host) == rt::AllTrim(stored.host) &&
                      rt::AllTrim(in.db) == rt::AllTrim(stored.db) &&
                      rt::AllTrim(in.user) == rt::AllTrim(stored.user);
    return same ? stored.pass : "";
}

bool SinhroNeedsTypedPassword(const std::string& typed, const SinhroInput& in,
                              const SinhroInput& stored) {
    SinhroInput rest = in;
    // Filling the password with "-" lets SinhroComplete test only the other five texts and the
    // version.
    rest.pass = "-";
    return Blank(in.pass) && Blank(typed) && !Blank(stored.pass) && SinhroComplete(rest);
}

std::string MasterStatement(const std::string& version) {
    if (version == "0.000") return kMaster0000;
    if (version == "1.500") return kMaster1500;
    if (version == "2.000") return kMaster2000;
    return {};
}

std::string SinhroUpdateStatement() { return kUpdate; }

std::string SinhroConnInfo(const SinhroInput& in, int port) {
    // Fields go in the order host, port, dbname, user, password, each value trimmed and joined by
    // single spaces.
    return ConnParam("host", rt::AllTrim(in.host)) + " " + ConnParam("port", std::to_string(port)) +
           " " + ConnParam("dbname", rt::AllTrim(in.db)) + " " +
           ConnParam("user", rt::AllTrim(in.user)) + " " +
           ConnParam("password", rt::AllTrim(in.pass));
}

SinhroResult RunSinhro(const SinhroInput& in) {
    SinhroResult out;
    // Incomplete input returns the default Incomplete outcome without creating a connection.
    if (!SinhroComplete(in)) return out;
    Disconnect master{relata::TRelata::New()};
    // MasterConnOptions is appended after the five keyword values.
    if (!master.conn->Connect(SinhroConnInfo(in, Settings().MasterPort()) + MasterConnOptions())) {
        out.outcome = SinhroOutcome::NoServer;
        return out;
    }
    // The results of these session settings are not checked; the transfer goes on either way.
    relata::PGEXEC(master.conn, "set search_path to public, root, funkcije;");
    relata::PGEXEC(master.conn, "set datestyle to sql, dmy;");
    relata::PGTYPES(master.conn);
    std::shared_ptr<TType> row = MasterRow(master.conn, in);
    // A refused statement and a missing shop row both end here as NotActive.
    if (!row) {
        out.outcome = SinhroOutcome::NotActive;
        return out;
    }
    if (!WriteLocal(*row)) {
        out.outcome = SinhroOutcome::UpdateFailed;
        return out;
    }
    // Every return leaves the block through master's destructor, which disconnects.
    out.outcome = SinhroOutcome::Done;
    out.row = row;
    return out;
}

std::string SinhroMessage(SinhroOutcome outcome) {
    switch (outcome) {
        case SinhroOutcome::Incomplete: return "Nepotpuni podaci !";
        case SinhroOutcome::NoServer: return "Master server nije u funkciji !";
        case SinhroOutcome::NotActive: return "Uneto mesto prodaje nije aktivno !";
        case SinhroOutcome::UpdateFailed: return "Neuspesan prenos podataka !";
        case SinhroOutcome::Done: return {};
    }
    // Reached only for a value outside the enum's five.
    return {};
}

}  // namespace vido
