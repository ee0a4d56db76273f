/*
 * Settles notes from the server's own records. DropStoredNotes collects the notes of a shop and
 * working year whose document already exists in vido_dok and drops them all in one execution built
 * from their DropPendingSql texts. NoteSentNothing adds up the sent and acknowledged records of
 * one note.
 */
#include "vido/shell/fiscalnote_settle.h"

#include "relata/pgquery.h"
#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"
#include "vido/shell/fiscalnote.h"

namespace vido {

namespace {

// vido_dok unqualified is the working year's, as every store writes it.
constexpr const char* kStoredNotesSql =
    "select f.dokid from vido_fiskal f\r\n"
    "where f.kid=$KID and left(f.dokid,3)=$OBJEKAT and f.dok_godina in ($GODINA,'')\r\n"
    "and exists (select 1 from vido_dok d where d.kid=f.kid and d.dokid=f.dokid)\r\n"
    "order by f.dokid;\r\n";

// Sent or acknowledged: a driver may have recorded either.
constexpr const char* kSentCountSql =
    "select (select count(*) from vido_fiskal_sent where kid=$KID and dokid=$DOKID)\r\n"
    "+ (select count(*) from vido_fiskal_ack where kid=$KID and dokid=$DOKID);\r\n";

}  // namespace

bool DropStoredNotes(const std::string& kid, const std::string& objekat) {
    TQuery q;
    q.Query = kStoredNotesSql;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("OBJEKAT", objekat);
    // Notes of the working year and those with an empty dok_godina are both taken.
    q.SetNoIVar("GODINA", rt::AllTrim(SysApp->Get("Godina").Text()));
    auto res = relata::PGUSE(nullptr, q.Result());
    // When the notes cannot be read, nothing is built or run.
    if (!res) return false;
    std::string drops;
    for (res->GoTop(); !res->Eof(); res->Skip())
        drops += DropPendingSql(kid, res->FieldGet("dokid").ToText());
    relata::PGCLOSE(res);
    // No stored notes means nothing to run, which counts as success.
    return drops.empty() || relata::PGEXECREPEATABLE(nullptr, drops);
}

std::optional<bool> NoteSentNothing(const std::string& kid, const std::string& dokId) {
    TQuery q;
    q.Query = kSentCountSql;
    q.SetNoIVar("KID", kid);
    q.SetNoIVar("DOKID", dokId);
    const rt::Value sent = relata::PGGET(nullptr, q.Result());
    // A value that is not a number leaves the answer open instead of guessing either way.
    if (!sent.IsNumber()) return std::nullopt;
    // Example: 2 sent rows and 1 acknowledged row give 3, so the answer is false.
    return sent.Int() == 0;
}

}  // namespace vido
