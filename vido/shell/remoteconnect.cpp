/*
 * Opens a connection to the master server, sets its search path, date style, types and schemas
 * through the session helpers, and takes it down again.
 */
#include "vido/shell/remoteconnect.h"

#include "relata/pgquery.h"
#include "relata/trelata.h"
#include "vido/shell/masterlink.h"
#include "vido/shell/session.h"

namespace vido {

std::shared_ptr<relata::TRelata> REMOTECONNECT() {
    auto conn = relata::TRelata::New();
    if (!conn->Connect(MasterConnInfo())) {
        // A refused connection is still disconnected before null is returned.
        conn->DisConnect();
        return nullptr;
    }
    SessionStatement(conn, YearSearchPath());
    SessionStatement(conn, "set datestyle to sql, dmy;");
    relata::PGTYPES(conn);
    AddSchemas(conn);
    return conn;
}

void REMOTEDISCONNECT(const std::shared_ptr<relata::TRelata>& conn) {
    if (!conn) return;
    RemoveSchemas(conn);
    conn->DisConnect();
}

}  // namespace vido
