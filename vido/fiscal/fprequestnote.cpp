/*
 * Keeps a folder driver's pending receipt requests in vido_fiskal_zahtev, one row per register,
 * sale and driver. Every statement is keyed by those three values through Keyed. A write counts
 * only when the server returns a positive oid, and Read serves both single and full listings. The
 * answer limit is measured with placed_ago, computed on the server's clock, so it survives a
 * restart of this program.
 */
#include "vido/fiscal/fprequestnote.h"

#include <algorithm>

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/data/ttype.h"

namespace vido {

namespace {

// An upsert on (kid,dokid,driver): a new request of the same sale replaces the earlier one, clears
// any answer stored for it and restarts placed. note_oid links the row to the sale's vido_fiskal
// note, and is null when the sale has none.
constexpr const char* kNoteSql =
    "insert into vido_fiskal_zahtev (kid,dokid,driver,naziv,sadrzaj,note_oid,placed)\r\n"
    "select $KID,$DOKID,$DRIVER,$NAZIV,$SADRZAJ,\r\n"
    "(select oid from vido_fiskal where kid=$KID and dokid=$DOKID),clock_timestamp()\r\n"
    "on conflict (kid,dokid,driver) do update set naziv=excluded.naziv,"
    "sadrzaj=excluded.sadrzaj,odgovor=null,note_oid=excluded.note_oid,stamp=now(),"
    "placed=excluded.placed\r\n"
    "returning oid;\r\n";

// clock_timestamp is the actual current time rather than the transaction start, so the limit
// restarts at the moment of this placing.
constexpr const char* kPlacedSql =
    "update vido_fiskal_zahtev set placed=clock_timestamp()\r\n"
    "where kid=$KID and dokid=$DOKID and driver=$DRIVER returning oid;\r\n";

// Every request of the driver, or sale DOKID's alone; placed_ago on the server's clock (a clock
// set back reads 0, and nothing waits a day).
constexpr const char* kReadSql =
    "select z.dokid,z.naziv,z.sadrzaj,z.odgovor,z.note_oid is not null and not exists\r\n"
    "(select 1 from vido_fiskal f where f.oid=z.note_oid and not f.zavrsen) as settled,\r\n"
    "least(86400000,greatest(0,floor(extract(epoch from clock_timestamp()-z.placed)*1000)))"
    "::integer as placed_ago\r\n"
    "from vido_fiskal_zahtev z\r\n"
    "where z.kid=$KID and z.driver=$DRIVER and ($DOKID='' or z.dokid=$DOKID)\r\n"
    "order by z.stamp, z.oid;\r\n";

constexpr const char* kAnswerSql =
    "update vido_fiskal_zahtev set odgovor=$ODGOVOR\r\n"
    "where kid=$KID and dokid=$DOKID and driver=$DRIVER returning oid;\r\n";

constexpr const char* kDropSql =
    "delete from vido_fiskal_zahtev where kid=$KID and dokid=$DOKID and driver=$DRIVER;\r\n";

// Without a settings row the register key is empty, and every statement is keyed by that empty
// value.
std::string Register() { return SysPos ? SysPos->Get("Kli_Sifra").ToText() : std::string(); }

TQuery Keyed(const char* text, const std::string& driver, const std::string& dokid) {
    TQuery q;
    q.Query = text;
    q.SetNoIVar("KID", Register());
    q.SetNoIVar("DOKID", dokid);
    q.SetNoIVar("DRIVER", driver);
    return q;
}

std::vector<FpRequest> Read(const std::string& driver, const std::string& dokid) {
    std::vector<FpRequest> out;
    auto res = relata::PGUSE(nullptr, Keyed(kReadSql, driver, dokid).Result());
    if (!res) return out;
    for (res->GoTop(); !res->Eof(); res->Skip()) {
        FpRequest r;
        r.dokid = res->FieldGet("dokid").ToText();
        r.naziv = rt::AllTrim(res->FieldGet("naziv").ToText());
        r.sadrzaj = res->FieldGet("sadrzaj").ToText();
        // No answer reads as an empty text: an answer file is never empty once written.
        const std::string answer = res->FieldGet("odgovor").ToText();
        if (!answer.empty()) r.odgovor = answer;
        r.settled = res->FieldGet("settled").Bool();
        r.placedAgoMs = res->FieldGet("placed_ago").Int();
        out.push_back(r);
    }
    relata::PGCLOSE(res);
    return out;
}

bool Returned(const TQuery& q) {
    const rt::Value oid = relata::PGGET(nullptr, q.Result());
    // Only a positive numeric oid counts as written, so an update that matched no row reads as a
    // failure.
    return oid.IsNumber() && oid.Int() > 0;
}

}  // namespace

bool NoteRequest(const std::string& driver, const std::string& dokid, const std::string& naziv,
                 const std::string& sadrzaj) {
    TQuery q = Keyed(kNoteSql, driver, dokid);
    q.SetNoIVar("NAZIV", naziv);
    q.SetNoIVar("SADRZAJ", sadrzaj);
    return Returned(q);
}

bool NoteRequestPlaced(const std::string& driver, const std::string& dokid) {
    return Returned(Keyed(kPlacedSql, driver, dokid));
}

std::optional<FpRequest> NotedRequest(const std::string& driver, const std::string& dokid) {
    std::vector<FpRequest> found = Read(driver, dokid);
    if (found.empty()) return std::nullopt;
    // Read orders by stamp and oid, so the last row is the latest. The conflict key allows at most
    // one row per sale anyway.
    return found.back();
}

std::vector<FpRequest> NotedRequests(const std::string& driver) { return Read(driver, ""); }

bool NoteRequestAnswer(const std::string& driver, const std::string& dokid,
                       const std::string& answer) {
    TQuery q = Keyed(kAnswerSql, driver, dokid);
    q.SetNoIVar("ODGOVOR", answer);
    return Returned(q);
}

bool DropRequest(const std::string& driver, const std::string& dokid) {
    return relata::PGEXECREPEATABLE(nullptr, Keyed(kDropSql, driver, dokid).Result());
}

long long LimitLeftMs(const FpRequest& r, long long limitMs) {
    // Example: a limit of 30000 ms placed 12000 ms ago leaves 18000. Placed 40000 ms ago, it
    // clamps to 0. A placedAgoMs of 0 leaves the whole limit.
    return std::clamp(limitMs - r.placedAgoMs, 0LL, limitMs);
}

long long AwaitedLeftMs(const std::string& driver, long long limitMs) {
    long long left = 0;
    for (const FpRequest& r : NotedRequests(driver))
        if (!r.odgovor && !r.settled) left = std::max(left, LimitLeftMs(r, limitMs));
    return left;
}

}  // namespace vido
