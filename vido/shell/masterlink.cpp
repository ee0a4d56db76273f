/*
 * Builds libpq connection texts for the master server from the settings row and asks the local
 * server, through dblink, to hold the link "mpersist" to it. The client library's version is read
 * at run time by loading the library and calling PQlibVersion. From it, require_auth is added only
 * for a library that knows it. Opening sends the text as a bound parameter, then sets the link
 * session's search path and date style with dblink_exec.
 */
#include "vido/shell/masterlink.h"

#include <dlfcn.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "relata/globals.h"
#include "relata/pgquery.h"
#include "relata/pqlib.h"
#include "relata/trelata.h"
#include "relata/tresult.h"
#include "runtime/text.h"
#include "runtime/ui.h"
#include "vido/data/sysrecords.h"
#include "vido/shell/serverwait.h"
#include "vido/shell/session.h"
#include "vido/shell/settings.h"

namespace vido {

namespace {

// The first client library that knows require_auth.
constexpr int kRequireAuthVersion = 160000;

constexpr const char* kOpenLink = "select dblink_connect('mpersist', $1);";
constexpr const char* kCloseLink = "select dblink_disconnect('mpersist');";
constexpr const char* kLinkDateStyle =
    "select dblink_exec('mpersist','set datestyle to sql, dmy;');";

// The year's search-path statement, run inside the link's own session.
std::string LinkSearchPath() {
    return "select dblink_exec('mpersist','" + YearSearchPath() + "');";
}

// The version of the client library the program loads (PQlibVersion, 160002 for 16.2); 0
// when unknown.
int ClientLibVersion() {
    // Loaded with local symbols only and closed again right after the call; 0 when the library or
    // the symbol is missing.
    void* lib = ::dlopen(relata::PqLib::DefaultFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 0;
    auto version = reinterpret_cast<int (*)()>(::dlsym(lib, "PQlibVersion"));
    const int v = version ? version() : 0;
    ::dlclose(lib);
    return v;
}

std::string Setting(const char* name) { return rt::AllTrim(SysPos->Get(name).Text()); }

// The connection text goes as a bound parameter: it never appears in the statement, so
// neither the server's log nor an error message can repeat the password.
bool ExecOpen(const std::string& connInfo) {
    // Held false while the statement runs, and set true again before either return.
    lPgReady = false;
    rt::WaitPointer(true);
    relata::LongerAnswerWait longer(nullptr, kLongWaitMs);
    const bool sent =
        oPg->ExecParams(kOpenLink, 1, {}, {std::optional<std::string>(connInfo)}, {}, {}, 0);
    rt::WaitPointer(false);
    // When nothing was sent, the message comes from the connection; otherwise it comes from the
    // result. An empty message means success.
    std::string error = !sent ? oPg->ErrorMessage()
                              : (oPg->Result ? oPg->Result->ResultErrorMessage() : std::string());
    lPgReady = true;
    if (sent && error.empty()) return true;
    // The title gives the result status when a result came back, otherwise "Exec".
    rt::MsgBox(error, sent && oPg->Result ? "Result:" + std::to_string(oPg->Result->ResultStatus())
                                          : "Exec");
    return false;
}

}  // namespace

std::string ConnParam(const std::string& keyword, const std::string& value) {
    std::string out = keyword + "='";
    for (char c : value) {
        // A value of it's becomes 'it\'s', and a blank inside a value stays safe within the
        // quotes.
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string MasterConnOptions(int libVersion) {
    std::string options = " " + ConnParam("sslmode", Settings().MasterSslMode());
    // Version 150000 gets only sslmode, while 160002 also gets require_auth='!password', which
    // refuses clear-text password authentication.
    if (libVersion >= kRequireAuthVersion) options += " " + ConnParam("require_auth", "!password");
    return options;
}

std::string MasterConnOptions() { return MasterConnOptions(ClientLibVersion()); }

std::string MasterConnInfo() { return MasterConnInfo(ClientLibVersion()); }

std::string MasterConnInfo(int libVersion) {
    return ConnParam("host", Setting("Master_Host")) + " " +
           ConnParam("port", std::to_string(Settings().MasterPort())) + " " +
           ConnParam("dbname", Setting("Master_Db")) + " " +
           ConnParam("user", Setting("Master_User")) + " " +
           ConnParam("password", Setting("Master_Pass")) + MasterConnOptions(libVersion);
}

bool MasterPersist() {
    // False without a settings row; both flags must be set.
    return SysPos && SysPos->Get("Master_Present").Bool() && SysPos->Get("Master_Persist").Bool();
}

bool MasterLinkOpen() {
    // The link is made by the server's own client library, of its version at best.
    if (!ExecOpen(MasterConnInfo(std::min(ClientLibVersion(), oPg->ServerVersion())))) return false;
    // Both run only after the link opened; their outcome does not change the true result.
    relata::PGEXEC(nullptr, LinkSearchPath());
    relata::PGEXEC(nullptr, kLinkDateStyle);
    return true;
}

void MasterLinkClose() { relata::PGEXEC(nullptr, kCloseLink); }

}  // namespace vido
