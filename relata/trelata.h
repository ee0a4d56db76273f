#pragma once
// One connection to a PostgreSQL server. Every statement of the library runs through Exec
// (or ExecStream, the same with the rows taken as they arrive), which reports failures in a
// message box and leaves the statement's TResult in Result.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "relata/answerwait.h"
#include "relata/globals.h"
#include "relata/pqlib.h"
#include "runtime/object.h"
#include "runtime/value.h"

namespace relata {

class TResult;

// Why the latest statement of a connection failed; kind None after a statement that
// succeeded. Callers that must tell a clash with a unique key from a lost connection look
// here after a false result: the boxes stay as they were.
struct PgFailure {
    enum class Kind {
        None,
        Refused,     // the library sent nothing (a table outside the connection's list)
        Server,      // the server rejected the statement: sqlState says why
        Connection,  // no answer, or the connection broke while it ran
        NoRow,       // the statement ran but touched no row
    };
    Kind kind = Kind::None;
    std::string sqlState;   // the server's five-character code, "" when it gave none
    std::string message;    // the server's or the client library's words, or ours
    std::string statement;  // the statement, passwords elided
};

// The statement with every password in it replaced by "***" (password=..., password '...').
std::string ElideSecrets(const std::string& sql);

class TRelata : public rt::Object {
public:
    // A new, unconnected object. library: the client library file; empty means
    // PqLib::DefaultFile() ($VIDO_LIBPQ or "libpq.so.5").
    static std::shared_ptr<TRelata> New(const std::string& library = {});
    explicit TRelata(const std::string& library = {});
    ~TRelata() override;  // finishes a connection still held
    TRelata(const TRelata&) = delete;
    TRelata& operator=(const TRelata&) = delete;

    std::string ClassName() const override { return "TRelata"; }

    // --- members -------------------------------------------------------------------
    const std::shared_ptr<const PqLib>& Handle() const { return handle_; }
    PgConn* ConnId() const { return conn_; }
    bool Connected() const { return connected_; }
    const rt::Value& Pid() const { return pid_; }  // NIL until the first Connect
    const rt::Value& Ip() const { return ip_; }    // NIL until the first Connect

    rt::Value Version = rt::Value::NewArray();  // {major, minor[, patch]}
    rt::Value Types = rt::Value::NewArray();    // {{oid, "_name"}, ...}, filled by PGTYPES
    rt::Value Tables = rt::Value::NewArray();   // {{schema, table}, ...}
    std::shared_ptr<TResult> Result;            // of the latest Exec / ExecParams

    // --- connecting ----------------------------------------------------------------
    // Closes a connection still held, empties Types and Tables, connects (blocking).
    bool Connect(const std::string& conninfo);
    bool SetDbLogin(const std::string& host, const std::string& port, const std::string& options,
                    const std::string& tty, const std::string& dbName, const std::string& user,
                    const std::string& password);
    void DisConnect();
    // Reopens the connection with the same parameters and, when it is good again, restores
    // the session: standard_conforming_strings and every session statement, in their order.
    bool Reset();

    // How long a statement waits for a lost connection to open again: a sound server on the
    // shop's network answers within milliseconds, a dead one costs the cashier no more.
    static constexpr int kReopenMillis = 1000;
    // Opens the connection again as it was last opened, within kReopenMillis, and restores
    // the session as Reset does; false (the reason in ErrorMessage) when it could not.
    bool Reopen();

    // --- statements ----------------------------------------------------------------
    // The one path for statements: lPgReady false while it runs (message boxes
    // included), wait pointer around the call, failures shown when msg is true.
    // On a connection that resets on loss (relata/lossreset.h), a statement that finds the
    // connection lost opens it again first (Reopen) and one that fails because the
    // connection was lost runs again on a reopened one when it only reads (select, show).
    // A transaction lost with its connection is never continued: its later statements fail
    // until a commit (which fails too) or a rollback ends it.
    bool Exec(const std::string& sql, bool msg = true);
    // Exec for a statement text that may run twice with the same outcome (an upsert): run
    // again after the reset as well.
    bool ExecRepeatable(const std::string& sql, bool msg = true);
    // Whether the text begins with a statement that only reads.
    static bool IsRead(std::string_view sql);
    // Exec for a statement whose rows are taken as they arrive, libpq's memory freed row by
    // row: onRows gets every result of the text that is not an error, in order. A part is
    // one row or the end of a statement (which may come with all its rows where the client
    // library does not stream), the same TResult through one statement; restart marks the
    // first part of each statement, whose rows replace what came before (as PQexec keeps
    // only the last statement's result). Result ends as the last part or the error.
    bool ExecStream(const std::string& sql,
                    const std::function<void(TResult& part, bool restart)>& onRows,
                    bool msg = true);
    // The client library's parameterised execution; no message, no busy flag. Empty
    // vectors mean none; a value without text is NULL.
    bool ExecParams(const std::string& command, int nParams, const std::vector<PgOid>& paramTypes,
                    const std::vector<std::optional<std::string>>& paramValues,
                    const std::vector<int>& paramLengths, const std::vector<int>& paramFormats,
                    int resultFormat);
    std::shared_ptr<TResult> MakeEmptyPGResult(int status);

    // A session setting (search path, date style ...): run through Exec and, when it
    // succeeded, remembered so Reset can run it again. A new connection forgets them.
    bool ExecSession(const std::string& sql, bool msg = true);
    const std::vector<std::string>& SessionStatements() const { return session_; }

    // How long a statement waits for the server's answer, in milliseconds (0: as long as it
    // takes). Past it the statement is cancelled, the connection given up (the next statement
    // opens it again where the connection resets on loss) and the failure is a Connection one.
    void SetAnswerWait(int millis) { answerWait_ = millis < 0 ? 0 : millis; }
    int AnswerWait() const { return answerWait_; }

    // The latest failure of a statement on this connection (see PgFailure).
    const PgFailure& LastFailure() const { return failure_; }
    // For the library's own refusals and checks that the server does not make.
    void SetFailure(PgFailure::Kind kind, const std::string& message, const std::string& statement);

    // Whether a backslash in a plain '...' literal stands for itself on this connection:
    // the setting the server reported last (no statement is sent). Every connection the
    // library opens turns it on; a server that cannot is written E'...' literals.
    bool StandardStrings() const;

    // Sees the exact text of every statement Exec and ExecParams send (empty: none).
    void SetObserver(std::function<void(const std::string&)> observer) {
        observer_ = std::move(observer);
    }

    // --- escaping (by this connection's rules; "" without a connection) -------------
    std::string EscapeString(const std::string& text);
    std::string EscapeByteaConn(const std::string& bytes);
    std::string EscapeBytea(const std::string& bytes);
    std::string UnescapeBytea(const std::string& text);

    // --- information ---------------------------------------------------------------
    std::string Db() const;
    std::string User() const;
    std::string Pass() const;
    std::string Host() const;
    std::string Port() const;
    std::string Options() const;
    int Status() const;  // 0 when good
    // The connection's latest error; without a connection, why it could not be made.
    std::string ErrorMessage() const;
    int BackendPID() const;
    int ProtocolVersion() const;
    int ServerVersion() const;

    // --- asynchronous operations ---------------------------------------------------
    bool ConnectStart(const std::string& conninfo);  // blocking connect, not marked Connected
    int ConnectPoll();
    int ResetStart();
    int ResetPoll();
    bool SetNonBlocking(bool on);
    bool IsNonBlocking() const;
    bool SendQuery(const std::string& sql);
    // Never null: after the last result, a TResult over no result (no rows, no columns).
    std::shared_ptr<TResult> GetResult();
    int ConsumeInput();
    bool IsBusy();
    bool Flush();
    int Socket() const;
    bool RequestCancel();
    TRelata& Trace(std::FILE* stream);
    TRelata& Untrace();
    // Channel of the next pending notification, "" when none is pending.
    std::string Notify();
    // The same with the sending process and the payload.
    bool Notify(PqNotification& out);

    // --- large objects (trelata_lo.cpp) -------------------------------------------
    // One client-library call each; no transaction of their own (the caller opens one).
    static constexpr int kLoReadWrite = 0x40000 | 0x20000;  // INV_READ | INV_WRITE
    // {status, descriptor}: status 1 when opened (descriptor >= 0), else 0 with -1.
    rt::Value LoOpen(PgOid oid);
    int LoClose(int fd);
    // The whole object from its first byte: exactly the bytes read, "" on failure.
    std::string LoRead(int fd);
    // True only when every byte of a non-empty data was written.
    bool LoWrite(int fd, const std::string& data);
    int LoSeek(int fd, int offset, int whence);
    PgOid LoCreat();
    PgOid LoCreate(PgOid oid);
    int LoTell(int fd);
    int LoTruncate(int fd, std::size_t length);
    int LoUnLink(PgOid oid);
    PgOid LoImport(const std::string& file);
    int LoExport(PgOid oid, const std::string& file);
    // --- end of large objects ----------------------------------------------------

    // The server version as {major, minor} (10 and later) or {major, minor, patch}, from
    // the client library's version number (80307, 100005).
    static rt::Value VersionFromNumber(int serverVersion);
    // Column of pg_stat_activity holding the process id for that version.
    static std::string PidColumn(const rt::Value& version);

private:
    std::shared_ptr<TResult> MakeResult(PgResult* res);
    rt::Value SingleValue(const std::string& sql);
    void ReleaseConn();
    // Takes a freshly opened handle: keeps it when it is good, else records why and drops it.
    // A kept handle gets the library's session settings.
    bool Adopt(PgConn* conn);
    // Opens a handle whose client encoding is UTF-8 whatever conninfo or PGCLIENTENCODING
    // say: later keywords win over the expanded connection text, and the parameter stays
    // with the handle through PQreset. extra: more keyword/value pairs, empty values skipped.
    PgConn* Open(const std::string& conninfo,
                 const std::vector<std::pair<const char*, std::string>>& extra = {});
    // Settings every connection of the library gets when it is opened or reset.
    void PrepareSession();
    bool ExecRetry(const std::string& sql, bool msg, bool repeatable);
    // One statement straight to the client library (no box, no observer, no busy flag).
    bool RunQuiet(const std::string& sql);
    void RecordResult(PgResult* p, const std::string& sql);
    bool Lost() const;
    bool InTransaction() const;
    // Whether the statement may be sent: a lost connection is reopened first, and nothing
    // but the end of a transaction cut with its connection runs. Records why not.
    bool Admit(const std::string& sql);
    // After a statement that ran inside a transaction: was the transaction cut with it?
    void NoteCut(bool inTransaction, const std::string& sql);
    void ShowFailure();
    // PQexec within the answer wait; null with *silent set when the server did not answer.
    PgResult* Send(const std::string& sql, bool* silent);
    // After a statement the server left unanswered: cancelled, the connection dropped, the
    // failure recorded.
    void GiveUp(const std::string& sql);
    AnswerClock::time_point AnswerDeadline() const;
    const PqLib* lib() const { return handle_.get(); }

    std::shared_ptr<const PqLib> handle_;
    PgConn* conn_ = nullptr;
    bool connected_ = false;
    rt::Value pid_;
    rt::Value ip_;
    std::string lastError_;  // why the last connect failed (its connection is gone)
    std::vector<std::string> session_;
    // What the connection was opened with (keyword, value), for Reopen; kept through a failed
    // reset, forgotten by DisConnect and a new connect.
    std::vector<std::pair<std::string, std::string>> params_;
    bool cut_ = false;  // a transaction was lost with the connection and has not ended
    int answerWait_ = 0;
    PgFailure failure_;
    std::function<void(const std::string&)> observer_;
};

// Gives the statements of one scope (a report, a master-server exchange) a longer answer
// wait on the connection (null: the default one); the former wait is back at its end.
class LongerAnswerWait {
public:
    LongerAnswerWait(std::shared_ptr<TRelata> conn, int millis);
    ~LongerAnswerWait();
    LongerAnswerWait(const LongerAnswerWait&) = delete;
    LongerAnswerWait& operator=(const LongerAnswerWait&) = delete;

private:
    std::shared_ptr<TRelata> conn_;
    int before_ = 0;
};

}  // namespace relata
