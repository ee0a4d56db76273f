#include "vido/shell/creditholds.h"

#include "runtime/text.h"
#include "vido/data/sysrecords.h"
#include "vido/data/tquery.h"

namespace vido {

namespace {

// vido_dok and vido_stav are the working year's (the search path). A note's document is
// looked for there only when the note is of that year: another year's document of the same
// number is another document, so such a note stands.
constexpr const char* kStandingSql =
    "select n.oid as zapis, n.godina, n.stav_oid, n.kid, n.dokid, f.stamp as od\r\n"
    "from vido_fiskal_stav n join vido_fiskal f on f.kid=n.kid and f.dokid=n.dokid\r\n"
    "where not (f.dok_godina in ($RADNA,'') and exists (select 1 from vido_dok d where "
    "d.kid=f.kid and d.dokid=f.dokid))\r\n"
    "union all\r\n"
    "select h.oid, h.godina, h.stav_oid, h.kid, h.dokid, h.od\r\n"
    "from vido_naplata h\r\n"
    "where exists (select 1 from vido_stav c where c.oid=h.kopija and c.kid=h.kid and "
    "c.dokid=h.dokid and not c.stt_rob)\r\n"
    "and not exists (select 1 from vido_dok d where d.kid=h.kid and d.dokid=h.dokid)\r\n";

}  // namespace

std::string StandingHoldsSql() {
    TQuery q;
    q.Query = kStandingSql;
    q.SetNoIVar("RADNA", rt::Value(rt::AllTrim(SysApp->Get("Godina").ToText())));
    return q.Result();
}

}  // namespace vido
