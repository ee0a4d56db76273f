/*
 * Declares a PostgreSQL client binding that is resolved at run time instead of linked. Two X-macro
 * lists, RELATA_PQ_FUNCTIONS for functions with an answer and RELATA_PQ_PROCEDURES for those
 * without, are the single description of each function. Expanded inside PqLib, they give one
 * function-pointer member per entry, null until loading fills it. Expanded after the class, the
 * same lists declare one upper-case wrapper per entry whose first parameter is the PqLib. Callers
 * get a shared PqLib from Load and pass its raw pointer to every wrapper. Adding a client function
 * therefore means adding one X line, and both the member and the wrapper follow from it.
 */
#pragma once
// The PostgreSQL client library, reached only by name at run time (dlopen), never linked.
// One wrapper per client function, named like the function in upper case (PQEXEC for
// PQexec, PQLOOPEN for lo_open): the library first, then the function's own arguments in
// their published order; exactly one call, the answer unchanged. Without a loaded library
// (or a library that lacks the function) a wrapper answers the function's failure value.
//
// Library file: "libpq.so.5", or the file named by the environment variable VIDO_LIBPQ.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// The client library's own opaque types (the same tags libpq-fe.h declares).
struct pg_conn;
// These are declared at global scope, outside relata, so they are the very struct tags the client
// library's own header names, and both headers can be included together without a type clash.
struct pg_result;
// Only ever handled through the pointer PQNOTIFIES answers; PqTakeNotification copies its contents
// out into a PqNotification.
struct pgNotify;
// Used only by the cancel trio: PQgetCancel makes one from a connection, PQcancel sends with it,
// and PQfreeCancel releases it.
struct pg_cancel;

namespace relata {

using PgConn = ::pg_conn;
using PgResult = ::pg_result;
using PgOid = unsigned int;

// Every client function the library uses: return type, name, the failure answer given when
// it cannot be called, the parameter list.
#define RELATA_PQ_FUNCTIONS(X)                                                                     \
    X(int, PQprotocolVersion, PQPROTOCOLVERSION, 0, (const PgConn* conn), (conn))                  \
    X(const char*, PQparameterStatus, PQPARAMETERSTATUS, nullptr,                                  \
      (const PgConn* conn, const char* paramName), (conn, paramName))                              \
    X(int, PQserverVersion, PQSERVERVERSION, 0, (const PgConn* conn), (conn))                      \
    X(int, PQbackendPID, PQBACKENDPID, 0, (const PgConn* conn), (conn))                            \
    X(int, PQbinaryTuples, PQBINARYTUPLES, 0, (const PgResult* res), (res))                        \
    X(char*, PQcmdStatus, PQCMDSTATUS, nullptr, (PgResult * res), (res))                           \
    X(char*, PQcmdTuples, PQCMDTUPLES, nullptr, (PgResult * res), (res))                           \
    X(PgConn*, PQconnectdb, PQCONNECTDB, nullptr, (const char* conninfo), (conninfo))              \
    X(PgConn*, PQconnectdbParams, PQCONNECTDBPARAMS, nullptr,                                      \
      (const char* const* keywords, const char* const* values, int expand_dbname),                 \
      (keywords, values, expand_dbname))                                                           \
    X(int, PQconnectPoll, PQCONNECTPOLL, 0, (PgConn * conn), (conn))                               \
    X(PgConn*, PQconnectStart, PQCONNECTSTART, nullptr, (const char* conninfo), (conninfo))        \
    X(PgConn*, PQconnectStartParams, PQCONNECTSTARTPARAMS, nullptr,                                \
      (const char* const* keywords, const char* const* values, int expand_dbname),                 \
      (keywords, values, expand_dbname))                                                           \
    X(int, PQconsumeInput, PQCONSUMEINPUT, 0, (PgConn * conn), (conn))                             \
    X(char*, PQdb, PQDB, nullptr, (const PgConn* conn), (conn))                                    \
    X(char*, PQerrorMessage, PQERRORMESSAGE, nullptr, (const PgConn* conn), (conn))                \
    X(unsigned char*, PQescapeByteaConn, PQESCAPEBYTEACONN, nullptr,                               \
      (PgConn * conn, const unsigned char* from, std::size_t from_length, std::size_t* to_length), \
      (conn, from, from_length, to_length))                                                        \
    X(unsigned char*, PQescapeBytea, PQESCAPEBYTEA, nullptr,                                       \
      (const unsigned char* from, std::size_t from_length, std::size_t* to_length),                \
      (from, from_length, to_length))                                                              \
    X(std::size_t, PQescapeString, PQESCAPESTRING, 0,                                              \
      (char* to, const char* from, std::size_t length), (to, from, length))                        \
    X(std::size_t, PQescapeStringConn, PQESCAPESTRINGCONN, 0,                                      \
      (PgConn * conn, char* to, const char* from, std::size_t length, int* error),                 \
      (conn, to, from, length, error))                                                             \
    X(PgResult*, PQexec, PQEXEC, nullptr, (PgConn * conn, const char* command), (conn, command))   \
    X(PgResult*, PQexecParams, PQEXECPARAMS, nullptr,                                              \
      (PgConn * conn, const char* command, int nParams, const PgOid* paramTypes,                   \
       const char* const* paramValues, const int* paramLengths, const int* paramFormats,           \
       int resultFormat),                                                                          \
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat)) \
    X(int, PQflush, PQFLUSH, -1, (PgConn * conn), (conn))                                          \
    X(int, PQfmod, PQFMOD, -1, (const PgResult* res, int column_number), (res, column_number))     \
    X(char*, PQfname, PQFNAME, nullptr, (const PgResult* res, int column_number),                  \
      (res, column_number))                                                                        \
    X(int, PQfnumber, PQFNUMBER, -1, (const PgResult* res, const char* column_name),               \
      (res, column_name))                                                                          \
    X(int, PQfsize, PQFSIZE, 0, (const PgResult* res, int column_number), (res, column_number))    \
    X(PgOid, PQftype, PQFTYPE, 0, (const PgResult* res, int column_number), (res, column_number))  \
    X(int, PQgetisnull, PQGETISNULL, 1, (const PgResult* res, int row_number, int column_number),  \
      (res, row_number, column_number))                                                            \
    X(int, PQgetlength, PQGETLENGTH, 0, (const PgResult* res, int row_number, int column_number),  \
      (res, row_number, column_number))                                                            \
    X(PgResult*, PQgetResult, PQGETRESULT, nullptr, (PgConn * conn), (conn))                       \
    X(char*, PQgetvalue, PQGETVALUE, nullptr,                                                      \
      (const PgResult* res, int row_number, int column_number), (res, row_number, column_number))  \
    X(char*, PQhost, PQHOST, nullptr, (const PgConn* conn), (conn))                                \
    X(int, PQisBusy, PQISBUSY, 0, (PgConn * conn), (conn))                                         \
    X(int, PQisnonblocking, PQISNONBLOCKING, 0, (const PgConn* conn), (conn))                      \
    X(PgResult*, PQmakeEmptyPGresult, PQMAKEEMPTYPGRESULT, nullptr, (PgConn * conn, int status),   \
      (conn, status))                                                                              \
    X(int, PQnfields, PQNFIELDS, 0, (const PgResult* res), (res))                                  \
    X(int, PQntuples, PQNTUPLES, 0, (const PgResult* res), (res))                                  \
    X(char*, PQoidStatus, PQOIDSTATUS, nullptr, (const PgResult* res), (res))                      \
    X(PgOid, PQoidValue, PQOIDVALUE, 0, (const PgResult* res), (res))                              \
    X(char*, PQoptions, PQOPTIONS, nullptr, (const PgConn* conn), (conn))                          \
    X(char*, PQpass, PQPASS, nullptr, (const PgConn* conn), (conn))                                \
    X(char*, PQport, PQPORT, nullptr, (const PgConn* conn), (conn))                                \
    X(int, PQrequestCancel, PQREQUESTCANCEL, 0, (PgConn * conn), (conn))                           \
    X(int, PQresetPoll, PQRESETPOLL, 0, (PgConn * conn), (conn))                                   \
    X(int, PQresetStart, PQRESETSTART, 0, (PgConn * conn), (conn))                                 \
    X(char*, PQresStatus, PQRESSTATUS, nullptr, (int status), (status))                            \
    X(char*, PQresultErrorMessage, PQRESULTERRORMESSAGE, nullptr, (const PgResult* res), (res))    \
    X(char*, PQresultErrorField, PQRESULTERRORFIELD, nullptr,                                      \
      (const PgResult* res, int fieldcode), (res, fieldcode))                                      \
    X(int, PQresultStatus, PQRESULTSTATUS, 7, (const PgResult* res), (res))                        \
    X(int, PQsendQuery, PQSENDQUERY, 0, (PgConn * conn, const char* command), (conn, command))     \
    X(int, PQsendQueryParams, PQSENDQUERYPARAMS, 0,                                                \
      (PgConn * conn, const char* command, int nParams, const PgOid* paramTypes,                   \
       const char* const* paramValues, const int* paramLengths, const int* paramFormats,           \
       int resultFormat),                                                                          \
      (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat)) \
    X(::pg_cancel*, PQgetCancel, PQGETCANCEL, nullptr, (PgConn * conn), (conn))                    \
    X(int, PQcancel, PQCANCEL, 0, (::pg_cancel * cancel, char* errbuf, int errbufsize),            \
      (cancel, errbuf, errbufsize))                                                                \
    X(int, PQsetSingleRowMode, PQSETSINGLEROWMODE, 0, (PgConn * conn), (conn))                     \
    X(PgConn*, PQsetdbLogin, PQSETDBLOGIN, nullptr,                                                \
      (const char* pghost, const char* pgport, const char* pgoptions, const char* pgtty,           \
       const char* dbName, const char* login, const char* pwd),                                    \
      (pghost, pgport, pgoptions, pgtty, dbName, login, pwd))                                      \
    X(int, PQsetnonblocking, PQSETNONBLOCKING, -1, (PgConn * conn, int arg), (conn, arg))          \
    X(int, PQsocket, PQSOCKET, -1, (const PgConn* conn), (conn))                                   \
    X(int, PQstatus, PQSTATUS, 1, (const PgConn* conn), (conn))                                    \
    X(int, PQtransactionStatus, PQTRANSACTIONSTATUS, 4, (const PgConn* conn), (conn))              \
    X(unsigned char*, PQunescapeBytea, PQUNESCAPEBYTEA, nullptr,                                   \
      (const unsigned char* strtext, std::size_t* retbuflen), (strtext, retbuflen))                \
    X(char*, PQuser, PQUSER, nullptr, (const PgConn* conn), (conn))                                \
    X(::pgNotify*, PQnotifies, PQNOTIFIES, nullptr, (PgConn * conn), (conn))                       \
    X(int, lo_open, PQLOOPEN, -1, (PgConn * conn, PgOid lobjId, int mode), (conn, lobjId, mode))   \
    X(int, lo_close, PQLOCLOSE, -1, (PgConn * conn, int fd), (conn, fd))                           \
    X(int, lo_read, PQLOREAD, -1, (PgConn * conn, int fd, char* buf, std::size_t len),             \
      (conn, fd, buf, len))                                                                        \
    X(int, lo_write, PQLOWRITE, -1, (PgConn * conn, int fd, const char* buf, std::size_t len),     \
      (conn, fd, buf, len))                                                                        \
    X(int, lo_lseek, PQLOSEEK, -1, (PgConn * conn, int fd, int offset, int whence),                \
      (conn, fd, offset, whence))                                                                  \
    X(PgOid, lo_creat, PQLOCREAT, 0, (PgConn * conn, int mode), (conn, mode))                      \
    X(PgOid, lo_create, PQLOCREATE, 0, (PgConn * conn, PgOid lobjId), (conn, lobjId))              \
    X(int, lo_tell, PQLOTELL, -1, (PgConn * conn, int fd), (conn, fd))                             \
    X(int, lo_truncate, PQLOTRUNCATE, -1, (PgConn * conn, int fd, std::size_t len),                \
      (conn, fd, len))                                                                             \
    X(int, lo_unlink, PQLOUNLINK, -1, (PgConn * conn, PgOid lobjId), (conn, lobjId))               \
    X(PgOid, lo_import, PQLOIMPORT, 0, (PgConn * conn, const char* filename), (conn, filename))    \
    X(int, lo_export, PQLOEXPORT, -1, (PgConn * conn, PgOid lobjId, const char* filename),         \
      (conn, lobjId, filename))

// The client functions without an answer.
#define RELATA_PQ_PROCEDURES(X)                                                      \
    X(PQclear, PQCLEAR, (PgResult * res), (res))                                     \
    X(PQfinish, PQFINISH, (PgConn * conn), (conn))                                   \
    X(PQreset, PQRESET, (PgConn * conn), (conn))                                     \
    X(PQtrace, PQTRACE, (PgConn * conn, std::FILE * debug_port), (conn, debug_port)) \
    X(PQuntrace, PQUNTRACE, (PgConn * conn), (conn))                                 \
    X(PQfreemem, PQFREEMEM, (void* ptr), (ptr))                                      \
    X(PQfreeCancel, PQFREECANCEL, (::pg_cancel * cancel), (cancel))

// Strips the parentheses from a list's parameter group so a declaration can put another parameter
// in front of it: (PgConn * conn) becomes PgConn * conn, which the wrapper declarations place
// after `const PqLib* lib,`.
#define RELATA_UNPAREN(...) __VA_ARGS__

// A loaded client library: its functions looked up by their exact names once, when it is
// loaded. Libraries are loaded once per file name and never unloaded.
class PqLib {
public:
    // The library file to load: $VIDO_LIBPQ, else "libpq.so.5".
    static std::string DefaultFile();
    // Never null; Loaded() tells whether the file could be opened.
    static std::shared_ptr<const PqLib> Load(const std::string& file);

    // True only when opening the file succeeded. It says nothing of single functions: each pointer
    // member below has its own null default, so a loaded library can still leave some of them
    // null.
    bool Loaded() const { return handle_ != nullptr; }
    const std::string& File() const { return file_; }
    const std::string& LoadError() const { return error_; }

// For example, the PQstatus entry expands to `int(*PQstatus)(const PgConn* conn) = nullptr;`. The
// member has the client function's exact name; the fail and args columns are not used here.
#define RELATA_PQ_POINTER(ret, name, upper, fail, params, args) ret(*name) params = nullptr;
// The procedure list has no return-type or failure column, since there is no answer to substitute;
// each entry becomes a void-returning pointer with the same null default.
#define RELATA_PQ_PROC_POINTER(name, upper, params, args) void(*name) params = nullptr;
    // Members are public, so code holding a PqLib can also call a pointer directly, but then it
    // must check that pointer for null itself.
    RELATA_PQ_FUNCTIONS(RELATA_PQ_POINTER)
    RELATA_PQ_PROCEDURES(RELATA_PQ_PROC_POINTER)
#undef RELATA_PQ_POINTER
#undef RELATA_PQ_PROC_POINTER

private:
    // What dlopen answered for file_. Because libraries are never unloaded, this handle stays open
    // and the pointers taken from it stay valid for the rest of the process.
    void* handle_ = nullptr;
    std::string file_;
    std::string error_;
};

// The wrappers.
#define RELATA_PQ_DECLARE(ret, name, upper, fail, params, args) \
    ret upper(const PqLib* lib, RELATA_UNPAREN params);
// Same shape as the function declaration above, but void, because a procedure has no failure value
// to answer.
#define RELATA_PQ_PROC_DECLARE(name, upper, params, args) \
    void upper(const PqLib* lib, RELATA_UNPAREN params);
// Expands to declarations such as `PgResult* PQEXEC(const PqLib* lib, PgConn* conn, const char*
// command);`. Note that lo_lseek's wrapper is PQLOSEEK, not PQLOLSEEK.
RELATA_PQ_FUNCTIONS(RELATA_PQ_DECLARE)
RELATA_PQ_PROCEDURES(RELATA_PQ_PROC_DECLARE)
#undef RELATA_PQ_DECLARE
#undef RELATA_PQ_PROC_DECLARE

// Text the client library answered with, copied (null -> "").
inline std::string PqText(const char* p) { return p ? std::string(p) : std::string(); }

// The first pending notification, taken from the client library and released.
struct PqNotification {
    // The fields are owned copies, so they stay valid after the library's record has been
    // released.
    std::string channel;
    // Defaults to 0 until a notification fills it.
    int pid = 0;
    std::string payload;
};
// Each call takes at most the first pending notification, so several pending notifications need
// several calls.
bool PqTakeNotification(const PqLib* lib, PgConn* conn, PqNotification& out);

}  // namespace relata
