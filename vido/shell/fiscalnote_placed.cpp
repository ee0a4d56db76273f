/*
 * Writes and reads the one placing row per note in vido_fiskal_fajl, each statement finding the
 * note by the register code from SysPos and the document id. NotePlacing inserts or overwrites the
 * row through the note's oid, and NotePlacingState changes only its state; both report success by
 * whether the statement returned an oid. NotedPlacing reads the note and its row together in one
 * left join. NotePlacing must have written the row first, since NotePlacingState updates an
 * existing row and finds nothing to change otherwise.
 */
#include "vido/shell/fiscalnote_placed.h"

#include <QCryptographicHash>

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"

namespace vido {

namespace {

// The insert selects from vido_fiskal, so with no note of kid and dokid nothing is inserted and no
// oid returns; an existing row of the note is overwritten and its stamp refreshed, so a repeated
// placing never adds a second row.
constexpr const char* kPlacingSql =
    "insert into vido_fiskal_fajl (fiskal,fajl,sazetak,velicina,stanje)\r\n"
    "select oid,$FAJL,$SAZETAK,$VELICINA,$STANJE from vido_fiskal\r\n"
    "where kid=$KID and dokid=$DOKID\r\n"
    "on conflict (fiskal) do update set fajl=excluded.fajl,sazetak=excluded.sazetak,"
    "velicina=excluded.velicina,stanje=excluded.stanje,stamp=now()\r\n"
    "returning oid;\r\n";

// Only the state and stamp change; without a row for the note nothing is updated and nothing is
// returned.
constexpr const char* kStateSql =
    "update vido_fiskal_fajl set stanje=$STANJE,stamp=now()\r\n"
    "where fiskal=(select oid from vido_fiskal where kid=$KID and dokid=$DOKID)\r\n"
    "returning oid;\r\n";

// The left join keeps the note even without a placing row, whose columns then come back empty.
constexpr const char* kReadSql =
    "select f.fp_mark,p.fajl,p.sazetak,p.velicina,p.stanje\r\n"
    "from vido_fiskal f left join vido_fiskal_fajl p on p.fiskal=f.oid\r\n"
    "where f.kid=$KID and f.dokid=$DOKID;\r\n";

// With no SysPos the KID variable is set to empty text instead of failing here.
TQuery Keyed(const char* text, const std::string& dokId) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", SysPos ? SysPos->Get("Kli_Sifra").ToText() : std::string());
    q.SetNoIVar("DOKID", dokId);
    return q;
}

// The state is stored as its one-character code, for example FilePlacing::Placed becomes "P".
std::string StateText(FilePlacing state) { return std::string(1, char(state)); }

// True only when the first value returned is a positive number, the returned oid; no returned row
// gives false.
bool Returned(const TQuery& q) {
    const rt::Value oid = relata::PGGET(nullptr, q.Result());
    return oid.IsNumber() && oid.Int() > 0;
}

}  // namespace

std::string FileDigest(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

bool NotePlacing(const std::string& dokId, const NotedFile& file) {
    TQuery q = Keyed(kPlacingSql, dokId);
    q.SetNoIVar("FAJL", file.file);
    q.SetNoIVar("SAZETAK", file.digest);
    // The size is passed as a number with 0 decimals.
    q.SetNoIVar("VELICINA", rt::Number(double(file.size), 0));
    q.SetNoIVar("STANJE", StateText(file.state));
    return Returned(q);
}

bool NotePlacingState(const std::string& dokId, FilePlacing state) {
    TQuery q = Keyed(kStateSql, dokId);
    q.SetNoIVar("STANJE", StateText(state));
    return Returned(q);
}

PlacingRecord NotedPlacing(const std::string& dokId) {
    PlacingRecord out;
    auto res = relata::PGUSE(nullptr, Keyed(kReadSql, dokId).Result());
    // read stays false when the query gives no result set, telling a failed read apart from a
    // missing note.
    if (!res) return out;
    out.read = true;
    res->GoTop();
    // No row means no note: noted stays false and mark keeps -1.
    if (!res->Eof()) {
        out.noted = true;
        out.mark = res->FieldGet("fp_mark").Int();
        const std::string state = rt::AllTrim(res->FieldGet("stanje").ToText());
        // A missing placing row leaves stanje empty, so file stays empty; only a one-character
        // state builds the record.
        if (state.size() == 1) {
            NotedFile f;
            f.file = rt::AllTrim(res->FieldGet("fajl").ToText());
            f.digest = rt::AllTrim(res->FieldGet("sazetak").ToText());
            f.size = res->FieldGet("velicina").Int();
            f.state = FilePlacing(state[0]);
            out.file = f;
        }
    }
    // The result set is released on every path that opened it.
    relata::PGCLOSE(res);
    return out;
}

}  // namespace vido
