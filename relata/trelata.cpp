#include "relata/trelata.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <set>
#include <string_view>

#include "relata/globals.h"
#include "relata/lossreset.h"
#include "relata/tresult.h"
#include "runtime/errorlog.h"
#include "runtime/ui.h"

std::shared_ptr<relata::TRelata> oPg;

namespace relata {

namespace {

// A value too large or too long for its column is a typing matter: said in Serbian, with the
// server's words in the error log. Other failures show the server's words.
void ShowServerFailure(const PgFailure& f, int status) {
    if (f.sqlState == "22003" || f.sqlState == "22001") {
        rt::ErrorLog(f.sqlState + " " + f.message + " | " + f.statement);
        rt::MsgBox("Vrednost je prevelika.", "Greska");
        return;
    }
    rt::MsgBox(f.message, "Result:" + std::to_string(status));
}

// A connection the program had that is gone: the cashier learns that the server cannot be
// reached, the error log keeps the client library's words.
constexpr const char* kServerGone =
    "Server baze podataka nije dostupan.\r\nProverite server i mrezu, pa pokusajte ponovo.";
constexpr const char* kCutTransaction =
    "the connection was lost inside a transaction: its statements are not run on a new one";

// The first word of a statement from `from` on, in lower case; end: just after it.
std::string FirstWord(std::string_view sql, std::size_t from = 0, std::size_t* end = nullptr) {
    std::size_t i = std::min(sql.find_first_not_of(" \t\r\n(", from), sql.size());
    std::string word;
    for (; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
        word += char(std::tolower(static_cast<unsigned char>(sql[i])));
    if (end) *end = i;
    return word;
}

// commit or end: 'c'; rollback or abort (not to a savepoint): 'r'; else 0.
char TransactionEnd(std::string_view sql) {
    std::size_t end = 0;
    const std::string word = FirstWord(sql, 0, &end);
    if (word == "commit" || word == "end") return 'c';
    if (word != "rollback" && word != "abort") return 0;
    const std::string then = FirstWord(sql, end);
    return then == "to" || then == "prepared" ? 0 : 'r';
}

// The client library's keyword and value arrays of (keyword, value) pairs, each ended by null.
struct Keywords {
    explicit Keywords(const std::vector<std::pair<std::string, std::string>>& params) {
        for (const auto& [key, value] : params) {
            keys.push_back(key.c_str());
            values.push_back(value.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
    }
    std::vector<const char*> keys, values;
};

constexpr int kPollFailed = 0;   // PGRES_POLLING_FAILED
constexpr int kPollReading = 1;  // PGRES_POLLING_READING
constexpr int kPollOk = 3;       // PGRES_POLLING_OK

// Drives a connection started without blocking until it is made, has failed, or the
// deadline has passed.
bool PollConnected(const PqLib* lib, PgConn* conn, std::chrono::steady_clock::time_point until,
                   std::string& why) {
    if (!conn || PQSTATUS(lib, conn) == 1) return false;
    for (int state = 2;;) {  // PGRES_POLLING_WRITING, as the client library begins
        if (state == kPollOk) return true;
        if (state == kPollFailed) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        pollfd fd{PQSOCKET(lib, conn), short(state == kPollReading ? POLLIN : POLLOUT), 0};
        const int ready = left > 0 ? ::poll(&fd, 1, int(left)) : 0;
        if (ready == 0) {
            why = "no answer from the server within " + std::to_string(TRelata::kReopenMillis) +
                  " ms";
            return false;
        }
        if (ready < 0 && errno != EINTR) return false;
        state = PQCONNECTPOLL(lib, conn);
    }
}

}  // namespace

namespace {

// Puts the busy flag and the wait pointer back however a statement is left, also when an
// observer or a message box throws.
class BusyScope {
public:
    BusyScope() { lPgReady = false; }
    ~BusyScope() {
        try {
            PointerOff();
        } catch (...) {
        }
        lPgReady = true;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    void PointerOn() {
        pointer_ = true;
        rt::WaitPointer(true);
    }
    void PointerOff() {
        if (!pointer_) return;
        pointer_ = false;
        rt::WaitPointer(false);
    }

private:
    bool pointer_ = false;
};

constexpr int kDiagSqlState = 'C';  // PG_DIAG_SQLSTATE
constexpr int kSingleTuple = 9;     // PGRES_SINGLE_TUPLE

// Reads the connection to the end of the statement, however the reader is left, so that it
// takes the next one.
class Drain {
public:
    Drain(const PqLib* lib, PgConn* conn) : lib_(lib), conn_(conn) { Run(); }
    ~Drain() { Run(); }
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;
    // The connection was given up: nothing is left to read.
    void Forget() { conn_ = nullptr; }
    void Run() {
        if (!conn_) return;
        while (PgResult* r = PQGETRESULT(lib_, conn_)) {
            const bool stop = StopsReading(lib_, conn_, PQRESULTSTATUS(lib_, r));
            PQCLEAR(lib_, r);
            if (stop) return;
        }
    }

private:
    const PqLib* lib_;
    PgConn* conn_;
};

}  // namespace

std::string ElideSecrets(const std::string& sql) {
    // password=value or password='value' (a connection text, backslash escapes), and
    // password 'value' (SQL, quotes doubled); the word itself and its spacing stay.
    constexpr std::string_view kWord = "password";
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string out;
    std::size_t i = 0;
    while (i < sql.size()) {
        bool word = sql.size() - i >= kWord.size();
        for (std::size_t k = 0; word && k < kWord.size(); ++k)
            word = std::tolower(static_cast<unsigned char>(sql[i + k])) == kWord[k];
        if (!word) {
            out += sql[i++];
            continue;
        }
        std::size_t j = i + kWord.size();
        while (j < sql.size() && space(sql[j])) ++j;
        const bool keyValue = j < sql.size() && sql[j] == '=';
        if (keyValue) {
            ++j;
            while (j < sql.size() && space(sql[j])) ++j;
        } else if (j == i + kWord.size()) {
            out.append(sql, i, kWord.size());  // "passwords", "password_x": not a secret
            i += kWord.size();
            continue;
        }
        std::size_t v = j;
        const bool escaped = !keyValue && v + 1 < sql.size() && (sql[v] == 'E' || sql[v] == 'e') &&
                             sql[v + 1] == '\'';
        if (escaped) ++v;
        std::size_t end = v;
        if (end < sql.size() && sql[end] == '\'') {
            for (++end; end < sql.size(); ++end) {
                if ((keyValue || escaped) && sql[end] == '\\') {
                    ++end;
                } else if (sql[end] == '\'') {
                    if (keyValue || end + 1 >= sql.size() || sql[end + 1] != '\'') break;
                    ++end;  // a doubled quote inside the literal
                }
            }
            if (end < sql.size()) ++end;
        } else if (keyValue) {
            while (end < sql.size() && !space(sql[end]) && sql[end] != '\'') ++end;
        }
        if (end == j) {  // nothing that looks like a value
            out.append(sql, i, j - i);
            i = j;
            continue;
        }
        out.append(sql, i, j - i);
        out += keyValue ? "***" : "'***'";
        i = end;
    }
    return out;
}

std::shared_ptr<TRelata> TRelata::New(const std::string& library) {
    return std::make_shared<TRelata>(library);
}

TRelata::TRelata(const std::string& library)
    : handle_(PqLib::Load(library.empty() ? PqLib::DefaultFile() : library)) {}

TRelata::~TRelata() { ReleaseConn(); }

void TRelata::ReleaseConn() {
    if (conn_) PQFINISH(lib(), conn_);
    conn_ = nullptr;
}

std::shared_ptr<TResult> TRelata::MakeResult(PgResult* res) {
    return TResult::New(std::static_pointer_cast<TRelata>(weak_from_this().lock()), res, Types,
                        handle_);
}

// --- connecting -------------------------------------------------------------------------

bool TRelata::Connect(const std::string& conninfo) {
    Types = rt::Value::NewArray();
    Tables = rt::Value::NewArray();
    connected_ = false;
    if (!ConnectStart(conninfo)) return false;  // it closes a connection still held
    connected_ = true;
    Version = VersionFromNumber(ServerVersion());
    pid_ = BackendPID();
    rt::Value ip = SingleValue("select host(client_addr)::bpchar from pg_stat_activity where " +
                               PidColumn(Version) + "=pg_backend_pid();");
    if (!ip.IsNil()) ip_ = ip;
    return true;
}

bool TRelata::SetDbLogin(const std::string& host, const std::string& port,
                         const std::string& options, const std::string& /*tty*/,
                         const std::string& dbName, const std::string& user,
                         const std::string& password) {
    // The client library has ignored the debug terminal for a long time. As with
    // PQsetdbLogin, a database name may be a whole connection text that the other
    // arguments override.
    ReleaseConn();
    session_.clear();
    return Adopt(Open(dbName, {{"host", host},
                               {"port", port},
                               {"options", options},
                               {"user", user},
                               {"password", password}}));
}

void TRelata::DisConnect() {
    if (!connected_) return;
    ReleaseConn();
    connected_ = false;
    session_.clear();
    params_.clear();
    cut_ = false;
}

bool TRelata::Reset() {
    if (!conn_) return false;
    PQRESET(lib(), conn_);
    if (PQSTATUS(lib(), conn_) != 0) {
        // The handle goes; what it was opened with stays, so a later statement opens it again.
        lastError_ = PqText(PQERRORMESSAGE(lib(), conn_));
        ReleaseConn();
        return false;
    }
    // The server started a new session: what the program set in the old one is gone.
    PrepareSession();
    for (const std::string& sql : session_) RunQuiet(sql);
    return true;
}

PgConn* TRelata::Open(const std::string& conninfo,
                      const std::vector<std::pair<const char*, std::string>>& extra) {
    cut_ = false;
    // A server that stops answering is noticed: the connection text may set its own values,
    // which come after these and win.
    params_ = {{"connect_timeout", "10"}, {"keepalives", "1"},
               {"keepalives_idle", "10"}, {"keepalives_interval", "5"},
               {"keepalives_count", "3"}, {"tcp_user_timeout", "15000"},
               {"dbname", conninfo}};
    for (const auto& [key, value] : extra)
        if (!value.empty()) params_.emplace_back(key, value);  // else the environment or default
    params_.emplace_back("client_encoding", "UTF8");
    const Keywords words(params_);
    return PQCONNECTDBPARAMS(lib(), words.keys.data(), words.values.data(), 1);
}

bool TRelata::Reopen() {
    if (params_.empty()) return false;
    ReleaseConn();
    const Keywords words(params_);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReopenMillis);
    conn_ = PQCONNECTSTARTPARAMS(lib(), words.keys.data(), words.values.data(), 1);
    std::string why;
    if (!PollConnected(lib(), conn_, until, why)) {
        lastError_ = conn_ ? PqText(PQERRORMESSAGE(lib(), conn_)) : handle_->LoadError();
        if (!why.empty()) lastError_ = why + (lastError_.empty() ? "" : ": " + lastError_);
        ReleaseConn();
        return false;
    }
    lastError_.clear();
    PrepareSession();
    for (const std::string& sql : session_)
        if (conn_) RunQuiet(sql);
    if (!conn_) lastError_ = failure_.message;  // it fell silent while the session was restored
    return conn_ != nullptr;
}

bool TRelata::Lost() const { return !conn_ || PQSTATUS(lib(), conn_) != 0; }

bool TRelata::InTransaction() const {
    if (!conn_) return false;
    const int status = PQTRANSACTIONSTATUS(lib(), conn_);
    return status == 2 || status == 3;  // PQTRANS_INTRANS, PQTRANS_INERROR
}

bool TRelata::Admit(const std::string& sql) {
    if (cut_) {
        const char end = TransactionEnd(sql);
        if (end == 'c' || end == 0) {
            if (end == 'c') cut_ = false;  // the work is lost: the commit must say so
            SetFailure(PgFailure::Kind::Connection, kCutTransaction, sql);
            return false;
        }
        cut_ = false;  // a rollback: nothing left to undo, it runs on the new connection
    }
    if (params_.empty() || !ResetsOnLoss(*this) || !Lost()) return true;
    if (Reopen()) return true;
    SetFailure(PgFailure::Kind::Connection, lastError_, sql);
    return false;
}

void TRelata::NoteCut(bool inTransaction, const std::string& sql) {
    if (inTransaction && failure_.kind == PgFailure::Kind::Connection && Lost() &&
        !TransactionEnd(sql))
        cut_ = true;
}

void TRelata::ShowFailure() {
    if (failure_.kind == PgFailure::Kind::Connection && !params_.empty()) {
        rt::ErrorLog(failure_.message + " | " + failure_.statement);
        rt::MsgBox(kServerGone, "Greska");
    } else if (!Result) {
        rt::MsgBox(ErrorMessage(), "Exec");
    } else {
        ShowServerFailure(failure_, Result->ResultStatus());
    }
}

void TRelata::PrepareSession() {
    // Literals are written for this setting; a server that refuses it keeps its own, and
    // StandardStrings() then tells the writers to use E'...'.
    constexpr const char* kStandard = "set standard_conforming_strings to on;";
    bool silent = false;
    PgResult* p = Send(kStandard, &silent);
    if (silent) GiveUp(kStandard);
    PQCLEAR(lib(), p);
}

AnswerClock::time_point TRelata::AnswerDeadline() const {
    return answerWait_ > 0 ? AnswerClock::now() + std::chrono::milliseconds(answerWait_)
                           : AnswerClock::time_point::max();
}

PgResult* TRelata::Send(const std::string& sql, bool* silent) {
    *silent = false;
    if (answerWait_ <= 0) return PQEXEC(lib(), conn_, sql.c_str());
    return ExecUntil(lib(), conn_, sql, AnswerDeadline(), silent);
}

void TRelata::GiveUp(const std::string& sql) {
    CancelAside(handle_, conn_);
    ReleaseConn();
    SetFailure(PgFailure::Kind::Connection,
               "no answer from the server within " + std::to_string(answerWait_) + " ms", sql);
}

bool TRelata::RunQuiet(const std::string& sql) {
    bool silent = false;
    PgResult* p = Send(sql, &silent);
    PgFailure before = failure_;
    if (silent) GiveUp(sql);
    else RecordResult(p, sql);
    bool ok = failure_.kind == PgFailure::Kind::None;
    if (ok) failure_ = std::move(before);  // a replayed setting is no news
    PQCLEAR(lib(), p);
    return ok;
}

void TRelata::RecordResult(PgResult* p, const std::string& sql) {
    if (p) {
        std::string error = PqText(PQRESULTERRORMESSAGE(lib(), p));
        if (error.empty()) {
            failure_ = PgFailure{};
            return;
        }
        bool lost = PQSTATUS(lib(), conn_) != 0;
        failure_ = PgFailure{lost ? PgFailure::Kind::Connection : PgFailure::Kind::Server,
                             PqText(PQRESULTERRORFIELD(lib(), p, kDiagSqlState)), error,
                             ElideSecrets(sql)};
        return;
    }
    failure_ = PgFailure{PgFailure::Kind::Connection, "", ErrorMessage(), ElideSecrets(sql)};
}

void TRelata::SetFailure(PgFailure::Kind kind, const std::string& message,
                         const std::string& statement) {
    failure_ = PgFailure{kind, "", message, ElideSecrets(statement)};
}

bool TRelata::StandardStrings() const {
    if (!conn_) return false;
    const char* v = PQPARAMETERSTATUS(lib(), conn_, "standard_conforming_strings");
    return v && std::string(v) == "on";
}

bool TRelata::ExecSession(const std::string& sql, bool msg) {
    if (!Exec(sql, msg)) return false;
    // The same setting run again keeps one place, at the end, so the replay ends the same.
    std::erase(session_, sql);
    session_.push_back(sql);
    return true;
}

rt::Value TRelata::VersionFromNumber(int v) {
    if (v >= 100000) return rt::Value::List({v / 10000, v % 10000});
    return rt::Value::List({v / 10000, (v / 100) % 100, v % 100});
}

std::string TRelata::PidColumn(const rt::Value& version) {
    return version[1].IsNumber() && version[1].Int() == 8 ? "procpid" : "pid";
}

rt::Value TRelata::SingleValue(const std::string& sql) {
    Exec(sql);
    std::shared_ptr<TResult> res = Result;
    if (!res) return {};
    rt::Value answer;
    if (res->Exist()) {
        res->GoTop();
        if (res->rows == 1) {
            answer = res->Get(1);
        } else {
            answer = rt::Value::NewArray();
            for (long r = 1; r <= res->rows; ++r) answer.Push(res->Get(1, r));
        }
    }
    res->Destroy();
    return answer;
}

// --- statements -------------------------------------------------------------------------

bool TRelata::Exec(const std::string& sql, bool msg) { return ExecRetry(sql, msg, false); }

bool TRelata::ExecRepeatable(const std::string& sql, bool msg) { return ExecRetry(sql, msg, true); }

bool TRelata::ExecRetry(const std::string& sql, bool msg, bool repeatable) {
    BusyScope busy;
    for (bool again = false;; again = true) {
        Result.reset();
        if (!Admit(sql)) break;
        if (observer_) observer_(sql);
        const bool inTransaction = InTransaction();
        busy.PointerOn();
        bool silent = false;
        PgResult* p = Send(sql, &silent);
        busy.PointerOff();
        if (p) Result = MakeResult(p);
        if (silent) GiveUp(sql);
        else RecordResult(p, sql);
        NoteCut(inTransaction, sql);
        // The wait is the cashier's: a silent server is not waited for twice.
        if (silent) break;
        // A connection lost (a server restarted) is opened again by the next statement; this
        // one runs again at once only where running it twice is harmless.
        if (failure_.kind != PgFailure::Kind::Connection || again || cut_ || !ResetsOnLoss(*this) ||
            !Lost() || !(repeatable || IsRead(sql)))
            break;
    }
    const bool ok = failure_.kind == PgFailure::Kind::None;
    if (!ok && msg) ShowFailure();
    return ok;
}

namespace {

std::set<const TRelata*>& Resetting() {
    static std::set<const TRelata*> connections;
    return connections;
}

}  // namespace

void SetResetOnLoss(const TRelata& conn, bool on) {
    if (on) Resetting().insert(&conn);
    else Resetting().erase(&conn);
}

bool ResetsOnLoss(const TRelata& conn) { return Resetting().count(&conn) > 0; }

bool TRelata::IsRead(std::string_view sql) {
    const std::string word = FirstWord(sql);
    return word == "select" || word == "show";
}

bool TRelata::ExecStream(const std::string& sql,
                         const std::function<void(TResult& part, bool restart)>& onRows, bool msg) {
    BusyScope busy;
    Result.reset();
    if (observer_) observer_(sql);
    busy.PointerOn();
    std::shared_ptr<TResult> part;  // the statement now arriving, at the end the last result
    bool silent = false;
    const bool admitted = Admit(sql);
    const bool inTransaction = InTransaction();
    if (admitted) {
        const auto until = AnswerDeadline();
        // Like PQexec, first drops results left unread.
        silent = conn_ && !AnswerReady(lib(), conn_, until);
        Drain drain(lib(), silent ? nullptr : conn_);
        if (!silent && conn_ && PQSENDQUERY(lib(), conn_, sql.c_str()) == 1) {
            PQSETSINGLEROWMODE(lib(), conn_);  // without it each statement comes whole
            bool inRows = false;               // the last part was a row of a statement
            for (;;) {
                if (!AnswerReady(lib(), conn_, until)) {
                    silent = true;
                    drain.Forget();
                    break;
                }
                PgResult* r = PQGETRESULT(lib(), conn_);
                if (!r) break;
                const int status = PQRESULTSTATUS(lib(), r);
                const char* error = PQRESULTERRORMESSAGE(lib(), r);
                const bool failed = error && *error;
                // A row or the end of the same statement: no new names and types per row.
                if (inRows && !failed) part->Feed(r);
                else part = MakeResult(r);
                if (!failed) onRows(*part, !inRows);
                inRows = status == kSingleTuple && !failed;
                if (StopsReading(lib(), conn_, status)) break;
                // The row is built: its result goes now, before the next one is made.
                if (inRows) part->Feed(nullptr);
            }
        }
    }
    busy.PointerOff();
    PgResult* p = part ? part->resID() : nullptr;
    Result = std::move(part);
    if (silent) GiveUp(sql);
    else if (admitted) RecordResult(p, sql);
    NoteCut(inTransaction, sql);
    const bool ok = failure_.kind == PgFailure::Kind::None;
    if (!ok && msg) ShowFailure();
    return ok;
}

bool TRelata::ExecParams(const std::string& command, int nParams,
                         const std::vector<PgOid>& paramTypes,
                         const std::vector<std::optional<std::string>>& paramValues,
                         const std::vector<int>& paramLengths, const std::vector<int>& paramFormats,
                         int resultFormat) {
    Result.reset();
    // The client library reads nParams entries of every array it is given.
    auto tooShort = [nParams](std::size_t size) {
        return size != 0 && size < std::size_t(nParams < 0 ? 0 : nParams);
    };
    if (tooShort(paramTypes.size()) || tooShort(paramValues.size()) ||
        tooShort(paramLengths.size()) || tooShort(paramFormats.size()))
        return false;
    std::vector<const char*> values;
    values.reserve(paramValues.size());
    for (const auto& v : paramValues) values.push_back(v ? v->c_str() : nullptr);
    if (!Admit(command)) return false;
    if (observer_) observer_(command);
    const bool inTransaction = InTransaction();
    const PgOid* types = paramTypes.empty() ? nullptr : paramTypes.data();
    const char* const* texts = values.empty() ? nullptr : values.data();
    const int* lengths = paramLengths.empty() ? nullptr : paramLengths.data();
    const int* formats = paramFormats.empty() ? nullptr : paramFormats.data();
    bool silent = false;
    PgResult* p = answerWait_ <= 0
                      ? PQEXECPARAMS(lib(), conn_, command.c_str(), nParams, types, texts, lengths,
                                     formats, resultFormat)
                      : ExecParamsUntil(lib(), conn_, command, nParams, types, texts, lengths,
                                        formats, resultFormat, AnswerDeadline(), &silent);
    if (silent) GiveUp(command);
    else RecordResult(p, command);
    NoteCut(inTransaction, command);
    if (!p) return false;
    Result = MakeResult(p);
    return true;
}

std::shared_ptr<TResult> TRelata::MakeEmptyPGResult(int status) {
    return MakeResult(PQMAKEEMPTYPGRESULT(lib(), conn_, status));
}

// --- escaping ---------------------------------------------------------------------------

std::string TRelata::EscapeString(const std::string& text) {
    if (!conn_ || text.empty()) return {};
    std::string buf(2 * text.size() + 1, ' ');
    int error = 0;
    std::size_t n = PQESCAPESTRINGCONN(lib(), conn_, buf.data(), text.c_str(), text.size(), &error);
    buf.resize(n);
    return buf;
}

std::string TRelata::EscapeByteaConn(const std::string& bytes) {
    if (!conn_) return {};
    std::size_t len = 0;
    unsigned char* p = PQESCAPEBYTEACONN(
        lib(), conn_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &len);
    if (!p) return {};
    std::string out(reinterpret_cast<const char*>(p), len > 0 ? len - 1 : 0);
    PQFREEMEM(lib(), p);
    return out;
}

std::string TRelata::EscapeBytea(const std::string& bytes) { return EscapeByteaConn(bytes); }

std::string TRelata::UnescapeBytea(const std::string& text) {
    std::size_t len = 0;
    unsigned char* p =
        PQUNESCAPEBYTEA(lib(), reinterpret_cast<const unsigned char*>(text.c_str()), &len);
    if (!p) return {};
    std::string out(reinterpret_cast<const char*>(p), len);
    PQFREEMEM(lib(), p);
    return out;
}

// --- information ------------------------------------------------------------------------

std::string TRelata::Db() const { return PqText(PQDB(lib(), conn_)); }
std::string TRelata::User() const { return PqText(PQUSER(lib(), conn_)); }
std::string TRelata::Pass() const { return PqText(PQPASS(lib(), conn_)); }
std::string TRelata::Host() const { return PqText(PQHOST(lib(), conn_)); }
std::string TRelata::Port() const { return PqText(PQPORT(lib(), conn_)); }
std::string TRelata::Options() const { return PqText(PQOPTIONS(lib(), conn_)); }
int TRelata::Status() const { return PQSTATUS(lib(), conn_); }

std::string TRelata::ErrorMessage() const {
    if (conn_) return PqText(PQERRORMESSAGE(lib(), conn_));
    if (!handle_->Loaded()) return handle_->LoadError();
    if (!lastError_.empty()) return lastError_;
    return PqText(PQERRORMESSAGE(lib(), nullptr));
}

int TRelata::BackendPID() const { return PQBACKENDPID(lib(), conn_); }
int TRelata::ProtocolVersion() const { return PQPROTOCOLVERSION(lib(), conn_); }
int TRelata::ServerVersion() const { return PQSERVERVERSION(lib(), conn_); }

// --- asynchronous operations ------------------------------------------------------------

bool TRelata::ConnectStart(const std::string& conninfo) {
    ReleaseConn();
    session_.clear();
    return Adopt(Open(conninfo));
}

bool TRelata::Adopt(PgConn* conn) {
    conn_ = conn;
    if (PQSTATUS(lib(), conn_) != 0) {
        // keep the reason: the failed handle is released right away
        lastError_ = conn_ ? PqText(PQERRORMESSAGE(lib(), conn_)) : handle_->LoadError();
        ReleaseConn();
        params_.clear();  // never opened: nothing to open again
        return false;
    }
    lastError_.clear();
    failure_ = PgFailure{};
    PrepareSession();
    return true;
}

int TRelata::ConnectPoll() { return conn_ ? PQCONNECTPOLL(lib(), conn_) : 0; }
int TRelata::ResetStart() { return conn_ ? PQRESETSTART(lib(), conn_) : 0; }
int TRelata::ResetPoll() { return conn_ ? PQRESETPOLL(lib(), conn_) : 0; }

bool TRelata::SetNonBlocking(bool on) {
    return conn_ && PQSETNONBLOCKING(lib(), conn_, on ? 1 : 0) == 0;
}

bool TRelata::IsNonBlocking() const { return conn_ && PQISNONBLOCKING(lib(), conn_) == 1; }

bool TRelata::SendQuery(const std::string& sql) {
    return conn_ && PQSENDQUERY(lib(), conn_, sql.c_str()) == 1;
}

std::shared_ptr<TResult> TRelata::GetResult() {
    return MakeResult(conn_ ? PQGETRESULT(lib(), conn_) : nullptr);
}

int TRelata::ConsumeInput() { return conn_ ? PQCONSUMEINPUT(lib(), conn_) : 0; }
bool TRelata::IsBusy() { return conn_ && PQISBUSY(lib(), conn_) == 1; }
bool TRelata::Flush() { return conn_ && PQFLUSH(lib(), conn_) == 0; }
int TRelata::Socket() const { return conn_ ? PQSOCKET(lib(), conn_) : -1; }
bool TRelata::RequestCancel() { return conn_ && PQREQUESTCANCEL(lib(), conn_) == 1; }

TRelata& TRelata::Trace(std::FILE* stream) {
    if (conn_ && stream) PQTRACE(lib(), conn_, stream);
    return *this;
}

TRelata& TRelata::Untrace() {
    if (conn_) PQUNTRACE(lib(), conn_);
    return *this;
}

std::string TRelata::Notify() {
    PqNotification n;
    return Notify(n) ? n.channel : std::string();
}

bool TRelata::Notify(PqNotification& out) { return PqTakeNotification(lib(), conn_, out); }

LongerAnswerWait::LongerAnswerWait(std::shared_ptr<TRelata> conn, int millis)
    : conn_(conn ? std::move(conn) : oPg) {
    if (!conn_) return;
    before_ = conn_->AnswerWait();
    if (before_ > 0 && millis > before_) conn_->SetAnswerWait(millis);
}

LongerAnswerWait::~LongerAnswerWait() {
    if (conn_) conn_->SetAnswerWait(before_);
}

}  // namespace relata
